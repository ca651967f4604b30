// The undo history and A/B belong to the unit they were made on, against two unit emulators
// on two ports: after "Connect to another unit..." neither A/B nor Undo sends anything made on
// the first unit (the second unit's state is unchanged and its frame log holds no parameter
// command), the Edit menu offers no step and the status line says why; a reconnection to the
// same unit whose state did not change keeps the history and A/B, and one whose state changed
// while the link was down (its operator used zendrio-cli) starts them afresh.
#include "CliRun.h"
#include "EditActions.h"
#include "EditCommands.h"
#include "EditRecorder.h"
#include "EmulatorRun.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "SimProcess.h"
#include "UnitCore.h"
#include "UnitEdits.h"
#include "UnitOwner.h"

#include <QAction>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What the program asks of a unit without changing it: connect, the preset list, the
// current preset and its blocks, the poll, the meters and the release.
const QSet<int> kRequests{0x05, 0x12, 0x13, 0x03, 0x0E, 0x06, 0x17, 0x19};

// A unit whose operator muted Output 2 and moved every output's gain and crossover: a unit
// that differs from the first in every family A/B would carry.
LXover secondUnitState() {
    LXover m;
    m.LoadFactoryPreset(3);
    for (int o = 0; o < LXover::kOutputs; ++o)
        m.SetGain(2 + o, 60 + o);
    m.SetMute(1, 1);
    m.SetPolarity(4, 1);
    return m;
}

bool writeLiveState(const QString& path, const LXover& live) {
    UnitCore core;
    core.live() = live;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(core.saveState()) > 0;
}

} // namespace

class TestUnitIdentityE2E : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> first;
    std::unique_ptr<SimProcess> second;
    std::unique_ptr<UnitOwner> unit;
    std::unique_ptr<TFrmain> w;

    QString statePath(const char* name) const { return dir->filePath(QLatin1String(name)); }

    std::unique_ptr<SimProcess> startSim(const char* state) {
        auto sim =
            std::make_unique<SimProcess>(QStringList{QStringLiteral("--state"), statePath(state)});
        if (!sim->start()) {
            qWarning("%s", qPrintable(sim->errorString()));
            return nullptr;
        }
        return sim;
    }

    void startProgram() {
        unit = std::make_unique<UnitOwner>();
        w = std::make_unique<TFrmain>(*unit, nullptr, dir->path());
        w->session.setManualTicks(true); // no poll frames between the steps
        w->showMessage = [](const QString& text) { QFAIL(qPrintable(text)); };
        w->editCommands->setLinkStore(LinkStore(dir->filePath(QStringLiteral("links.ini"))));
        w->show();
    }

    EditActions& actions() { return w->editCommands->actions(); }

    // Output 2 muted on the unit on line (sent), then A/B: B starts as a copy, nothing sent;
    // then Output 1's gain in B (sent), a step B's history offers to undo.
    void muteSwitchAndChange(SimProcess& sim) {
        size_t before = sim.receivedFrames().size();
        QVERIFY(unit->edits().setMute(1, !unit->model().GetMute(1)));
        QVERIFY(waitReceived(sim, before + 1));
        before = sim.receivedFrames().size();
        actions().SwitchAB()->trigger();
        QCOMPARE(w->fmXover418Form->windowTitle(), QStringLiteral("QZA-419 - B"));
        QVERIFY(unit->edits().setGain(2, unit->model().GetGain(2) == 70 ? 71 : 70));
        QVERIFY(waitReceived(sim, before + 1));
        QCOMPARE(sim.receivedFrames().size(), before + 1);
        QVERIFY(actions().Undo()->text().startsWith(QStringLiteral("Undo Output 1 gain")));
    }

    // The link is let go as the watchdog would: the release goes out and the socket closes.
    void dropLink(SimProcess& sim) {
        w->session.GoOffline();
        QTRY_VERIFY(!w->session.isConnected());
        QTRY_VERIFY(sim.receivedCodes().contains(DeviceSession::CodeRelease));
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(writeLiveState(statePath("second.state"), secondUnitState()));
    }
    void cleanup() {
        w.reset();
        unit.reset();
        first.reset();
        second.reset();
        dir.reset();
    }

    void anotherUnitGetsNothingOfTheFirst() {
        first = startSim("first.state");
        second = startSim("second.state");
        QVERIFY(first && second);
        startProgram();
        connectThroughDialog(*w, *first);
        w->fmXover418Form->show();
        muteSwitchAndChange(*first);

        // Unit 1 goes away; the next poll tick finds the link closed.
        first->stop();
        QTRY_VERIFY(!w->session.isConnected());
        w->session.TimerPollingTimer();
        QVERIFY(!w->session.isOnline);

        connectThroughDialog(*w, *second, w->connectOther);
        QVERIFY(
            w->panelText(4).contains(QStringLiteral("Undo history and A/B cleared: another unit")));
        QVERIFY(!actions().Undo()->isEnabled());
        QCOMPARE(actions().Undo()->text(), QStringLiteral("Undo"));
        QCOMPARE(w->fmXover418Form->windowTitle(), QStringLiteral("QZA-419 - A"));

        // A/B twice and Undo: B starts as a copy of this unit, so nothing goes out.
        actions().SwitchAB()->trigger();
        actions().SwitchAB()->trigger();
        actions().Undo()->trigger();
        compareSignalChain(unit->model(), secondUnitState());

        // Everything asked of the link before the release has reached the unit with it.
        dropLink(*second);
        for (int code : second->receivedCodes())
            QVERIFY2(kRequests.contains(code), qPrintable(QString::number(code, 16)));
        LXover live;
        QString why;
        QVERIFY2(savedLiveState(*second, statePath("second.state"), live, why), qPrintable(why));
        compareSignalChain(live, secondUnitState());
    }

    // The same unit after a drop: kept when its state is what the editor held, cleared with the
    // reason when its operator changed it meanwhile.
    void sameUnitAfterADrop_data() {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed with zendrio-cli") << true;
    }
    void sameUnitAfterADrop() {
        QFETCH(bool, changedMeanwhile);
        second = startSim("second.state");
        QVERIFY(second);
        startProgram();
        connectThroughDialog(*w, *second);
        w->fmXover418Form->show();
        muteSwitchAndChange(*second);
        const int gain = unit->model().GetGain(2);
        const QString undoText = actions().Undo()->text();

        dropLink(*second);
        if (changedMeanwhile) {
            const CliRun set = CliRun::of({QStringLiteral("--port"),
                                           QString::number(second->port()), QStringLiteral("set"),
                                           QStringLiteral("Out3.gain_db"), QStringLiteral("-6")});
            QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        }
        w->config1->trigger(); // "config" reconnects to the same unit
        QTRY_VERIFY_WITH_TIMEOUT(w->session.isOnline, 10000);

        if (changedMeanwhile) {
            QVERIFY(w->panelText(4).contains(
                QStringLiteral("Undo history and A/B cleared: the unit's settings changed while "
                               "the link was down")));
            QVERIFY(!actions().Undo()->isEnabled());
            QCOMPARE(w->fmXover418Form->windowTitle(), QStringLiteral("QZA-419 - A"));
            QCOMPARE(unit->model().GetGain(4), 68); // -6 dB as the tool set it
            return;
        }
        QVERIFY(!w->panelText(4).contains(QStringLiteral("cleared")));
        QCOMPARE(actions().Undo()->text(), undoText);
        QCOMPARE(w->fmXover418Form->windowTitle(), QStringLiteral("QZA-419 - B"));
        const int unitGain = unit->model().GetGain(2);
        QCOMPARE(unitGain, gain);
        const size_t before = second->receivedFrames().size();
        actions().Undo()->trigger();
        QVERIFY(waitReceived(*second, before + 1));
        QVERIFY(unit->model().GetGain(2) != gain);
        LXover live;
        QString why;
        const LXover editor = unit->model();
        QVERIFY2(savedLiveState(*second, statePath("second.state"), live, why), qPrintable(why));
        compareSignalChain(live, editor);
    }
};

QTEST_MAIN(TestUnitIdentityE2E)
#include "test_unit_identity_e2e.moc"
