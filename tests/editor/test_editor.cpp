// The editor window: its pages, the send rule and its bracket, the meter poll and the page
// change that switches it, the channel names, and the window's life.
#include "FXoverM418.h"
#include "Lxover.h"
#include "RecordingLink.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

// Slots share the counter and the recording link below; init resets both before each run, and each
// slot builds its own editor.
class TestEditor : public QObject {
    Q_OBJECT

  private:
    // Counts the calls the editor makes to its requestMeters hook.
    int requests = 0;
    RecordingLink link;

    // Hooks set here hold only requestMeters; slots that need more hooks start from windowHooks so
    // this one is kept.
    void hook(TfmXover418Form& editor) {
        TfmXover418Form::Hooks h;
        h.requestMeters = [this] { ++requests; };
        editor.setHooks(h);
        editor.setLink(&link);
        editor.setManualTicks(true);
    }
    int count(RecordingLink::Event::Kind kind) const {
        int n = 0;
        // A bool adds 1 when the kind matches and 0 otherwise.
        for (const auto& e : link.events) n += e.kind == kind;
        return n;
    }

  private slots:
    void init() {
        requests = 0;
        // Assigning a new RecordingLink drops the events the previous run recorded.
        link = RecordingLink();
    }

    void windowAndPages() {
        TfmXover418Form editor;
        QCOMPARE(editor.windowTitle(), QStringLiteral("QZA-419"));
        QCOMPARE(editor.size(), QSize(865, 565));
        QVERIFY(editor.windowFlags() & Qt::WindowStaysOnTopHint);
        // The leading spaces are part of the tab texts and are compared exactly.
        const QStringList captions = {"Gains",   "Delays",  "Limiters", "   InA",
                                      "   InB",  "  Out 1", "  Out 2",  "  Out 3",
                                      "  Out 4", "Out 5",   "Out 6",    "Global"};
        QCOMPARE(editor.pages()->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(editor.pages()->tabText(i), captions[i]);
            // Object names count from 1 while tab indexes count from 0.
            QCOMPARE(editor.page(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
        }
        QCOMPARE(editor.currentPage(), 0);
        QVERIFY(editor.firstFillPending);
        QVERIFY(!editor.suppressSend);
        QCOMPARE(editor.grabbedBand, -1);
    }

    // canSend is true only when a unit is present, the first fill is done and sending is not
    // suppressed; each false row breaks exactly one of the three.
    void sendRule_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("firstFill");
        QTest::addColumn<bool>("suppress");
        QTest::addColumn<bool>("sends");
        QTest::newRow("online, filled") << 1 << false << false << true;
        QTest::newRow("no unit") << 0 << false << false << false;
        QTest::newRow("first fill pending") << 1 << true << false << false;
        QTest::newRow("sending suppressed") << 1 << false << true << false;
    }
    void sendRule() {
        QFETCH(int, unit);
        QFETCH(bool, firstFill);
        QFETCH(bool, suppress);
        QFETCH(bool, sends);
        TfmXover418Form editor;
        hook(editor);
        link.unitNumber = unit;
        editor.firstFillPending = firstFill;
        editor.suppressSend = suppress;
        QCOMPARE(editor.canSend(), sends);
    }

    // Meters are requested only while the window is shown, on page 2, filled, and with no transfer
    // running; each zero row breaks one condition.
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
        link.transfer = transferring;
        // One tick is run by hand, so requests counts that tick alone.
        editor.soundTimerTimer();
        QCOMPARE(requests, expected);
    }

    // Entering page 2 starts the meters and enables reception once; leaving for page 5 stops them
    // without adding another enable.
    void pageChangeSwitchesTheMeters() {
        TfmXover418Form editor;
        hook(editor);
        QVERIFY(!editor.metersRunning());
        editor.selectPage(2);
        QVERIFY(editor.metersRunning());
        QCOMPARE(count(RecordingLink::Event::EnableReception), 1);
        editor.selectPage(5);
        QVERIFY(!editor.metersRunning());
        QCOMPARE(count(RecordingLink::Event::EnableReception), 1);
    }

    // Showing clears both flags and disables and then enables reception once each.
    void showingClearsTheFirstFillMark() {
        TfmXover418Form editor;
        hook(editor);
        editor.suppressSend = true;
        QVERIFY(editor.firstFillPending);
        editor.show();
        QVERIFY(!editor.firstFillPending);
        QVERIFY(!editor.suppressSend);
        QCOMPARE(count(RecordingLink::Event::DisableReception), 1);
        QCOMPARE(count(RecordingLink::Event::EnableReception), 1);
    }

    void hidingEnablesTheMainWindow() {
        TfmXover418Form editor;
        hook(editor);
        QList<bool> calls;
        TfmXover418Form::Hooks h = editor.windowHooks();
        h.setMainEnabled = [&calls](bool on) { calls << on; };
        editor.setHooks(h);
        editor.show();
        editor.grabbedBand = 3;
        // Closing calls setMainEnabled with true last and puts grabbedBand back to -1.
        editor.close();
        QVERIFY(!calls.isEmpty());
        QCOMPARE(calls.last(), true);
        QCOMPARE(editor.grabbedBand, -1);
    }

    // Channels 0 and 1 are the inputs and 2 to 7 the outputs, so an output's index is channel
    // minus 2.
    void channelNames_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("input A") << 0 << "Stage L" << true;
        QTest::newRow("input B") << 1 << "Stage R" << true;
        QTest::newRow("output 3, padded") << 4 << " Sub  " << true;
        QTest::newRow("blank output 6") << 7 << "   " << false;
    }
    void channelNames() {
        QFETCH(int, channel);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        TfmXover418Form editor;
        LXover model;
        editor.setModel(&model);
        const QString before = model.GetChannelName(channel);
        if (channel == 0)
            editor.SetInputAName(text);
        else if (channel == 1)
            editor.SetInputBName(text);
        else
            editor.SetOutputName(channel - 2, text);
        // A taken name is stored trimmed; a name that is blank once trimmed leaves the old name in
        // place.
        QCOMPARE(model.GetChannelName(channel), taken ? text.trimmed() : before);
    }
};

QTEST_MAIN(TestEditor)
#include "test_editor.moc"
