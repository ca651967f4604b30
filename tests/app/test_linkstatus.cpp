// What the main window tells the operator about the link: the connect sequence's progress in
// the status bar, the reason for every way of going off line (panel, tooltip and log), the
// way out of a stalled sequence, "Connect to another unit...", and resume from sleep.
// The unit is a scripted peer on a loopback port; time is the fake clock's.
#include "FQZm418.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "Ipinput.h"
#include "LoopbackPeer.h"
#include "ProgramFixture.h"
#include "SleepWatcher.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {
enum class Way { Watchdog, PeerClosed, Refused, OnLineCommand, OverviewClosed, Resumed };
}
Q_DECLARE_METATYPE(Way)

class TestLinkStatus : public QObject, ProgramFixture {
    Q_OBJECT

  private:
    std::unique_ptr<Peer> peer;

    QLabel* panel(int i) const { return w->findChild<QLabel*>(QStringLiteral("stBarPanel%1").arg(i)); }
    static QString spoken(QWidget* widget) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    QString address(quint16 port) const { return QStringLiteral("127.0.0.1:%1").arg(port); }

    // Fills the connection dialog (already showing) with 127.0.0.1 and port, presses Connect.
    void connectInDialog(quint16 port) {
        TFremote* dlg = w->Fremote;
        QVERIFY(dlg->isVisible());
        dlg->findChild<TIPInput*>()->SetAddress(QStringLiteral("127.0.0.1"));
        auto* edport = dlg->findChild<QLineEdit*>(QStringLiteral("edport"));
        edport->clear();
        QTest::keyClicks(edport, QString::number(port));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btncon")), Qt::LeftButton);
    }
    // Accepts the window's connection on p and answers requests until `count` answers have
    // gone out (-1: until the window is on line).
    void answer(Peer& p, int count = -1) {
        if (!p.sock) {
            QTRY_VERIFY(p.server.hasPendingConnections()); // the host lookup runs in the loop
            QVERIFY(p.accept());
        }
        int answered = 0;
        while (count < 0 ? !w->session.isOnline : answered < count) {
            QTRY_VERIFY(p.frames().size() > size_t(answered) || w->session.isOnline);
            if (p.frames().size() <= size_t(answered)) break;
            p.send(sequenceAnswer(p.frames()[size_t(answered)]));
            ++answered;
        }
    }
    void connectOnline() {
        w->config1->trigger();
        connectInDialog(peer->port());
        answer(*peer);
        QVERIFY(w->session.isOnline);
    }

  private slots:
    void init() {
        restart();
        peer = std::make_unique<Peer>();
        openWindow(Messages::Fail);
        w->show();
    }
    void cleanup() {
        w.reset(); // before the peer, whose link it holds
        unit.reset();
        peer.reset();
        close();
    }

    void connectingShowsTheStepAndHowFar() {
        w->config1->trigger();
        connectInDialog(peer->port());
        answer(*peer, 0);
        QTRY_VERIFY(w->session.connectSequenceRunning());
        QCOMPARE(w->panelText(3), QStringLiteral("Waiting....."));
        QCOMPARE(w->panelText(4), QStringLiteral("Connecting to %1: step 1 of 15, connect")
                                      .arg(address(peer->port())));
        QVERIFY(w->progressBar()->isVisible());
        QCOMPARE(w->progressBar()->maximum(), 15);
        QCOMPARE(w->progressBar()->value(), 0);

        answer(*peer, 3); // 0x05, 0x12 and page 0 answered: page 1 asked
        QTRY_COMPARE(w->session.connectStep(), 3);
        QCOMPARE(w->panelText(4), QStringLiteral("Connecting to %1: step 4 of 15, preset list page 1")
                                      .arg(address(peer->port())));
        QCOMPARE(w->progressBar()->value(), 3);
        QCOMPARE(w->panelText(3), QStringLiteral("Waiting....."));

        answer(*peer); // the rest
        QCOMPARE(w->panelText(3), QStringLiteral("OnLine"));
        QCOMPARE(w->panelText(4), QStringLiteral("On line with the unit at %1").arg(address(peer->port())));
        QVERIFY(!w->progressBar()->isVisible());
    }

    void stalledSequenceEndsOfflineAndConfigReconnects() {
        w->config1->trigger();
        connectInDialog(peer->port());
        answer(*peer, 5); // up to the current preset: block 0 asked, never answered
        QTRY_COMPARE(w->session.connectStep(), 5);
        QVERIFY(!w->config1->isEnabled()); // as long as the sequence runs
        clock->advance(3000);
        w->session.checkConnectStall();

        const QString why = QStringLiteral("The unit at %1 accepted the connection but stopped "
                                           "answering during the connection (step: preset block 0)")
                                .arg(address(peer->port()));
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QCOMPARE(w->panelText(4), why);
        QCOMPARE(panel(3)->toolTip(), why);
        QVERIFY(w->logLines().contains(why));
        QVERIFY(!w->progressBar()->isVisible());
        QVERIFY(!w->session.isConnected());
        QVERIFY(w->config1->isEnabled());

        // "config" reconnects to the same unit without the dialog, and this time it answers.
        Peer& p = *peer;
        QVERIFY(p.waitClosed());
        p.buffer.clear();
        p.sock.reset();
        w->config1->trigger();
        QVERIFY(!w->Fremote->isVisible());
        answer(p);
        QCOMPARE(p.frames().front(), frameOf(1, 0x05));
        QCOMPARE(w->panelText(3), QStringLiteral("OnLine"));
    }

    void offlineReasons_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("shown"); // %1: the unit's address
        QTest::newRow("watchdog") << Way::Watchdog
                                  << "The unit at %1 stopped answering: no answer to 14 polls";
        QTest::newRow("peer closed") << Way::PeerClosed << "The unit at %1 closed the connection";
        QTest::newRow("refused") << Way::Refused << "Could not connect to %1: Connection refused";
        QTest::newRow("OnLine command")
            << Way::OnLineCommand
            << "Taken off line with the OnLine command; the link to the unit at %1 stays open";
        QTest::newRow("overview closed")
            << Way::OverviewClosed << "The device window was closed; the unit at %1 was released";
        QTest::newRow("resumed from sleep")
            << Way::Resumed
            << "The computer resumed from sleep; the link to the unit at %1 was closed";
    }
    void offlineReasons() {
        QFETCH(Way, way);
        QFETCH(QString, shown);
        quint16 port = peer->port();
        if (way == Way::Refused) {
            peer.reset(); // nothing listens on that port now
            w->config1->trigger();
            connectInDialog(port);
            QTRY_VERIFY(!w->panelText(4).startsWith(QStringLiteral("Connecting")));
        } else {
            connectOnline();
        }
        switch (way) {
        case Way::Watchdog:
            for (int tick = 0; tick < 14; ++tick)
                w->session.TimerPollingTimer();
            break;
        case Way::PeerClosed:
            peer->sock->disconnectFromHost();
            QTRY_VERIFY(!w->session.isConnected());
            w->session.TimerPollingTimer(); // the tick that finds the socket closed
            break;
        case Way::Refused:
            break;
        case Way::OnLineCommand:
            w->btnOnLine->trigger();
            QVERIFY(w->session.isConnected()); // the link stays open
            break;
        case Way::OverviewClosed:
            w->QZM418Device->setConfirm([](const QString&) { return true; });
            QVERIFY(w->QZM418Device->close());
            break;
        case Way::Resumed:
            w->sleepWatcher->onPrepareForSleep(true); // going to sleep changes nothing
            QVERIFY(w->session.isOnline);
            w->sleepWatcher->onPrepareForSleep(false);
            QVERIFY(!w->session.isConnected());
            break;
        }
        const QString expected = shown.arg(address(port));
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QVERIFY(!w->session.isOnline);
        QCOMPARE(w->panelText(4), expected);
        QCOMPARE(panel(3)->toolTip(), expected);
        QCOMPARE(panel(4)->toolTip(), expected);
        QVERIFY(w->logLines().contains(expected));
        // Assistive technology hears the panels' texts.
        QCOMPARE(spoken(panel(4)), expected);
        QCOMPARE(spoken(panel(3)), QStringLiteral("OffLine"));
    }

    void connectToAnotherUnitSwitchesPorts() {
        connectOnline();
        QSettings ini(dir->path() + QStringLiteral("/config.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("config/Server-Port")).toInt(), int(peer->port()));

        // Like "config" it waits while the link is up: the dialog could not connect then.
        QVERIFY(!w->connectOther->isEnabled());
        w->QZM418Device->setConfirm([](const QString&) { return true; });
        QVERIFY(w->QZM418Device->close());
        QVERIFY(w->connectOther->isEnabled());
        QVERIFY(peer->waitClosed());

        // "config" would reconnect to the same unit; the new command opens the dialog,
        // filled with the address and port stored by the first connection.
        w->connectOther->trigger();
        TFremote* dlg = w->Fremote;
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->findChild<QLineEdit*>(QStringLiteral("edport"))->text(),
                 QString::number(peer->port()));
        QCOMPARE(dlg->findChild<TIPInput*>()->GetAddress(), QStringLiteral("127.0.0.1"));

        Peer other;
        connectInDialog(other.port());
        answer(other);
        QCOMPARE(other.frames().front(), frameOf(1, 0x05));
        QCOMPARE(w->panelText(4), QStringLiteral("On line with the unit at %1").arg(address(other.port())));
        QCOMPARE(peer->frames().back(), frameOf(0xFF, 0x19)); // the first unit was released
        QSettings after(dir->path() + QStringLiteral("/config.ini"), QSettings::IniFormat);
        QCOMPARE(after.value(QStringLiteral("config/Server-Port")).toInt(), int(other.port()));
        QVERIFY(!dlg->isVisible());
    }
};

QTEST_MAIN(TestLinkStatus)
#include "test_linkstatus.moc"
