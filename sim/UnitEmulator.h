#pragma once

#include "FrameAssembler.h"
#include "UnitCore.h"

#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

// What the emulator is told on its command line.
struct EmulatorOptions {
    uint8_t address = 1;     // the unit's address on the link
    int silentAfter = -1;    // stop answering after this many frames of a connection
    int closeAfter = -1;     // close the connection after this many frames
    QSet<int> ignoreCodes;   // frames with these codes are logged and dropped
    int replyDelayMs = 0;    // every reply goes out this much later
    QString statePath;       // loaded at start, saved on each store and on exit
    QString logPath;         // one line per frame in and out
};

// A stand-in QZ418i on a TCP port: one client at a time (a new connection replaces the
// old one), the unit's state kept across connections. The frame handling can be driven
// without sockets through receiveBytes() with an output sink.
class UnitEmulator : public QObject {
    Q_OBJECT

public:
    using Sink = std::function<void(const std::vector<uint8_t>&)>;

    explicit UnitEmulator(EmulatorOptions options = {}, QObject* parent = nullptr);
    ~UnitEmulator() override;

    // Opens the frame log (if asked for) and loads the state file when it exists; a state
    // file that cannot be read or is malformed is an error (nothing is overwritten).
    bool prepare();
    bool listen(const QHostAddress& host, quint16 port);
    quint16 serverPort() const;
    QString errorString() const { return error; }

    // Saves the state file (when one was given). Returns false with errorString().
    bool saveState();

    // Bytes received from the PC; replies go to the connected client or to the sink.
    void receiveBytes(const uint8_t* data, std::size_t count);
    void setOutputSink(Sink sink) { outputSink = std::move(sink); }

    UnitCore& core() { return unit; }
    const UnitCore& core() const { return unit; }
    bool hasClient() const { return !client.isNull(); }

signals:
    void clientConnected();
    void clientDisconnected();
    // After each received frame has been handled (code at offset 5).
    void frameHandled(int code);
    // Each frame handed to the link (code at offset 5).
    void replySent(int code);
    void stateSaved();

private:
    void onNewConnection();
    void onReadyRead();
    void onFrame(const std::vector<uint8_t>& frame);
    void send(const std::vector<uint8_t>& frame);
    void writeOut(const std::vector<uint8_t>& frame);
    void logLine(const QString& tag, const QString& text);
    void logFrame(const QString& tag, const std::vector<uint8_t>& frame);

    EmulatorOptions opts;
    UnitCore unit;
    FrameAssembler assembler;
    QTcpServer* server = nullptr;
    QPointer<QTcpSocket> client;
    Sink outputSink;
    QFile logFile;
    QString error;
    int framesThisConnection = 0;
    bool closing = false;
};
