// The preset transfers against the unit emulator: store and recall a user preset, upload
// every stored preset into a .total file, download a .total file into a fresh unit, load a
// .single file into the unit's live state, and a unit that falls silent during an upload.
// The emulator's memories are read back from its state file, which it writes on each store
// and when it ends.
#include "EmulatorState.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "PresetFiles.h"
#include "PresetStrip.h"
#include "ProgramFixture.h"
#include "SimProcess.h"
#include "TransferFlows.h"
#include "TransferProgressWindow.h"
#include "UnitCore.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestTransfersE2E : public QObject, ProgramFixture {
    Q_OBJECT

    QString fileToOpen;
    QString fileToSave;

    // Writes an emulator state file in which the given presets are stored.
    void seedState(const std::map<int, LXover>& presets) {
        QVERIFY(writeEmulatorState(statePath(), presets));
    }

    // Starts the emulator (with the state file and any extra arguments), the program, and
    // connects it; the connect sequence ends with the unit on line.
    void startAndConnect(const QStringList& extra = {}) {
        ProgramFixture::startAndConnect(extra);
        if (QTest::currentTestFailed()) return;
        w->flows->confirm = [](const QString&) { return true; };
        w->flows->chooseOpenFile = [this](const QString&) { return fileToOpen; };
        w->flows->chooseSaveFile = [this](const QString&) { return fileToSave; };
    }

    // Ends the emulator, which writes its state file, and reads that file back.
    std::unique_ptr<UnitCore> unitAfterStop() {
        return emulatorAfterStop(*sim, statePath());
    }

    // Writes an all-presets file holding the given presets, as the editor's upload does.
    void writeTotal(const QString& path, const std::map<int, LXover>& presets) {
        LXover source;
        source.ClearPresetImages();
        for (const auto& [n, m] : presets) {
            auto& slot = source.presetImages[size_t(n - 10)];
            slot[0] = uint8_t(n);
            const UnitCore::Image img = stateImageOf(m);
            std::copy(img.begin(), img.end(), slot.begin() + 1);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(PresetFiles::AllPresetsFileBytes(source));
    }

    // Waits until the emulator has received at least n frames with the given code.
    bool waitForCode(int code, int n) {
        for (int i = 0; i < 400; ++i) {
            if (sim->receivedCodes().count(code) >= n) return true;
            QTest::qWait(25); // socket traffic to the emulator and its log file
        }
        return false;
    }

  private slots:
    void init() {
        restart();
        fileToOpen.clear();
        fileToSave.clear();
    }
    void cleanup() { close(); }

    void storeIntoU05AndReadTheSlotBack() {
        seedState({});
        startAndConnect();
        LXover& model = w->QZM418Device->model();
        const LXover wanted = presetWithSettings(4, QStringLiteral("Live"));
        const auto flags = model.presetFlags;
        model = wanted;
        model.presetFlags = flags;
        QVERIFY(w->transfers().StorePreset(15));
        QVERIFY(waitForCode(0x07, 10));
        QCOMPARE(model.presetNumber, 15);
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        QVERIFY(unit->isStored(15));
        QCOMPARE(unit->presetImage(15), stateImageOf(wanted));
    }

    void recallU05AfterChangingTheModel() {
        const LXover stored = presetWithSettings(2, QStringLiteral("Stage"));
        seedState({{15, stored}});
        startAndConnect();
        LXover& model = w->QZM418Device->model();
        model.SetGain(0, 10);
        model.SetLimiter(1, LimiterParams{1, 1, 1, 1});
        QSignalSpy finished(&w->transfers(), &PresetTransfers::finished);
        QVERIFY(w->transfers().RequestRecall(15, true));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(), PresetTransfers::Outcome::Done);
        QCOMPARE(model.GetGain(0), stored.GetGain(0));
        QCOMPARE(model.GetLimiter(1), stored.GetLimiter(1));
        QCOMPARE(model.GetPeq(1, 4, 2), stored.GetPeq(1, 4, 2));
        QCOMPARE(model.GetPresetName(), stored.GetPresetName());
        QCOMPARE(model.presetNumber, 15);
        QVERIFY(!w->fmProcess->isVisible());
        QVERIFY(w->fmXover418Form->isEnabled());
        QVERIFY(!w->session.presetTransferActive);
        QVERIFY(w->session.rxEnabled && w->session.pollActive);
    }

    void uploadAllWritesTheUnitsPresetsSlotBySlot() {
        const std::map<int, LXover> presets = {{10, presetWithSettings(1, QStringLiteral("One"))},
                                               {33, presetWithSettings(3, QStringLiteral("Two"))},
                                               {69, presetWithSettings(6, QStringLiteral("Last"))}};
        seedState(presets);
        startAndConnect();
        fileToSave = dir->filePath(QStringLiteral("backup.dat"));
        w->Upload1->trigger();
        const QString written = dir->filePath(QStringLiteral("backup.dat.total"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(written), 20000);
        QVERIFY(messages.isEmpty());
        QVERIFY(w->isEnabled());
        QVERIFY(!w->formupdown->isVisible());

        QFile f(written);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.size(), 30136);
        QVERIFY(bytes.startsWith("***XOV418File***"));
        for (int k = 0; k < 60; ++k) {
            const QByteArray slot = bytes.mid(16 + 502 * k, 500);
            QCOMPARE(bytes.mid(16 + 502 * k + 500, 2), QByteArray("\r\n"));
            const auto it = presets.find(k + 10);
            if (it == presets.end()) {
                // Not read (not marked): "0" throughout.
                QCOMPARE(slot, QByteArray(500, '0'));
                continue;
            }
            QCOMPARE(int(uint8_t(slot[0])), k + 10);
            const UnitCore::Image img = stateImageOf(it->second);
            QCOMPARE(slot.mid(1, 400),
                     QByteArray(reinterpret_cast<const char*>(img.data()), 400));
        }
    }

    void downloadFillsAFreshUnit() {
        const std::map<int, LXover> presets = {{12, presetWithSettings(2, QStringLiteral("A"))},
                                               {40, presetWithSettings(5, QStringLiteral("B"))},
                                               {59, presetWithSettings(8, QStringLiteral("C"))}};
        fileToOpen = dir->filePath(QStringLiteral("show.total"));
        writeTotal(fileToOpen, presets);
        seedState({}); // a fresh unit: no user preset stored
        startAndConnect();
        w->Download1->trigger();
        QVERIFY(messages.isEmpty());
        QVERIFY(waitForCode(0x21, 30));
        QCOMPARE(w->QZM418Device->model().storedCount, 3);
        QVERIFY(w->isEnabled());
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        compareStoredPresets(*unit, presets);
    }

    // The unit closes the link in the middle of the second preset of a download: the
    // operator reads how far it got, and only the preset that went out whole is marked
    // stored and turns lime in the strip.
    void downloadCutByTheUnitSaysHowFarItGot() {
        fileToOpen = dir->filePath(QStringLiteral("show.total"));
        writeTotal(fileToOpen, {{12, presetWithSettings(2, QStringLiteral("A"))},
                                {40, presetWithSettings(5, QStringLiteral("B"))},
                                {59, presetWithSettings(8, QStringLiteral("C"))}});
        seedState({});
        // Fifteen frames of the connect sequence, the ten blocks of U02, five of U30.
        startAndConnect({QStringLiteral("--close-after"), QStringLiteral("30")});
        clock.reset(); // the real 210 ms pauses: the unit's closing arrives between frames
        w->Download1->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(w->transfers().running(), PresetTransfers::Kind::None, 30000);
        QCOMPARE(messages, QStringList{QStringLiteral(
                               "The link closed after 1 of 3 presets; the unit holds U02 only.")});
        const LXover& model = w->QZM418Device->model();
        QCOMPARE(int(model.presetFlags[2]), 1);
        QCOMPARE(int(model.presetFlags[30]), 0);
        QCOMPARE(int(model.presetFlags[49]), 0);
        QCOMPARE(model.storedCount, 1);
        const PresetStrip& strip = *w->fmXover418Form->strip;
        QCOMPARE(strip.cellColour(12), PresetStrip::storedColour());
        QCOMPARE(strip.cellColour(40), PresetStrip::buttonFace());
        QCOMPARE(strip.cellColour(59), PresetStrip::buttonFace());
        QVERIFY(w->isEnabled());
        QVERIFY(!w->formupdown->isVisible());
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        QVERIFY(unit->isStored(12));
        QVERIFY(!unit->isStored(40));
        QVERIFY(!unit->isStored(59));
    }

    void openedSingleFileBecomesTheLiveState() {
        const LXover fileModel = presetWithSettings(7, QStringLiteral("File"));
        fileToOpen = dir->filePath(QStringLiteral("room.single"));
        {
            QFile f(fileToOpen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(PresetFiles::SingleFileBytes(fileModel));
        }
        seedState({});
        startAndConnect();
        w->Open->trigger();
        QVERIFY(messages.isEmpty());
        QVERIFY(waitForCode(0x0B, 8)); // the eight volumes come last
        QVERIFY(!w->session.presetTransferActive);
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        compareFileParameters(unit->live(), fileModel);
    }

    void silentUnitDuringUploadEndsInTheWayOut() {
        seedState({{12, presetWithSettings(1, QStringLiteral("x"))},
                   {15, presetWithSettings(2, QStringLiteral("y"))},
                   {20, presetWithSettings(3, QStringLiteral("z"))}});
        // The connect sequence takes 15 answers; 25 more answer 12 and 15 and half of 20.
        startAndConnect({QStringLiteral("--silent-after"), QStringLiteral("40")});
        fileToSave = dir->filePath(QStringLiteral("partial"));
        w->Upload1->trigger();
        QVERIFY(waitForCode(0x20, 26)); // the 26th request is the first left unanswered
        QTest::qWait(100);               // nothing more is coming
        QVERIFY(w->formupdown->isVisible());
        clock->advance(3000);
        w->transfers().WatchTick();
        QCOMPARE(messages, QStringList{QStringLiteral(
                               "The unit stopped answering: 2 of 3 presets received; nothing "
                               "was saved.")});
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("partial.total"))));
        // Still on line and usable.
        QVERIFY(w->session.isOnline);
        QVERIFY(w->session.isConnected());
        QVERIFY(w->isEnabled());
        QVERIFY(!w->formupdown->isVisible());
        QVERIFY(w->session.rxEnabled && w->session.pollActive);
        QCOMPARE(w->session.rxWatchdog, int(DeviceSession::WatchdogTicks));
    }
};

QTEST_MAIN(TestTransfersE2E)
#include "test_transfers_e2e.moc"
