// The window's actions that send a run of frames to the unit (download all, a preset from a
// file, a store, an A/B switch, a file's values applied) return to the window's event loop
// between their frames instead of waiting for them inside a loop of their own: a timer of no
// delay, armed just before the action, must not fire until the action's handler has returned.
// A nested loop would run it, and with it any click, close or second action that arrives
// while the frames go out. The action then goes on by itself and its frames reach the unit.
// Keys (undo, A/B), a recall from the preset strip and a slider drag while the frames go out are
// handled from the main loop and wait: the unit receives exactly the frames it receives when
// nothing is pressed.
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
#include "SwitchPanel.h"
#include "TransferFlows.h"
#include "UnitEdits.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <map>
#include <vector>

class TestEventLoopE2E : public QObject, ProgramFixture {
    Q_OBJECT

    enum Action { DownloadAll, OpenSingle, Store, SwitchAB, ApplyFile };

    QString fileToOpen;
    using Frames = std::vector<std::vector<uint8_t>>;
    // What each action sent when nothing was pressed meanwhile.
    std::map<int, Frames> quietFrames;

    Frames framesSince(size_t before) const {
        const Frames all = sim->receivedFrames();
        return Frames(all.begin() + qsizetype(std::min(before, all.size())), all.end());
    }

    // Undo and A/B from the keyboard, Recall and a click on preset cell U10, and a drag on the
    // first slider the editor shows.
    void pressKeysAndClick() {
        QWidget* editor = w->fmXover418Form;
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        PresetStrip& strip = *w->fmXover418Form->strip;
        QTest::mouseClick(strip.recallPanel(), Qt::LeftButton);
        QTest::mouseClick(strip.cell(20), Qt::LeftButton);
        QSlider* slider = nullptr;
        for (QSlider* s : editor->findChildren<QSlider*>())
            if (s->isVisible() && !slider) slider = s;
        if (slider) {
            const QPoint from = slider->rect().center();
            const QPoint to = from + (slider->orientation() == Qt::Vertical ? QPoint(0, -15)
                                                                           : QPoint(15, 0));
            QTest::mousePress(slider, Qt::LeftButton, {}, from);
            QTest::mouseMove(slider, to);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
        }
    }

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
        QTest::addColumn<bool>("pressed");
        const std::pair<const char*, Action> actions[] = {{"download all", DownloadAll},
                                                          {"preset from a file", OpenSingle},
                                                          {"store into U05", Store},
                                                          {"A/B switch", SwitchAB},
                                                          {"file values applied", ApplyFile}};
        // Each action alone first, then with keys and clicks meanwhile.
        for (const auto& [name, a] : actions) {
            QTest::newRow(name) << int(a) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, keys and clicks meanwhile").arg(name)))
                << int(a) << true;
        }
    }

    void actionReturnsBeforeItsFramesGoOut() {
        QFETCH(int, action);
        QFETCH(bool, pressed);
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
        if (pressed) pressKeysAndClick();

        // The action goes on by itself as the pauses end.
        for (int i = 0; i < 3000 && (busy() || !fired); ++i) {
            clock->runAll();
            QTest::qWait(2);
        }
        clock->holdTimers(false);
        QVERIFY(!busy());
        QVERIFY(waitReceived(before + frames));
        // The only thing said: an edit pressed meanwhile waits for the action.
        const QString waits = QStringLiteral(
            "another action is being sent to the unit; try again once it has gone out");
        for (const QString& m : messages)
            QVERIFY2(pressed && m == waits, qPrintable(m));
        QVERIFY(w->fmXover418Form->isEnabled());
        QTest::qWait(100); // a frame sent late would reach the emulator's log meanwhile
        const Frames sent = framesSince(before);
        if (!pressed) {
            quietFrames[action] = sent;
            return;
        }
        QVERIFY(quietFrames.count(action));
        QCOMPARE(sent, quietFrames[action]);
        // The same keys and clicks once the action is over do reach the program: something
        // goes out.
        const size_t after = sim->receivedFrames().size();
        pressKeysAndClick();
        QVERIFY(waitReceived(after + 1));
    }
};

QTEST_MAIN(TestEventLoopE2E)
#include "test_event_loop_e2e.moc"
