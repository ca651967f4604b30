// The window's actions that send a run of frames to the unit (download all, a preset from a
// file, a store, an A/B switch, a file's values applied) return to the window's event loop
// between their frames instead of waiting for them inside a loop of their own: a timer of no
// delay, armed just before the action, must not fire until the action's handler has returned.
// A nested loop would run it, and with it any click, close or second action that arrives
// while the frames go out. The action then goes on by itself and its frames reach the unit.
#include "EditActions.h"
#include "EditCommands.h"
#include "EmulatorState.h"
#include "FXoverM418.h"
#include "FStoreName.h"
#include "Frmain.h"
#include "PresetFiles.h"
#include "PresetStrip.h"
#include "ProgramFixture.h"
#include "SettingsCompare.h"
#include "TransferFlows.h"
#include "UnitEdits.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestEventLoopE2E : public QObject, ProgramFixture {
    Q_OBJECT

    enum Action { DownloadAll, OpenSingle, Store, SwitchAB, ApplyFile };

    QString fileToOpen;

    void writeFile(const QString& name, const QByteArray& bytes) {
        fileToOpen = dir->filePath(name);
        QFile f(fileToOpen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Everything the action needs that is not the action itself; returns how many frames
    // the action sends at least.
    size_t prepare(Action a) {
        switch (a) {
        case DownloadAll: {
            LXover source;
            source.ClearPresetImages();
            auto& slot = source.presetImages[size_t(12 - 10)];
            slot[0] = 12;
            const UnitCore::Image img = stateImageOf(presetWithSettings(2, QStringLiteral("A")));
            std::copy(img.begin(), img.end(), slot.begin() + 1);
            writeFile(QStringLiteral("show.total"), PresetFiles::AllPresetsFileBytes(source));
            return LXover::kBlockCount;
        }
        case OpenSingle:
            writeFile(QStringLiteral("room.single"),
                      PresetFiles::SingleFileBytes(presetWithSettings(7, QStringLiteral("F"))));
            return 8;
        case Store:
            return LXover::kBlockCount;
        case SwitchAB: {
            // B starts as a copy of A; two changes in B, sent, make the switch back send two.
            w->editCommands->actions().SwitchAB()->trigger();
            const size_t before = sim->receivedFrames().size();
            UnitEdits& edits = unit->edits();
            const LXover& m = unit->model();
            if (!edits.setMute(1, !m.GetMute(1)) ||
                !edits.setGain(2, m.GetGain(2) == 70 ? 71 : 70))
                return 0;
            if (!waitReceived(before + 2)) return 0;
            return 2;
        }
        case ApplyFile:
            writeFile(QStringLiteral("venue.json"),
                      R"({"outputs": {"Out4": {"gain_db": -6.5}, "Out2": {"mute": true}}})");
            w->compare->chooseFile = [this](const QString&) { return fileToOpen; };
            w->CompareFile->trigger();
            return 2;
        }
        return 0;
    }

    void act(Action a) {
        switch (a) {
        case DownloadAll:
            w->Download1->trigger();
            break;
        case OpenSingle:
            w->Open->trigger();
            break;
        case Store: {
            PresetStrip& strip = *w->fmXover418Form->strip;
            strip.bnStoreClick();
            strip.stPreset9Click(15);
            w->fmStroreName->nameBox()->setText(QStringLiteral("Kept"));
            w->fmStroreName->btnOKClick();
            break;
        }
        case SwitchAB:
            w->editCommands->actions().SwitchAB()->trigger();
            break;
        case ApplyFile:
            w->compare->window()->findChild<QPushButton*>(QStringLiteral("bnApplyFile"))->click();
            break;
        }
    }

    bool busy() const {
        return w->transfers().running() != PresetTransfers::Kind::None ||
               unit->edits().applyingInTurn();
    }

  private slots:
    void init() {
        restart();
        fileToOpen.clear();
    }
    void cleanup() { close(); }

    void actionReturnsBeforeItsFramesGoOut_data() {
        QTest::addColumn<int>("action");
        QTest::newRow("download all") << int(DownloadAll);
        QTest::newRow("preset from a file") << int(OpenSingle);
        QTest::newRow("store into U05") << int(Store);
        QTest::newRow("A/B switch") << int(SwitchAB);
        QTest::newRow("file values applied") << int(ApplyFile);
    }

    void actionReturnsBeforeItsFramesGoOut() {
        QFETCH(int, action);
        const Action a = Action(action);
        QVERIFY(writeEmulatorState(statePath(), {}));
        startAndConnect();
        if (QTest::currentTestFailed()) return;
        w->fmXover418Form->show();
        w->flows->confirm = [](const QString&) { return true; };
        w->flows->chooseOpenFile = [this](const QString&) { return fileToOpen; };
        const size_t frames = prepare(a);
        QVERIFY(frames > 0);
        QVERIFY(!busy());

        // The pauses between frames wait for the test's clock to move on, as they wait for
        // time in the program. A nested loop would wait inside the action for them: the timer
        // below then lets the clock run, so that the action returns and the test fails rather
        // than hangs.
        bool inAction = true;
        bool fired = false;
        bool firedInside = false;
        QTimer::singleShot(0, this, [&] {
            fired = true;
            firedInside = inAction;
            if (inAction) {
                clock->holdTimers(false);
                clock->runAll();
            }
        });
        clock->holdTimers(true);
        const size_t before = sim->receivedFrames().size();
        act(a);
        inAction = false;
        QVERIFY2(!firedInside, "the action ran an event loop of its own before returning");
        QVERIFY2(busy(), "the action ended before its pauses were over");

        // The action goes on by itself as the pauses end.
        for (int i = 0; i < 3000 && (busy() || !fired); ++i) {
            clock->runAll();
            QTest::qWait(2);
        }
        clock->holdTimers(false);
        QVERIFY(!busy());
        QVERIFY(waitReceived(before + frames));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        QVERIFY(w->fmXover418Form->isEnabled());
    }
};

QTEST_MAIN(TestEventLoopE2E)
#include "test_event_loop_e2e.moc"
