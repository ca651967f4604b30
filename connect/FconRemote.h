#pragma once

#include "ConnectionSettings.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QStatusBar;
class QTcpSocket;
class TIPInput;
class LMyLed;
class RemoteLink;

// The connection dialog: the operator enters the unit's IPv4 address and port, opens the
// session's socket with them, and sees the PC's own address and whether the link is up.
// The address and port that led to a working connection are kept in "config.ini".
class TFremote : public QDialog {
    Q_OBJECT
  public:
    // Shows a message to the operator; the default is a modal message box.
    using MessageFn = std::function<void(const QString& text)>;

    // Creates the dialog once for the life of the program: writes the local address to
    // status panel 1, builds the address field and the LED, creates "config.ini" if missing.
    TFremote(RemoteLink& link, ConnectionSettings& settings, QWidget* parent = nullptr);
    ~TFremote() override;

    // Lights the LED exactly when msock is connected, words panel 3 " On " or " Off ",
    // enables Connect exactly while the LED is off. Also called when the socket disconnects.
    void RefreshState();
    // Connected step (called by msockConnect): stores address and port, closes the dialog;
    // on a failing step the dialog closes without the remaining ones; always refreshes.
    void OnConnected();
    // Socket error step (called by msockError): empties the port field and shows the
    // socket's error text in the fifth status panel.
    void OnSocketError(const QString& errorText);
    // The main window's "config" command: reconnects with the address and port in use once
    // a connection has succeeded and the dialog has been shown, else shows the dialog.
    void config1Click();
    // Shows the dialog with the stored address and port (and sets the shown mark).
    void showDialog();
    // True once the "config" command has shown the dialog.
    bool connectDialogShown() const { return m_connectDialogShown; }
    // Clears the shown mark (the main window's creation step clears its session marks).
    void clearConnectDialogShown() { m_connectDialogShown = false; }

    // The Connect button's action: checks the port, takes the session off line, opens msock.
    void btnconClick();
    // Connects as Connect does with host (IPv4) and port in the fields, the dialog hidden;
    // the address and port are stored once the link is up.
    void connectTo(const QString& host, quint16 port);

    // Routes operator messages ("must be number!", ...) elsewhere, e.g. to a test recorder.
    void setMessageHandler(MessageFn handler);

    // The address and port last given to msock (used by the "config" reconnection).
    QString lastHost() const { return m_lastHost; }
    quint16 lastPort() const { return m_lastPort; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void showMessage(const QString& text);
    void openSocket(const QString& host, quint16 port);
    bool storeConnection();

    RemoteLink& m_link;
    ConnectionSettings& m_settings;
    MessageFn m_message;
    bool m_connectDialogShown = false;
    QString m_lastHost;
    quint16 m_lastPort = 0;

    QLabel* RxLabel2 = nullptr;          // "Server:"
    QFrame* svrgp = nullptr;             // host of the address field
    TIPInput* ipInput = nullptr;         // the four-field address entry
    QLabel* RxLabel1 = nullptr;          // "Port:"
    QLineEdit* edport = nullptr;         // the port, digits only
    QLabel* RxLabel3 = nullptr;          // "Status:"
    QFrame* stLedP = nullptr;            // host of the LED
    LMyLed* led = nullptr;               // lit while msock is connected
    QPushButton* btncon = nullptr;       // "Connect"
    QPushButton* SpeedButton2 = nullptr; // "Exit"
    QLabel* Label3 = nullptr;            // "Local Area NetWork Scan"
    QStatusBar* stb = nullptr;           // five panels
    std::array<QLabel*, 5> stbPanels{};
};
