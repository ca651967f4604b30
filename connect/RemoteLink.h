#pragma once

#include <QString>
#include <QTcpSocket>

// What the connection dialog needs from the device session that owns the socket.
// The main window implements it; tests hand in a fake. All calls run on the GUI thread.
class RemoteLink {
  public:
    virtual ~RemoteLink() = default;

    // The session's one client socket to the unit (msock); the dialog closes and opens it.
    virtual QTcpSocket& socket() = 0;
    // Stops the poll and waits its 50 ms gate pause (pollActive false, pollSuspended true).
    virtual void SuspendPolling() = 0;
    // Stops feeding received bytes to the frame assembler and waits its 50 ms gate pause.
    virtual void DisableReception() = 0;
    // Releases the unit (0x19 to 0xFF when a unit is current), shows off line, closes msock.
    virtual void GoOffline() = 0;
    // Adds one line to the main window's hidden log.
    virtual void AddLog(const QString& line) = 0;
    // True once a connection to a unit has succeeded in this run of the program.
    virtual bool hasConnected() const = 0;
    // Puts the device overview window behind the other windows when it is showing.
    virtual void LowerOverviewWindow() = 0;
    // Opens the socket to host:port; the session also keeps the address for its status.
    virtual void OpenLink(const QString& host, quint16 port) { socket().connectToHost(host, port); }
};
