// The program against the unit emulator's fault modes: a unit silent from the start, one
// that falls silent after the preset list, one that closes the link in the middle of the
// connect sequence. Each ends off line with its reason shown, and a second Connect, to a
// working unit, goes on line. Time is the fake clock's.
#include "FconRemote.h"
#include "Frmain.h"
#include "Ipinput.h"
#include "LoopbackPeer.h"
#include "ProgramFixture.h"
#include "SimProcess.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestLinkFaultsE2E : public QObject, ProgramFixture {
    Q_OBJECT

  private:
    // Fills the connection dialog (already showing) with the emulator's address and port
    // and presses Connect.
    void connectInDialog(const SimProcess& sim) {
        TFremote* dlg = w->Fremote;
        QVERIFY(dlg->isVisible());
        dlg->findChild<TIPInput*>()->SetAddress(sim.host());
        auto* edport = dlg->findChild<QLineEdit*>(QStringLiteral("edport"));
        edport->clear();
        QTest::keyClicks(edport, QString::number(sim.port()));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btncon")), Qt::LeftButton);
    }

  private slots:
    void init() {
        restart();
        openWindow(Messages::Fail); // the test drives the poll and the connect watch
        w->show();
    }
    void cleanup() { close(); }

    void faultEndsOfflineWithItsReasonAndASecondConnectWorks_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("requestsSeen"); // by the emulator when the fault shows
        QTest::addColumn<QString>("reason");   // %1: the emulator's address
        const QString stall = QStringLiteral("The unit at %1 accepted the connection but stopped "
                                             "answering during the connection (step: %2)");
        QTest::newRow("silent from the start")
            << QStringList{"--silent-after", "0"} << 1 << stall.arg(QStringLiteral("%1"), "connect");
        QTest::newRow("silent after the preset list")
            << QStringList{"--silent-after", "4"} << 5
            << stall.arg(QStringLiteral("%1"), "current preset");
        QTest::newRow("closing mid-sequence")
            << QStringList{"--close-after", "8"} << 8
            << QStringLiteral("The unit at %1 closed the connection");
    }
    void faultEndsOfflineWithItsReasonAndASecondConnectWorks() {
        QFETCH(QStringList, simArgs);
        QFETCH(int, requestsSeen);
        QFETCH(QString, reason);
        SimProcess faulty(simArgs);
        QVERIFY2(faulty.start(), qPrintable(faulty.errorString()));
        w->config1->trigger();
        connectInDialog(faulty);
        QTRY_VERIFY_WITH_TIMEOUT(faulty.receivedFrames().size() >= size_t(requestsSeen), 10000);
        const bool closes = simArgs.first() == QLatin1String("--close-after");
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!w->session.isConnected(), 10000);
            w->session.TimerPollingTimer(); // the tick that finds the socket closed
        } else {
            // The last request has gone out and nothing more comes back.
            QTRY_COMPARE(w->session.connectStep(), requestsSeen - 1);
            clock->advance(2999);
            w->session.checkConnectStall();
            QVERIFY(w->session.isConnected());
            clock->advance(1);
            w->session.checkConnectStall();
        }
        const QString expected = reason.arg(QStringLiteral("%1:%2").arg(faulty.host()).arg(faulty.port()));
        QVERIFY(!w->session.isConnected());
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QCOMPARE(w->panelText(4), expected);
        QVERIFY(w->logLines().contains(expected));
        QVERIFY(w->config1->isEnabled());
        if (!closes) { // the unit was released before the link closed
            QTRY_VERIFY(!faulty.receivedFrames().empty() &&
                        faulty.receivedFrames().back() == frameOf(0xFF, 0x19));
        }

        // A second Connect, to a unit that works, goes on line.
        SimProcess working;
        QVERIFY2(working.start(), qPrintable(working.errorString()));
        w->connectOther->trigger();
        connectInDialog(working);
        QTRY_VERIFY_WITH_TIMEOUT(w->session.isOnline, 10000);
        QCOMPARE(w->panelText(3), QStringLiteral("OnLine"));
        QCOMPARE(working.receivedCodes().first(), 0x05);
        QCOMPARE(working.receivedCodes().size(), DeviceSession::ConnectSteps);
    }
};

QTEST_MAIN(TestLinkFaultsE2E)
#include "test_link_faults_e2e.moc"
