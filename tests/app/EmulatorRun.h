// Helpers of the end-to-end tests that run the program against the unit emulator.
#pragma once

#include "FconRemote.h"
#include "Frmain.h"
#include "Ipinput.h"
#include "Lxover.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Types the emulator's address and port into the connection dialog and presses Connect;
// returns once the program is on line (the test fails when it is not within 10 s). The
// dialog is opened by "config", or by the command given ("Connect to another unit...").
inline void connectThroughDialog(TFrmain& w, const SimProcess& sim, QAction* command = nullptr) {
    (command != nullptr ? command : w.config1)->trigger();
    TFremote* dlg = w.Fremote;
    QVERIFY(dlg->isVisible());
    auto* ip = dlg->findChild<TIPInput*>();
    QVERIFY(ip);
    const QStringList parts = sim.host().split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        ip->field(i)->clear();
        QTest::keyClicks(ip->field(i), parts[i]);
    }
    auto* edport = dlg->findChild<QLineEdit*>(QStringLiteral("edport"));
    QVERIFY(edport);
    edport->clear();
    QTest::keyClicks(edport, QString::number(sim.port()));
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btncon")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.session.isOnline, 10000);
}

// Waits until the emulator has logged at least n received frames.
inline bool waitReceived(const SimProcess& sim, size_t n) {
    for (int i = 0; i < 200 && sim.receivedFrames().size() < n; ++i)
        QTest::qWait(50); // socket I/O to the emulator and its log file
    return sim.receivedFrames().size() >= n;
}

// Stops the emulator, which writes its state file on the way out, and reads the unit's live
// state back from that file.
inline bool savedLiveState(SimProcess& sim, const QString& statePath, LXover& live,
                           QString& why) {
    sim.stop();
    QFile file(statePath);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return false;
    }
    UnitCore saved;
    if (!saved.loadState(file.readAll(), &why)) return false;
    live = saved.live();
    return true;
}

// The unit's whole signal chain, field by field.
inline void compareSignalChain(const LXover& got, const LXover& want) {
    QVERIFY(got.gain == want.gain);
    QVERIFY(got.mute == want.mute);
    QVERIFY(got.polarity == want.polarity);
    QVERIFY(got.mixSource == want.mixSource);
    QVERIFY(got.inDelay == want.inDelay);
    QVERIFY(got.outDelay == want.outDelay);
    QVERIFY(got.delayUnit == want.delayUnit);
    for (int o = 0; o < LXover::kOutputs; ++o)
        QCOMPARE(got.GetLimiter(o), want.GetLimiter(o));
    QVERIFY(got.inPeq == want.inPeq);
    QVERIFY(got.outPeq == want.outPeq);
    QVERIFY(got.xover == want.xover);
    QCOMPARE(got.presetNumber, want.presetNumber);
    QCOMPARE(got.bypassAll, want.bypassAll);
}
