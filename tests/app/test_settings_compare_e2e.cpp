// File menu "Compare with file…" on line against the unit emulator: the unit's differences
// from a settings document, and the file's values applied reaching the unit with one command
// per changed parameter.
#include "EmulatorState.h"
#include "FQZm418.h"
#include "Frmain.h"
#include "PresetTransfers.h"
#include "ProgramFixture.h"
#include "SettingsCompare.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <set>

// Checks the compare dialog on line against the emulator. The unit's live state is written to the
// state file before the emulator starts and connects. The dialog must then list only the
// parameters where the unit and the document differ. Applying must send exactly one parameter
// command per difference. Frames are counted from just before the menu is triggered, so connection
// traffic is left out.
class TestSettingsCompareE2E : public QObject, ProgramFixture {
    Q_OBJECT

    QString fileToOpen;

    // The parameter commands (code and payload) the emulator received, in order.
    std::vector<std::pair<int, QByteArray>> parameterFrames() const {
        // A frame counts as a parameter command only when its code byte, at index 5, is in this
        // set; all other traffic is ignored.
        static const std::set<int> codes = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                            0x0F, 0x10, 0x11, 0x14, 0x15};
        std::vector<std::pair<int, QByteArray>> out;
        // Frames under 9 bytes are skipped. The payload runs from index 6 and drops the last three
        // bytes, so an 11-byte frame gives a 2-byte payload.
        for (const auto& f : sim->receivedFrames())
            if (f.size() >= 9 && codes.count(f[5]))
                out.emplace_back(f[5], QByteArray(reinterpret_cast<const char*>(f.data() + 6),
                                                  int(f.size() - 9)));
        return out;
    }

  private slots:
    void init() { restart(); }
    void cleanup() { close(); }

    void applyReachesTheUnit() {
        // The unit: factory preset F00 with Output 4 at -1.0 dB and Output 2 muted.
        UnitCore core;
        core.live().LoadFactoryPreset(0);
        // Index 5 is Output 4, and step 78 is what the dialog shows as -1.0 dB.
        core.live().SetGain(5, 78);
        core.live().SetMute(1, 1);
        QFile state(statePath());
        QVERIFY(state.open(QIODevice::WriteOnly));
        state.write(core.saveState());
        state.close();
        startAndConnect();
        if (QTest::currentTestFailed()) return;
        w->compare->chooseFile = [this](const QString&) { return fileToOpen; };
        // Waits until the editor's model holds the unit's gain, so the compare reads the unit's
        // values and not the defaults.
        QTRY_VERIFY_WITH_TIMEOUT(w->QZM418Device->model().GetGain(5) == 78, 10000);

        fileToOpen = dir->filePath(QStringLiteral("venue.json"));
        QFile f(fileToOpen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            R"({"outputs": {"Out4": {"gain_db": -6.5}, "Out2": {"mute": false}, "Out1": {"gain_db": 0}}})");
        f.close();
        const size_t before = parameterFrames().size();
        w->CompareFile->trigger();
        QDialog* dlg = w->compare->window();
        QVERIFY(dlg && dlg->isVisible());
        QVERIFY(dlg->findChild<QLabel*>(QStringLiteral("lbCompare"))
                    ->text()
                    .contains(QStringLiteral("the unit")));
        // Out1 at 0 dB is left out because the unit already holds it; the lines do not follow the
        // file's order.
        QCOMPARE(dlg->findChild<QPlainTextEdit*>(QStringLiteral("edDifferences"))
                     ->toPlainText()
                     .split('\n'),
                 (QStringList{"Out2.mute: true | false", "Out4.gain_db: -1.0 | -6.5"}));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("bnApplyFile")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(parameterFrames().size() >= before + 2, 10000);
        QTest::qWait(300); // a third command, if one were sent, reaches the emulator's log
        const auto frames = parameterFrames();
        QCOMPARE(frames.size(), before + 2);
        // Mute command for index 1 (Out2), set to 0 (unmuted), sent before the gain command.
        QCOMPARE(frames[before].first, 0x0F);
        QCOMPARE(frames[before].second, QByteArray("\x01\x00", 2));
        QCOMPARE(frames[before + 1].first, 0x0B);
        // -6.5 dB is 11 steps below step 78's -1.0 dB (78 - 11 = 67), which is half a dB per step.
        QCOMPARE(frames[before + 1].second, QByteArray("\x05\x43", 2)); // step 67
        QVERIFY(messages.isEmpty());
        // The state saved on stop shows the values reached the unit's memory, not only its socket.
        const auto unit = emulatorAfterStop(*sim, statePath());
        QVERIFY(unit);
        QCOMPARE(unit->live().GetGain(5), 67);
        QCOMPARE(unit->live().GetMute(1), 0);
    }
};

QTEST_MAIN(TestSettingsCompareE2E)
#include "test_settings_compare_e2e.moc"
