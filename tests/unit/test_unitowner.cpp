// The unit's owner against the emulator: the connect sequence fills its model and then tells
// the views, in that order; a recall's blocks reach its transfers and land in the same model;
// once the model is freed, the unit's answers change nothing.
#include "EmulatorState.h"
#include "FakeClock.h"
#include "SimProcess.h"
#include "UnitOwner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

class TestUnitOwner : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<UnitOwner> unit;
    QStringList events; // what the views were told, in order

    QString statePath() const { return dir->filePath(QStringLiteral("unit.state")); }

    // Starts the emulator with user presets 12 (factory template 2) and 15 (template 5)
    // stored and 15 current, and a fresh owner; records what the owner tells the views.
    void startEmulator() {
        const std::map<int, LXover> presets{{12, presetWithSettings(2, QStringLiteral("Two"))},
                                            {15, presetWithSettings(5, QStringLiteral("Five"))}};
        QVERIFY(writeEmulatorState(statePath(), presets, 15));
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--state"), statePath()});
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        unit = std::make_unique<UnitOwner>();
        unit->session().setManualTicks(true);
        unit->transfers().setManualTicks(true);
        connect(unit.get(), &UnitOwner::deviceOnline, this,
                [this](int n) { events << QStringLiteral("online %1").arg(n); });
        connect(unit.get(), &UnitOwner::stateLoaded, this, [this] {
            events << QStringLiteral("loaded, preset %1")
                          .arg(unit->hasModel() ? unit->model().presetNumber : -1);
        });
    }

    void connectToEmulator() {
        unit->session().openLink(sim->host(), sim->port());
        QTRY_VERIFY_WITH_TIMEOUT(events.size() >= 2, 10000);
    }

  private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        dir = std::make_unique<QTemporaryDir>();
        events.clear();
    }
    void cleanup() {
        unit.reset();
        sim.reset();
        dir.reset();
        clock.reset();
    }

    void connectFillsTheModelThenTellsTheViews() {
        startEmulator();
        connectToEmulator();
        QCOMPARE(events, (QStringList{QStringLiteral("online 1"),
                                      QStringLiteral("loaded, preset 15")}));
        const LXover& m = unit->model();
        for (int k = 0; k < LXover::kUserPresets; ++k)
            QCOMPARE(m.presetFlags[size_t(k)] != 0, k == 2 || k == 5);
        QCOMPARE(m.storedCount, 2);
    }

    void recallBlocksLandInTheOwnersModel() {
        startEmulator();
        connectToEmulator();
        QSignalSpy finished(&unit->transfers(), &PresetTransfers::finished);
        QVERIFY(unit->transfers().RequestRecall(12, true));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(), PresetTransfers::Outcome::Done);
        // Preset 12 holds factory template 2 with the values presetWithSettings moved.
        const LXover expected = presetWithSettings(2, QStringLiteral("Two"));
        const LXover& m = unit->model();
        QCOMPARE(m.presetNumber, 12);
        QCOMPARE(m.GetGain(0), expected.GetGain(0));
        QCOMPARE(m.GetGain(5), expected.GetGain(5));
        QCOMPARE(m.GetDelay(1, 3), expected.GetDelay(1, 3));
        QCOMPARE(m.GetPeq(1, 4, 2).freqIndex, expected.GetPeq(1, 4, 2).freqIndex);
    }

    void answersAfterTheModelIsFreedChangeNothing() {
        startEmulator();
        unit->FreeModel();
        QVERIFY(!unit->hasModel());
        // The whole connect sequence is answered; none of it may reach the freed model
        // (the sanitizer build would report the use).
        connectToEmulator();
        QCOMPARE(events, (QStringList{QStringLiteral("online 1"),
                                      QStringLiteral("loaded, preset -1")}));
        QVERIFY(!unit->hasModel());
    }
};

QTEST_GUILESS_MAIN(TestUnitOwner)
#include "test_unitowner.moc"
