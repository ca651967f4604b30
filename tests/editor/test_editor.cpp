// The editor window's meter poll: when it asks for the unit's indicators, and how the page
// change switches it on and off.
#include "FXoverM418.h"

#include <QtTest>

class TestEditor : public QObject {
    Q_OBJECT

  private:
    int requests = 0;
    int receptionOn = 0;
    bool transfer = false;

    void hook(TfmXover418Form& editor) {
        TfmXover418Form::SessionHooks h;
        h.requestMeters = [this] { ++requests; };
        h.enableReception = [this] { ++receptionOn; };
        h.presetTransferActive = [this] { return transfer; };
        editor.setSessionHooks(h);
        editor.setManualTicks(true);
    }

  private slots:
    void init() {
        requests = 0;
        receptionOn = 0;
        transfer = false;
    }

    void meterTick_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("firstFill");
        QTest::addColumn<bool>("transferring");
        QTest::addColumn<int>("expected");
        QTest::newRow("limiters on show") << true << 2 << false << false << 1;
        QTest::newRow("window hidden") << false << 2 << false << false << 0;
        QTest::newRow("gains page") << true << 0 << false << false << 0;
        QTest::newRow("not yet filled") << true << 2 << true << false << 0;
        QTest::newRow("preset arriving") << true << 2 << false << true << 0;
    }
    void meterTick() {
        QFETCH(bool, shown);
        QFETCH(int, page);
        QFETCH(bool, firstFill);
        QFETCH(bool, transferring);
        QFETCH(int, expected);
        TfmXover418Form editor;
        hook(editor);
        if (shown) editor.show();
        editor.selectPage(page);
        editor.firstFillPending = firstFill;
        transfer = transferring;
        editor.soundTimerTimer();
        QCOMPARE(requests, expected);
    }

    void pageChangeSwitchesTheMeters() {
        TfmXover418Form editor;
        hook(editor);
        QVERIFY(!editor.metersRunning());
        editor.selectPage(2);
        QVERIFY(editor.metersRunning());
        QCOMPARE(receptionOn, 1);
        editor.selectPage(5);
        QVERIFY(!editor.metersRunning());
        QCOMPARE(receptionOn, 1);
    }

    void showingClearsTheFirstFillMark() {
        TfmXover418Form editor;
        hook(editor);
        QVERIFY(editor.firstFillPending);
        editor.show();
        QVERIFY(!editor.firstFillPending);
        QCOMPARE(receptionOn, 1);
    }
};

QTEST_MAIN(TestEditor)
#include "test_editor.moc"
