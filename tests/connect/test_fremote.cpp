/*
 * Drives the remote-connection dialog TFremote through its real widgets, with FakeLink standing in
 * for the session that owns the socket. ConnectionSettings keeps address and port in config.ini
 * inside a temporary folder. init() wires the socket's connected, error and disconnected signals
 * to the dialog's OnConnected, OnSocketError and RefreshState, so connections to loopback
 * listeners drive the dialog's own steps. Tests click Connect and check the messages given to the
 * handler, the order of calls the dialog makes on the link, the status-bar panels and what the
 * settings file holds afterwards.
 */
#include "FconRemote.h"
#include "Ipinput.h"
#include "Lmyled.h"
#include "RemoteLink.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What the local-address callback given to ConnectionSettings returns. Panel 1 of the status bar
// is expected to show it.
const QString kLocal = QStringLiteral("192.0.2.7");

// The session side as the dialog sees it: a real socket, and a record of the calls.
class FakeLink final : public RemoteLink {
  public:
    // A real socket, so connects to loopback listeners succeed or fail as they would in use.
    QTcpSocket sock;
    QStringList calls;
    // Set by the connected handler in init(). hasConnected() reports it, and config1Click takes a
    // different path once it is true.
    bool connectedOnce = false;

    QTcpSocket& socket() override { return sock; }
    void SuspendPolling() override { calls << "SuspendPolling"; }
    void DisableReception() override { calls << "DisableReception"; }
    // Aborts only a socket that is connecting or connected. The call is recorded either way.
    void GoOffline() override {
        calls << "GoOffline";
        if (sock.state() != QAbstractSocket::UnconnectedState) sock.abort();
    }
    void AddLog(const QString& line) override { calls << "log " + line; }
    bool hasConnected() const override { return connectedOnce; }
    void LowerOverviewWindow() override { calls << "LowerOverviewWindow"; }
};

} // namespace

// The temporary folder lives for the whole run. init() removes config.ini so each test starts
// without stored values.
class TestFremote : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeLink> link;
    std::unique_ptr<ConnectionSettings> settings;
    std::unique_ptr<TFremote> dialog;
    QStringList messages;

    // Logs a warning for a missing control and returns null, so a later dereference shows which
    // name was absent.
    template <typename T> T* child(const char* name) const {
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!w) qWarning("missing control %s", name);
        return w;
    }
    QLineEdit* edport() const { return child<QLineEdit>("edport"); }
    QPushButton* btncon() const { return child<QPushButton>("btncon"); }
    // The address control has no object name and is found by its type. The first one found is
    // used.
    TIPInput* address() const { return dialog->findChild<TIPInput*>(); }
    // Status-bar panels are named stbPanel0 to stbPanel4. Panel 3 shows the remote state and panel
    // 4 shows errors.
    QLabel* panel(int i) const {
        return dialog->findChild<QLabel*>(QStringLiteral("stbPanel") + QString::number(i));
    }
    QString iniPath() const { return QDir(dir.path()).filePath("config.ini"); }

    // One key click per character, so the port field's key filter sees each key on its own.
    void typeInto(QWidget* w, const QString& keys) {
        for (const QChar c : keys)
            QTest::keyClicks(w, QString(c));
    }

    // A loopback port that refuses connections: opened, noted, closed again.
    static quint16 refusingPort() {
        QTcpServer server;
        // Returns 0 when no port can be opened. Callers check for 0 before using the result.
        if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
        const quint16 port = server.serverPort();
        server.close();
        return port;
    }

  private slots:
    void init() {
        // Only the file is removed. The folder is shared by every test of the class.
        QFile::remove(iniPath());
        messages.clear();
        link = std::make_unique<FakeLink>();
        // Both folders point into the test folder, and the local address is fixed at kLocal.
        settings = std::make_unique<ConnectionSettings>(dir.path(), dir.path() + "/fallback",
                                                        [] { return kLocal; });
        dialog = std::make_unique<TFremote>(*link, *settings);
        // Messages the dialog would show are collected here, so tests compare the exact text and
        // count.
        dialog->setMessageHandler([this](const QString& text) { messages << text; });
        // The session routes its socket events to the dialog's steps.
        QObject::connect(&link->sock, &QTcpSocket::connected, dialog.get(), [this] {
            link->connectedOnce = true;
            dialog->OnConnected();
        });
        QObject::connect(&link->sock, &QTcpSocket::errorOccurred, dialog.get(),
                         [this] { dialog->OnSocketError(link->sock.errorString()); });
        QObject::connect(&link->sock, &QTcpSocket::disconnected, dialog.get(),
                         [this] { dialog->RefreshState(); });
    }

    // The dialog is destroyed first, while the link and settings it was built on still exist.
    void cleanup() {
        dialog.reset();
        settings.reset();
        link.reset();
    }

    // Constructing the dialog already writes config.ini. Before the first show, panel 3 reads
    // "Off" without the surrounding spaces that show() and RefreshState give it.
    void createdState() {
        QCOMPARE(dialog->windowTitle(), QString("Connect to The Remote Device"));
        QCOMPARE(dialog->size(), QSize(362, 306));
        QVERIFY(QFile::exists(iniPath()));
        QCOMPARE(panel(0)->text(), QString("Local IP:"));
        QCOMPARE(panel(1)->text(), kLocal);
        QCOMPARE(panel(2)->text(), QString("Remote:"));
        QCOMPARE(panel(3)->text(), QString("Off"));
        QCOMPARE(panel(4)->text(), QString());
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accessible");
        QTest::newRow("RxLabel2") << "RxLabel2"
                                  << "Server:"
                                  << "Server:";
        QTest::newRow("RxLabel1") << "RxLabel1"
                                  << "Port:"
                                  << "Port:";
        QTest::newRow("RxLabel3") << "RxLabel3"
                                  << "Status:"
                                  << "Status:";
        QTest::newRow("btncon") << "btncon"
                                << "Connect"
                                << "Connect";
        QTest::newRow("SpeedButton2") << "SpeedButton2"
                                      << "Exit"
                                      << "Exit";
        QTest::newRow("Label3") << "Label3"
                                << "Local Area NetWork Scan"
                                << "Local Area NetWork Scan";
        QTest::newRow("edport") << "edport"
                                << ""
                                << "Port";
    }

    // Labels and buttons are checked for both text and accessible name. The port field matches
    // neither cast, so only its accessible name is compared.
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, accessible);
        QWidget* w = dialog->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        if (auto* label = qobject_cast<QLabel*>(w))
            QCOMPARE(label->text(), text);
        else if (auto* button = qobject_cast<QPushButton*>(w))
            QCOMPARE(button->text(), text);
        QCOMPARE(w->accessibleName(), accessible);
    }

    // The address control fills the svrgp frame from its top-left corner. The LED lives in stLedP
    // and starts off.
    void hosts() {
        auto* svrgp = child<QFrame>("svrgp");
        QVERIFY(svrgp);
        QCOMPARE(svrgp->size(), QSize(180, 21));
        QVERIFY(address());
        QCOMPARE(address()->parentWidget(), svrgp);
        QCOMPARE(address()->pos(), QPoint(0, 0));
        auto* stLedP = child<QFrame>("stLedP");
        QVERIFY(stLedP);
        QCOMPARE(stLedP->size(), QSize(41, 28));
        auto* led = stLedP->findChild<LMyLed*>();
        QVERIFY(led);
        QCOMPARE(led->OnColor(), QColor(0, 255, 0));
        QCOMPARE(led->OffColor(), QColor(0, 85, 0));
        QVERIFY(!led->IsOn());
        QCOMPARE(edport()->maxLength(), 6);
        QCOMPARE(child<QLabel>("Label3")->palette().color(QPalette::WindowText),
                 QColor(0, 128, 128));
    }

    void shownFillsFromSettings() {
        QVERIFY(settings->writeAddress("10.0.0.5"));
        QVERIFY(settings->writePort(4001));
        dialog->show();
        QCOMPARE(edport()->text(), QString("4001"));
        QCOMPARE(address()->GetAddress(), QString("10.0.0.5"));
        // After show() the panel text has spaces on both sides, unlike the " Off"-less "Off" set
        // at construction.
        QCOMPARE(panel(3)->text(), QString(" Off "));
        QVERIFY(btncon()->isEnabled());
    }

    void portKeyFilter_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters, period and minus dropped") << "5a0.0-1"
                                                           << "5001";
        QTest::newRow("space dropped") << "12 34"
                                       << "1234";
        QTest::newRow("six characters at most") << "12345678"
                                                << "123456";
        QTest::newRow("punctuation dropped") << "+8,0/8*0"
                                             << "8080";
    }

    // Only digits pass the key filter, and maxLength caps the field at six characters. Example:
    // "12345678" keeps "123456".
    void portKeyFilter() {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        dialog->show();
        edport()->clear();
        edport()->setFocus();
        // Typed keys go through the filter, while setText in other tests bypasses it.
        typeInto(edport(), keys);
        QCOMPARE(edport()->text(), expected);
    }

    void backspaceAccepted() {
        dialog->show();
        edport()->clear();
        typeInto(edport(), "50001");
        QTest::keyClick(edport(), Qt::Key_Backspace);
        QCOMPARE(edport()->text(), QString("5000"));
    }

    // setText puts these values in directly, past the key filter. The dialog's own check on
    // Connect must catch them.
    void refusedPorts_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "must be number!";
        QTest::newRow("spaces only") << "   "
                                     << "must be number!";
        QTest::newRow("letters") << "50a0"
                                 << "must be number!";
        QTest::newRow("23") << "23"
                            << "Client port cannot be set 23!";
        // Spaces around the number are trimmed before the check, so " 23 " is refused as 23.
        QTest::newRow("23 with spaces") << " 23 "
                                        << "Client port cannot be set 23!";
        QTest::newRow("above 16 bits") << "70000"
                                       << "Port must be between 1 and 65535!";
        QTest::newRow("zero") << "0"
                              << "Port must be between 1 and 65535!";
    }

    // A refused port gives exactly one message, and the refusal comes before any step on the
    // session.
    void refusedPorts() {
        QFETCH(QString, port);
        QFETCH(QString, message);
        dialog->show();
        address()->SetAddress("127.0.0.1");
        edport()->setText(port);
        QTest::mouseClick(btncon(), Qt::LeftButton);
        QCOMPARE(messages, QStringList{message});
        // The socket and the session are left as they were.
        QCOMPARE(link->calls, QStringList());
        QCOMPARE(link->sock.state(), QAbstractSocket::UnconnectedState);
    }

    // Even a connect that will be refused runs the session steps in this order before connecting.
    // The log line shows the trimmed port.
    void connectStepsInOrder() {
        const quint16 port = refusingPort();
        QVERIFY(port != 0);
        dialog->show();
        address()->SetAddress("127.0.0.1");
        // The spaces test trimming on a port that passes the check.
        edport()->setText(QStringLiteral(" %1 ").arg(port));
        QTest::mouseClick(btncon(), Qt::LeftButton);
        QCOMPARE(messages, QStringList());
        // Polling is suspended and reception turned off before the link goes offline, and only
        // then is the connect logged.
        const QStringList expected{"SuspendPolling", "DisableReception", "GoOffline",
                                   QStringLiteral("log connect port is %1").arg(port)};
        QCOMPARE(link->calls, expected);
        QCOMPARE(dialog->lastHost(), QString("127.0.0.1"));
        QCOMPARE(dialog->lastPort(), port);
        QTRY_COMPARE(link->sock.state(), QAbstractSocket::UnconnectedState);
    }

    // A successful connect hides the dialog and stores address and port. It also shows " On ",
    // disables Connect and lights the LED.
    void successfulConnectionIsStored() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        dialog->show();
        address()->SetAddress("127.0.0.1");
        edport()->setText(QStringLiteral(" %1 ").arg(server.serverPort()));
        QTest::mouseClick(btncon(), Qt::LeftButton);
        QTRY_COMPARE(link->sock.state(), QAbstractSocket::ConnectedState);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(settings->readAddress(), QString("127.0.0.1"));
        QCOMPARE(settings->readPort(), int(server.serverPort()));
        QCOMPARE(panel(3)->text(), QString(" On "));
        QVERIFY(!btncon()->isEnabled());
        QVERIFY(dialog->findChild<LMyLed*>()->IsOn());
        // The next showing displays what was stored.
        link->sock.abort();
        // show() reads the socket state again, so the aborted link shows " Off " and Connect is
        // enabled once more.
        dialog->show();
        QCOMPARE(edport()->text(), QString::number(server.serverPort()));
        QCOMPARE(address()->GetAddress(), QString("127.0.0.1"));
        QCOMPARE(panel(3)->text(), QString(" Off "));
        QVERIFY(btncon()->isEnabled());
    }

    // A refused connect puts the socket's own error text in panel 4 and empties the port field.
    // The dialog stays open, and the stored port is not touched.
    void failedConnectionEmptiesPortAndShowsWhy() {
        const quint16 port = refusingPort();
        QVERIFY(port != 0);
        QVERIFY(settings->writePort(4001));
        dialog->show();
        address()->SetAddress("127.0.0.1");
        edport()->setText(QString::number(port));
        QTest::mouseClick(btncon(), Qt::LeftButton);
        QTRY_VERIFY(!panel(4)->text().isEmpty());
        // The exact text the socket gives, not a message of the dialog's own.
        QCOMPARE(panel(4)->text(), link->sock.errorString());
        QCOMPARE(edport()->text(), QString());
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->findChild<LMyLed*>()->IsOn());
        QVERIFY(btncon()->isEnabled());
        QCOMPARE(messages, QStringList());
        // Nothing was stored.
        QCOMPARE(settings->readPort(), 4001);
    }

    // Once config.ini is gone, the next show puts 23 in the port field, and Connect then refuses
    // it without touching the session.
    void settingsFileDeletedWhileRunning() {
        QVERIFY(settings->writePort(4001));
        dialog->show();
        QCOMPARE(edport()->text(), QString("4001"));
        dialog->hide();
        QVERIFY(QFile::remove(iniPath()));
        dialog->show();
        QCOMPARE(edport()->text(), QString("23"));
        QTest::mouseClick(btncon(), Qt::LeftButton);
        QCOMPARE(messages, QStringList{"Client port cannot be set 23!"});
        QCOMPARE(link->calls, QStringList());
    }

    // With the address left blank, the stored address and the stored port are used. The 4999 typed
    // in the field is ignored.
    void blankAddressUsesStoredValues() {
        QVERIFY(settings->writeAddress("127.0.0.1"));
        const quint16 port = refusingPort();
        QVERIFY(settings->writePort(port));
        dialog->show();
        address()->SetAddress(QString());
        edport()->setText("4999");
        QTest::mouseClick(btncon(), Qt::LeftButton);
        QCOMPARE(dialog->lastHost(), QString("127.0.0.1"));
        QCOMPARE(dialog->lastPort(), port);
        QVERIFY(link->calls.contains(QStringLiteral("log connect port is %1").arg(port)));
        QTRY_COMPARE(link->sock.state(), QAbstractSocket::UnconnectedState);
    }

    // Saving fails, yet the dialog still connects. The failure shows in panel 4 from the start and
    // goes once to the session log.
    void unsavableSettingsAreReportedNotHidden() {
        // Both folders lie below a plain file, so no settings file can be made anywhere.
        const QString blocker = QDir(dir.path()).filePath("blocker");
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Both folders lie under a plain file, so neither can be created.
        ConnectionSettings stuck(blocker + "/bin", blocker + "/cfg", [] { return kLocal; });
        TFremote dlg(*link, stuck);
        dlg.setMessageHandler([this](const QString& text) { messages << text; });
        // Only connected is wired for this dialog. The test needs just the successful path.
        QObject::connect(&link->sock, &QTcpSocket::connected, &dlg, [&dlg] { dlg.OnConnected(); });
        auto* error = dlg.findChild<QLabel*>("stbPanel4");
        QVERIFY(!error->text().isEmpty());

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        dlg.show();
        dlg.findChild<TIPInput*>()->SetAddress("127.0.0.1");
        dlg.findChild<QLineEdit*>("edport")->setText(QString::number(server.serverPort()));
        QTest::mouseClick(dlg.findChild<QPushButton*>("btncon"), Qt::LeftButton);
        QTRY_VERIFY(!dlg.isVisible());
        // Exactly one log line, so the failed save is reported once per connect.
        QCOMPARE(link->calls.filter("config.ini not saved: ").size(), 1);
        QVERIFY(!QFile::exists(blocker + "/bin/config.ini"));
    }

    // OnConnected with an unconnected socket must keep the dialog open and leave the stored port
    // at 4001, not store the typed 4100.
    void connectedStepWithoutConnectionStoresNothing() {
        QVERIFY(settings->writePort(4001));
        dialog->show();
        address()->SetAddress("10.0.0.9");
        edport()->setText("4100");
        dialog->OnConnected();
        QVERIFY(dialog->isVisible());
        QCOMPARE(settings->readPort(), 4001);
    }

    // Until a connection has been made, config1Click lowers the overview window and shows the
    // dialog, every time it is called.
    void configShowsDialogUntilConnected() {
        QVERIFY(!dialog->connectDialogShown());
        dialog->config1Click();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->connectDialogShown());
        QCOMPARE(link->calls, QStringList{"LowerOverviewWindow"});
        // Shown but never connected: the command shows it again.
        dialog->hide();
        link->calls.clear();
        dialog->config1Click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(link->calls, QStringList{"LowerOverviewWindow"});
    }

    // Once a connection has been made, config1Click does not show the dialog. It takes the link
    // offline and connects again to the last address and port.
    void configReconnectsOnceConnectedAndShown() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        dialog->config1Click();
        address()->SetAddress("127.0.0.1");
        edport()->setText(QString::number(server.serverPort()));
        QTest::mouseClick(btncon(), Qt::LeftButton);
        QTRY_COMPARE(link->sock.state(), QAbstractSocket::ConnectedState);
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY(server.hasPendingConnections());
        // Takes the first accepted connection, so the second pending connection seen below can
        // only come from the reconnect.
        std::unique_ptr<QTcpSocket> first(server.nextPendingConnection());

        link->calls.clear();
        // The dialog stays hidden. Only the steps recorded below and a new connect follow.
        dialog->config1Click();
        QVERIFY(!dialog->isVisible());
        const QStringList expected{"LowerOverviewWindow", "SuspendPolling", "DisableReception",
                                   "GoOffline"};
        QCOMPARE(link->calls, expected);
        // A fresh connection to the same address and port.
        QTRY_VERIFY(server.hasPendingConnections());
        QTRY_COMPARE(link->sock.state(), QAbstractSocket::ConnectedState);
        // The peer port shows the reconnect went to the same listener.
        QCOMPARE(link->sock.peerPort(), server.serverPort());
    }

    // RefreshState reads the socket's state each time it is called. Panel 3, the Connect button
    // and the socket follow each other both ways.
    void connectedStateRefresh() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Connected directly, without the dialog, so only RefreshState can change what the dialog
        // shows.
        link->sock.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(link->sock.waitForConnected(5000));
        dialog->RefreshState();
        QCOMPARE(panel(3)->text(), QString(" On "));
        QVERIFY(!btncon()->isEnabled());
        link->sock.abort();
        dialog->RefreshState();
        QCOMPARE(panel(3)->text(), QString(" Off "));
        QVERIFY(btncon()->isEnabled());
    }
};

QTEST_MAIN(TestFremote)
#include "test_fremote.moc"
