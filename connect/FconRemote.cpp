/*
 * Shows the dialog that connects the remote link to a server address and port, with a state LED
 * and a five-panel status bar. showEvent fills the fields from ConnectionSettings, and btnconClick
 * checks the port, drops the current link through RemoteLink and opens a new one through
 * openSocket. OnConnected stores the address and port and closes the dialog once the socket is
 * connected, and OnSocketError puts the error in the last status panel. After the dialog has been
 * shown once and the link has connected, config1Click reconnects to the last host and port without
 * showing it again.
 */
#include "FconRemote.h"

#include "Ipinput.h"
#include "Lmyled.h"
#include "RemoteLink.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpSocket>

namespace {

constexpr int kClientWidth = 362;
constexpr int kClientHeight = 306;
// Six characters leave room past the five digits of 65535, so an overlong number reaches the range
// check instead of being cut short silently.
constexpr int kPortMaxLength = 6;
// Port 23 is refused with its own message before the range check.
constexpr int kRefusedPort = 23;
constexpr int kHighestPort = 65535;

const QString kMustBeNumber = QStringLiteral("must be number!");
const QString kNot23 = QStringLiteral("Client port cannot be set 23!");
const QString kPortRange = QStringLiteral("Port must be between 1 and 65535!");

// The label's text also becomes its accessible name.
QLabel* makeLabel(const QString& name, const QString& text, const QRect& rect, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAccessibleName(text);
    label->setGeometry(rect);
    return label;
}

// Labels drawn bold, standing in for the shadowed captions of the dialog's look.
QLabel* makeCaption(const QString& name, const QString& text, const QRect& rect, QWidget* parent) {
    QLabel* label = makeLabel(name, text, rect, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Only ASCII 0-9; QChar::isDigit would also let other scripts' digits through.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

TFremote::TFremote(RemoteLink& link, ConnectionSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_link(link),
      m_settings(settings) {
    setObjectName(QStringLiteral("Fremote"));
    setWindowTitle(QStringLiteral("Connect to The Remote Device"));
    setFixedSize(kClientWidth, kClientHeight);
    buildControls();
    // Panel 1 is the local address; panel 4, the error panel, shows why the settings file could
    // not be made, if it could not. Both need buildControls to have run first.
    stbPanels[1]->setText(m_settings.localAddress());
    QString error;
    if (!m_settings.ensureFile(&error)) stbPanels[4]->setText(error);
}

TFremote::~TFremote() = default;

void TFremote::buildControls() {
    RxLabel2 = makeCaption(QStringLiteral("RxLabel2"), QStringLiteral("Server:"),
                           QRect(20, 30, 64, 21), this);
    svrgp = new QFrame(this);
    svrgp->setObjectName(QStringLiteral("svrgp"));
    svrgp->setGeometry(96, 30, 180, 21);
    // The address field fills its host panel, so no part of it is cut off.
    ipInput = new TIPInput(0, 0, svrgp->width(), svrgp->height(), svrgp);
    RxLabel2->setBuddy(ipInput->field(0));

    RxLabel1 = makeCaption(QStringLiteral("RxLabel1"), QStringLiteral("Port:"),
                           QRect(20, 70, 64, 21), this);
    edport = new QLineEdit(this);
    edport->setObjectName(QStringLiteral("edport"));
    edport->setAccessibleName(QStringLiteral("Port"));
    edport->setGeometry(96, 70, 80, 21);
    edport->setMaxLength(kPortMaxLength);
    // The dialog filters the port field's keys; see eventFilter.
    edport->installEventFilter(this);
    RxLabel1->setBuddy(edport);

    RxLabel3 = makeCaption(QStringLiteral("RxLabel3"), QStringLiteral("Status:"),
                           QRect(20, 110, 64, 28), this);
    stLedP = new QFrame(this);
    stLedP->setObjectName(QStringLiteral("stLedP"));
    stLedP->setAccessibleName(QStringLiteral("Connection state"));
    stLedP->setGeometry(96, 110, 41, 28);
    led = new LMyLed(stLedP, QColor(0, 255, 0), QColor(0, 85, 0));
    led->setObjectName(QStringLiteral("led"));

    btncon = new QPushButton(QStringLiteral("Connect"), this);
    btncon->setObjectName(QStringLiteral("btncon"));
    btncon->setAccessibleName(QStringLiteral("Connect"));
    btncon->setGeometry(96, 156, 80, 27);
    btncon->setAutoDefault(false);
    connect(btncon, &QPushButton::clicked, this, &TFremote::btnconClick);

    SpeedButton2 = new QPushButton(QStringLiteral("Exit"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAccessibleName(QStringLiteral("Exit"));
    SpeedButton2->setGeometry(196, 156, 80, 27);
    SpeedButton2->setAutoDefault(false);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::close);

    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("Local Area NetWork Scan"),
                       QRect(20, 214, 320, 21), this);
    QFont scanFont(QStringLiteral("Arial"));
    scanFont.setPointSize(10);
    Label3->setFont(scanFont);
    QPalette teal = Label3->palette();
    teal.setColor(QPalette::WindowText, QColor(0, 128, 128));
    Label3->setPalette(teal);

    stb = new QStatusBar(this);
    stb->setObjectName(QStringLiteral("stb"));
    stb->setSizeGripEnabled(false);
    stb->setContentsMargins(0, 0, 0, 0);
    stb->setGeometry(0, kClientHeight - 26, kClientWidth, 26);
    QFont panelFont = stb->font();
    panelFont.setPointSize(8);
    stb->setFont(panelFont);
    // Local IP caption, local address, Remote caption, link state, and the last socket
    // error, which takes the rest of the width so it can be read.
    const std::array<int, 5> widths{50, 92, 50, 32, 0};
    const std::array<const char*, 5> names{"Local IP caption", "Local IP address", "Remote caption",
                                           "Connection state", "Connection error"};
    const std::array<const char*, 5> texts{"Local IP:", "", "Remote:", "Off", ""};
    for (size_t i = 0; i < stbPanels.size(); ++i) {
        auto* panel = new QLabel(QString::fromLatin1(texts[i]), stb);
        panel->setObjectName(QStringLiteral("stbPanel") + QString::number(i));
        // Assistive technology reads the panel's text ("Connection refused"); the
        // description says which panel it is.
        panel->setAccessibleDescription(QString::fromLatin1(names[i]));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0) {
            panel->setFixedWidth(widths[i]);
            stb->addWidget(panel);
        } else {
            // A minimum width of 1 lets a long error text be cut off instead of widening the
            // status bar.
            panel->setMinimumWidth(1);
            stb->addWidget(panel, 1);
        }
        stbPanels[i] = panel;
    }

    // Tab goes from the address field's fourth part to the port, then Connect, then Exit.
    setTabOrder(ipInput->field(3), edport);
    setTabOrder(edport, btncon);
    setTabOrder(btncon, SpeedButton2);
}

// A handler set here takes every message in place of a modal box.
void TFremote::setMessageHandler(MessageFn handler) {
    m_message = std::move(handler);
}

void TFremote::showMessage(const QString& text) {
    if (m_message) {
        m_message(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, this);
    box.exec();
}

void TFremote::RefreshState() {
    // The LED is on only in ConnectedState; Connect stays disabled while connected, so a second
    // click cannot interrupt a live link.
    led->SetOn(m_link.socket().state() == QAbstractSocket::ConnectedState);
    stbPanels[3]->setText(led->IsOn() ? QStringLiteral(" On ") : QStringLiteral(" Off "));
    btncon->setEnabled(!led->IsOn());
}

void TFremote::showEvent(QShowEvent* event) {
    // Runs on every show, so edits left from an earlier showing are replaced by the stored address
    // and port.
    edport->setText(QString::number(m_settings.readPort()));
    ipInput->SetAddress(m_settings.readAddress());
    RefreshState();
    QDialog::showEvent(event);
}

bool TFremote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edport && event->type() == QEvent::KeyPress) {
        // Only the digits 0-9 and backspace are taken as typed characters; navigation and
        // editing keys without a printable character pass unchanged.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Returning true drops the key; backspace gives "\b", which is not printable, so it
        // passes.
        if (!text.isEmpty() && text.at(0).isPrint() && !isAsciiDigit(text.at(0))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFremote::btnconClick() {
    // The checks run in order: not a number, then port 23, then outside 1..65535; "70000" and "0"
    // both get the range message.
    QString portText = edport->text().trimmed();
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (portText.isEmpty() || !ok) {
        showMessage(kMustBeNumber);
        return;
    }
    if (port == kRefusedPort) {
        showMessage(kNot23);
        return;
    }
    if (port < 1 || port > kHighestPort) {
        // A socket port is 16 bits: a larger number would silently reach another port.
        showMessage(kPortRange);
        return;
    }

    QTcpSocket& socket = m_link.socket();
    // The current link is torn down (socket aborted, polling and reception stopped, offline)
    // before a new one is opened.
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.abort();
    m_link.SuspendPolling();
    m_link.DisableReception();
    m_link.GoOffline();

    QString address;
    // A blank address field means the stored address and the stored port are both used, replacing
    // the port typed.
    if (ipInput->isBlank()) {
        // Nothing to read in the address field: use what is stored.
        address = m_settings.readAddress();
        portText = QString::number(m_settings.readPort());
    } else {
        address = ipInput->GetAddress();
    }
    m_link.AddLog(QStringLiteral("connect port is ") + portText);
    if (portText.isEmpty()) portText = QStringLiteral("5000");
    const int finalPort = portText.toInt(&ok);
    // Checked again because the stored port, not only the one typed, may be what is used.
    if (!ok || finalPort < 1 || finalPort > kHighestPort) {
        showMessage(kPortRange);
        return;
    }
    openSocket(address, static_cast<quint16>(finalPort));
}

void TFremote::openSocket(const QString& host, quint16 port) {
    // Remembered so that config1Click can reconnect to the same place.
    m_lastHost = host;
    m_lastPort = port;
    stbPanels[4]->clear();
    stbPanels[4]->setToolTip(QString());
    m_link.OpenLink(host, port);
}

// Fills both fields and goes through the same checks as a click on Connect.
void TFremote::connectTo(const QString& host, quint16 port) {
    ipInput->SetAddress(host);
    edport->setText(QString::number(port));
    btnconClick();
}

void TFremote::OnConnected() {
    // The dialog stores the address and port and closes only when the socket is really connected;
    // the LED and button are refreshed either way.
    if (m_link.socket().state() == QAbstractSocket::ConnectedState) {
        storeConnection();
        close();
    }
    RefreshState();
}

bool TFremote::storeConnection() {
    // Each step needs the one before; the first that fails ends the storing.
    if (ipInput->isBlank()) return false;
    QString error;
    // The address is written before the port, so a failed port write leaves the new address stored
    // with the earlier port; each failure is noted in the link's log.
    if (!m_settings.writeAddress(ipInput->GetAddress(), &error)) {
        m_link.AddLog(QStringLiteral("config.ini not saved: ") + error);
        return false;
    }
    bool ok = false;
    const int port = edport->text().trimmed().toInt(&ok);
    if (!ok) return false;
    if (!m_settings.writePort(port, &error)) {
        m_link.AddLog(QStringLiteral("config.ini not saved: ") + error);
        return false;
    }
    return true;
}

void TFremote::OnSocketError(const QString& errorText) {
    // The port field is emptied, and the error text also goes into the tooltip so it can be read
    // in full when the panel cuts it off.
    edport->clear();
    stbPanels[4]->setText(errorText);
    stbPanels[4]->setToolTip(errorText);
    RefreshState();
}

void TFremote::config1Click() {
    m_link.LowerOverviewWindow();
    // The silent reconnect needs both a link that has connected before and a dialog that has
    // already been shown once.
    if (m_link.hasConnected() && m_connectDialogShown) {
        // Reconnect with the address and port in use; the dialog stays hidden.
        QTcpSocket& socket = m_link.socket();
        if (socket.state() != QAbstractSocket::UnconnectedState) socket.abort();
        m_link.SuspendPolling();
        m_link.DisableReception();
        m_link.GoOffline();
        openSocket(m_lastHost, m_lastPort);
        return;
    }
    showDialog();
}

void TFremote::showDialog() {
    if (!isVisible()) show();
    // Marks the dialog as shown, which later config1Click calls use to reconnect without showing
    // it.
    m_connectDialogShown = true;
    raise();
    activateWindow();
}
