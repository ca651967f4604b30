// The preset strip as the operator uses it, against the unit emulator: a gain changed in the
// editor and stored into U05 under a name arrives in the emulator's memory; a stored preset
// recalled through its cell fills the editor again after the editor was changed.
#include "ColorTrackBar.h"
#include "EmulatorState.h"
#include "FQZm418.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "PresetStrip.h"
#include "PresetTransfers.h"
#include "ProgramFixture.h"
#include "SimProcess.h"
#include "SwitchPanel.h"
#include "UnitCore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestStripE2E : public QObject, ProgramFixture {
    Q_OBJECT

    void startAndConnect() {
        ProgramFixture::startAndConnect();
        if (QTest::currentTestFailed()) return;
        w->fmXover418Form->show();
    }

    bool waitForCode(int code, int n) {
        for (int i = 0; i < 400; ++i) {
            if (sim->receivedCodes().count(code) >= n) return true;
            QTest::qWait(25); // socket traffic to the emulator and its log file
        }
        return false;
    }

    TColorTrackBar* gainBar(int N) {
        return w->fmXover418Form->control<TColorTrackBar>(QStringLiteral("Ltrb"), N);
    }

  private slots:
    void init() { restart(); }
    void cleanup() { close(); }

    void storeIntoU05UnderAName() {
        QVERIFY(writeEmulatorState(statePath(), {}));
        startAndConnect();
        PresetStrip* strip = w->fmXover418Form->strip;
        gainBar(2)->setValue(80 - 57); // Input B at gain step 57
        QTest::mouseClick(strip->storePanel(), Qt::LeftButton);
        QTest::mouseClick(strip->cell(15), Qt::LeftButton);
        TfmStroreName* dialog = w->fmStroreName;
        QVERIFY(dialog->isVisible());
        dialog->nameBox()->clear();
        QTest::keyClicks(dialog->nameBox(), QStringLiteral("Live"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QVERIFY(waitForCode(0x07, 10));

        QCOMPARE(strip->presetText(), QStringLiteral("U05 :Live"));
        QCOMPARE(strip->cellColour(15), QColor(0x00, 0xFF, 0x00));
        QCOMPARE(w->QZM418Device->windowTitle(),
                 QStringLiteral("<1> Device1   Current Preset: U05 :Live"));
        QVERIFY(w->unit.model().presetFlags[5] != 0);
        QVERIFY(messages.isEmpty());

        const LXover& model = w->QZM418Device->model();
        QCOMPARE(model.GetGain(1), 57);
        const auto unit = emulatorAfterStop(*sim, statePath());
        QVERIFY(unit);
        QVERIFY(unit->isStored(15));
        QCOMPARE(unit->presetImage(15), stateImageOf(model));
    }

    void recallU05ThroughItsCell() {
        const LXover stored = presetWithSettings(2, QStringLiteral("Stage"));
        QVERIFY(writeEmulatorState(statePath(), {{15, stored}}));
        startAndConnect();
        PresetStrip* strip = w->fmXover418Form->strip;
        QCOMPARE(strip->cellColour(15), QColor(0x00, 0xFF, 0x00)); // stored on the unit
        gainBar(1)->setValue(80 - 20);
        QTest::mouseClick(strip->recallPanel(), Qt::LeftButton);
        QTest::mouseClick(strip->cell(15), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(gainBar(1)->value(), 80 - stored.GetGain(0), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!w->session.presetTransferActive, 10000);
        QCOMPARE(gainBar(6)->value(), 80 - stored.GetGain(5));
        QCOMPARE(strip->presetText(), QStringLiteral("U05 :Stage       "));
        QVERIFY(!w->fmXover418Form->suppressSend);
        QVERIFY(w->fmXover418Form->isEnabled());
        // The recall asked the unit for preset 15 from its first block.
        bool asked = false;
        for (const auto& f : sim->receivedFrames())
            asked = asked || (f.size() > 7 && f[5] == 0x04 && f[6] == 15 && f[7] == 0);
        QVERIFY(asked);
    }
};

QTEST_MAIN(TestStripE2E)
#include "test_strip_e2e.moc"
