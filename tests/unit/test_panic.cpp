// The panic mute against the emulator, on the test clock: the six mutes reach the unit ahead
// of a change that was still waiting in the queue, a waiting unmute is dropped, and the mutes
// kept beside the protection are put back afterwards.
#include "FakeClock.h"
#include "SimProcess.h"
#include "UnitCore.h"
#include "UnitOwner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr uint8_t kVolume = 0x0B, kMute = 0x0F;

} // namespace

class TestPanic : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<UnitOwner> unit;

    // The emulator with Output 2 muted; an owner connected to it.
    void connectToEmulator() {
        UnitCore core;
        core.live().LoadFactoryPreset(0);
        core.live().SetMute(1, 1);
        QFile f(dir->filePath(QStringLiteral("unit.state")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(core.saveState());
        f.close();
        sim = std::make_unique<SimProcess>(
            QStringList{QStringLiteral("--state"), dir->filePath(QStringLiteral("unit.state"))});
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        unit = std::make_unique<UnitOwner>();
        unit->setProtectionStore(ProtectionStore(dir->filePath(QStringLiteral("config"))));
        unit->session().setManualTicks(true);
        unit->transfers().setManualTicks(true);
        QSignalSpy online(unit.get(), &UnitOwner::deviceOnline);
        unit->session().openLink(sim->host(), sim->port());
        QTRY_VERIFY_WITH_TIMEOUT(!online.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!unit->session().sending(), 5000);
    }

    // The parameter frames the emulator received since the connection: code, then payload.
    std::vector<std::vector<uint8_t>> parameterFrames() const {
        return sim->receivedCommands({kVolume, kMute});
    }

  private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        unit.reset();
        sim.reset();
        dir.reset();
    }

    // A burst: Output 3's gain (under way), Output 4's gain and an unmute of Output 2 waiting;
    // then mute all. The unit gets the gain under way, the six mutes, then Output 4's gain;
    // Output 2's unmute never.
    void muteAllGoesAheadOfTheWaitingChanges() {
        connectToEmulator();
        clock->holdTimers(true);
        UnitEdits& edits = unit->edits();
        QVERIFY(edits.setGain(4, 70)); // starts: its gates' pauses hold the queue
        QVERIFY(edits.setGain(5, 60));
        QVERIFY(edits.setMute(1, false));
        QVERIFY(unit->muteAll());
        clock->runAll();
        QTRY_COMPARE_WITH_TIMEOUT(int(parameterFrames().size()), 8, 5000);
        const std::vector<std::vector<uint8_t>> expected = {
            {kVolume, 4, 70}, {kMute, 0, 255}, {kMute, 1, 255}, {kMute, 2, 255},
            {kMute, 3, 255},  {kMute, 4, 255}, {kMute, 5, 255}, {kVolume, 5, 60}};
        QCOMPARE(parameterFrames(), expected);
        for (int o = 0; o < LXover::kOutputs; ++o)
            QCOMPARE(int(unit->model().GetMute(o)), 1);

        // Restore: as the operator had them before the panic, Output 2's unmute included.
        clock->holdTimers(false);
        const UnitOwner::Restore r = unit->restoreMutes();
        QVERIFY2(r.ok, qPrintable(r.error + r.refused.join(QLatin1Char(';'))));
        QCOMPARE(r.changed, 6);
        QTRY_COMPARE_WITH_TIMEOUT(int(parameterFrames().size()), 14, 5000);
        const auto frames = parameterFrames();
        for (int o = 0; o < LXover::kOutputs; ++o) {
            QCOMPARE(int(unit->model().GetMute(o)), 0);
            QCOMPARE(frames[std::size_t(8 + o)], (std::vector<uint8_t>{kMute, uint8_t(o), 0}));
        }
        // Nothing is kept any more: a second restore has nothing to put back.
        QVERIFY(!unit->restoreMutes().error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPanic)
#include "test_panic.moc"
