// Undo and redo, A/B compare, channel copy and linked channels against the unit emulator: the
// program's Edit commands drive the unit, and the emulator's saved live state equals the
// editor's model afterwards.
#include "EditActions.h"
#include "EditCommands.h"
#include "EditRecorder.h"
#include "EmulatorRun.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "ProgramFixture.h"
#include "SimProcess.h"
#include "UnitEdits.h"
#include "UnitOwner.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

#include <memory>
#include <set>

class TestUndoE2E : public QObject, ProgramFixture {
    Q_OBJECT

  private:
    void startAll() {
        startEmulator();
        if (QTest::currentTestFailed()) return;
        openWindow(); // no poll frames between the edits
        w->editCommands->setLinkStore(LinkStore(dir->filePath(QStringLiteral("links.ini"))));
        w->show();
        connectToEmulator(Via::Dialog);
        w->fmXover418Form->show();
    }

    // Runs an Edit command and waits for the frames it sends to reach the emulator.
    void run(QAction* action, int frames) {
        const size_t before = sim->receivedFrames().size();
        QVERIFY(action->isEnabled());
        action->trigger();
        QVERIFY(waitReceived(before + size_t(frames)));
    }

    // Stops the emulator and compares its live state with the editor's model.
    void unitEqualsEditor() {
        LXover live;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), live, why), qPrintable(why));
        compareSignalChain(live, unit->model());
    }

    EditActions& actions() { return w->editCommands->actions(); }

  private slots:
    void init() { restart(); }
    void cleanup() { close(); }

    void changeUndoRedo() {
        startAll();
        const int gainOut1 = unit->model().GetGain(2);
        const int muteOut2 = unit->model().GetMute(1);
        const size_t before = sim->receivedFrames().size();
        QVERIFY(unit->edits().setGain(2, gainOut1 == 70 ? 71 : 70));
        QVERIFY(unit->edits().setMute(1, muteOut2 == 0));
        QVERIFY(waitReceived(before + 2));
        QCOMPARE(actions().Undo()->text(),
                 QStringLiteral("Undo Output 2 mute ") + (muteOut2 ? "off" : "on"));

        run(actions().Undo(), 1);
        run(actions().Undo(), 1);
        QCOMPARE(unit->model().GetGain(2), gainOut1);
        QCOMPARE(int(unit->model().GetMute(1)), muteOut2);
        QVERIFY(!actions().Undo()->isEnabled());
        run(actions().Redo(), 1);
        QCOMPARE(unit->model().GetGain(2), gainOut1 == 70 ? 71 : 70);
        QCOMPARE(int(unit->model().GetMute(1)), muteOut2);
        unitEqualsEditor();
    }

    void switchABTwiceRestoresTheUnit() {
        startAll();
        const LXover a = unit->model();
        size_t before = sim->receivedFrames().size();
        run(actions().SwitchAB(), 0); // to B, a copy of A: nothing differs
        QCOMPARE(w->fmXover418Form->windowTitle(), QStringLiteral("QZA-419 - B"));
        QVERIFY(unit->edits().setGain(0, a.GetGain(0) == 60 ? 61 : 60));
        QVERIFY(unit->edits().setSource(4, (a.GetMixSource(4) + 1) % 4));
        PeqBand band = a.GetPeq(1, 2, 3);
        band.gainIndex = band.gainIndex == 30 ? 31 : 30;
        QVERIFY(unit->edits().setBand(4, 3, band, UnitEdits::PageRoute(SettingKind::BandGain)));
        const LXover b = unit->model();
        QVERIFY(waitReceived(before + 3));
        QCOMPARE(sim->receivedFrames().size(), before + 3);

        before = sim->receivedFrames().size();
        run(actions().SwitchAB(), 3); // back to A: exactly the three differing values
        QCOMPARE(w->fmXover418Form->windowTitle(), QStringLiteral("QZA-419 - A"));
        QCOMPARE(sim->receivedFrames().size(), before + 3);
        compareSignalChain(unit->model(), a);
        run(actions().SwitchAB(), 3); // and B again
        compareSignalChain(unit->model(), b);
        unitEqualsEditor();
    }

    void copyAndLinkReachTheUnit() {
        startAll();
        // Output 1's crossovers and bands to Output 2 and 3.
        EditRecorder& recorder = *w->recorder;
        const size_t before = sim->receivedFrames().size();
        const ChannelCopyPlan plan = recorder.CopyChannel(
            2, {3, 4}, ChannelPart::Equaliser | ChannelPart::Crossovers);
        QVERIFY2(plan.ok, qPrintable(plan.error));
        // At least one command per band or crossover side that changed.
        std::set<std::pair<int, int>> commands;
        for (const SettingChange& c : plan.changes) {
            const SettingPath& p = UnitSettings::Paths()[std::size_t(c.place)];
            const bool highPass =
                p.kind == SettingKind::HighPassFreq || p.kind == SettingKind::HighPassSlope;
            commands.insert({p.channel, p.band >= 0 ? p.band : highPass ? 10 : 11});
        }
        QVERIFY(!commands.empty());
        QVERIFY(waitReceived(before + commands.size()));
        for (int o : {1, 2}) {
            QCOMPARE(unit->model().GetXover(o), unit->model().GetXover(0));
            for (int k = 0; k < 5; ++k)
                QCOMPARE(unit->model().GetPeq(1, o, k), unit->model().GetPeq(1, 0, k));
        }

        // Output 4 and 5 linked: a gain change on Output 4 reaches both; one undo, both back.
        QVERIFY(recorder.LinkChannel(5, {6}, ChannelPartWords::DefaultLinkParts()));
        const int out4 = unit->model().GetGain(5);
        const int out5 = unit->model().GetGain(6);
        const int wanted = out4 == 50 ? 51 : 50;
        size_t sent = sim->receivedFrames().size();
        QVERIFY(unit->edits().setGain(5, wanted));
        QVERIFY(waitReceived(sent + 2));
        QCOMPARE(unit->model().GetGain(6), wanted);
        QCOMPARE(w->editCommands->linkedNote(5)->text(), QStringLiteral("Linked with Out 5"));
        run(actions().Undo(), 2);
        QCOMPARE(unit->model().GetGain(5), out4);
        QCOMPARE(unit->model().GetGain(6), out5);
        unitEqualsEditor();
    }
};

QTEST_MAIN(TestUndoE2E)
#include "test_undo_e2e.moc"
