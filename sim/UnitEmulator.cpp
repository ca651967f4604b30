/*
 * Runs a UnitCore behind a TCP server for one client at a time. Bytes from the client go through
 * receiveBytes() into the FrameAssembler, whose callback onFrame() passes each complete frame to
 * UnitCore::handleFrame(). The replies come back out through send() and writeOut().
 * EmulatorOptions bend that path in four ways: codes to ignore, a frame count after which replies
 * are withheld, a count after which the connection is closed, and a delay on every reply.
 * framesThisConnection and closing are shared by these steps and reset for each new client, while
 * prepare() reads and saveState() writes the state file.
 */
#include "UnitEmulator.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Renders each byte as two upper-case hex digits with one space between bytes, e.g. {0x10, 0x02}
// becomes "10 02"; an empty frame gives an empty string.
QString hexBytes(const std::vector<uint8_t>& bytes) {
    QString text;
    text.reserve(int(bytes.size()) * 3);
    for (uint8_t b : bytes) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(int(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}
} // namespace

// The assembler's callback captures this, so each frame it completes reaches onFrame() of this
// emulator; the demo presets are seeded here, before prepare() may load a state file over them.
UnitEmulator::UnitEmulator(EmulatorOptions options, QObject* parent)
    : QObject(parent), opts(std::move(options)), unit(opts.address),
      assembler([this](const std::vector<uint8_t>& frame) { onFrame(frame); }) {
    assembler.setSkipPollFrames(false); // the unit answers polls
    unit.seedDemoPresets();
}

UnitEmulator::~UnitEmulator() = default;

bool UnitEmulator::prepare() {
    if (!opts.logPath.isEmpty()) {
        logFile.setFileName(opts.logPath);
        // Truncate: each run starts a fresh frame log.
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            error = QStringLiteral("cannot write the frame log %1: %2")
                        .arg(opts.logPath, logFile.errorString());
            return false;
        }
    }
    // A missing state file is not an error and the seeded presets stay; one that exists but cannot
    // be opened or is refused by loadState() makes prepare() fail with error set.
    if (!opts.statePath.isEmpty() && QFileInfo::exists(opts.statePath)) {
        QFile f(opts.statePath);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read the state file %1: %2")
                        .arg(opts.statePath, f.errorString());
            return false;
        }
        QString why;
        if (!unit.loadState(f.readAll(), &why)) {
            error = QStringLiteral("state file %1 refused: %2").arg(opts.statePath, why);
            return false;
        }
        logLine(QStringLiteral("NOTE"), QStringLiteral("state loaded from ") + opts.statePath);
    }
    return true;
}

bool UnitEmulator::listen(const QHostAddress& host, quint16 port) {
    // The server is created on the first call only, so a later listen() after a failure reuses it
    // and does not connect newConnection twice.
    if (server == nullptr) {
        server = new QTcpServer(this);
        connect(server, &QTcpServer::newConnection, this, &UnitEmulator::onNewConnection);
    }
    if (!server->listen(host, port)) {
        error = QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(host.toString())
                    .arg(port)
                    .arg(server->errorString());
        return false;
    }
    return true;
}

quint16 UnitEmulator::serverPort() const { return server ? server->serverPort() : 0; }

// No state path means nothing to save, which counts as success. QSaveFile writes to a temporary
// file and replaces the state file only on commit(), so a short write or failed commit leaves the
// previous file in place.
bool UnitEmulator::saveState() {
    if (opts.statePath.isEmpty())
        return true;
    QSaveFile f(opts.statePath);
    if (!f.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write the state file %1: %2")
                    .arg(opts.statePath, f.errorString());
        return false;
    }
    const QByteArray data = unit.saveState();
    if (f.write(data) != data.size() || !f.commit()) {
        error = QStringLiteral("cannot write the state file %1: %2")
                    .arg(opts.statePath, f.errorString());
        return false;
    }
    emit stateSaved();
    return true;
}

void UnitEmulator::onNewConnection() {
    // Drains every pending connection; each replaces the one before, so of several queued only the
    // last stays. The old socket is disconnected from this object before abort(), so its
    // disconnected signal no longer reaches the lambda below.
    while (QTcpSocket* next = server->nextPendingConnection()) {
        if (client) {
            logLine(QStringLiteral("NOTE"),
                    QStringLiteral("new connection replaces the current one"));
            client->disconnect(this);
            client->abort();
            client->deleteLater();
        }
        client = next;
        next->setParent(this);
        // A fresh assembler, a frame count of zero and closing cleared make silent-after and
        // close-after count per connection.
        assembler.reset();
        framesThisConnection = 0;
        closing = false;
        logLine(QStringLiteral("NOTE"),
                QStringLiteral("client connected from %1:%2")
                    .arg(next->peerAddress().toString())
                    .arg(next->peerPort()));
        connect(next, &QTcpSocket::readyRead, this, &UnitEmulator::onReadyRead);
        connect(next, &QTcpSocket::disconnected, this, [this, next]() {
            logLine(QStringLiteral("NOTE"), QStringLiteral("client disconnected"));
            // A socket that was already replaced is not the current client, so client is left
            // alone then.
            if (client == next)
                client.clear();
            next->deleteLater();
            emit clientDisconnected();
        });
        emit clientConnected();
    }
}

void UnitEmulator::onReadyRead() {
    if (!client)
        return;
    const QByteArray data = client->readAll();
    // The bytes are taken off the socket in every case and just thrown away once closing is set.
    if (closing)
        return; // after the close fault, nothing more is read
    receiveBytes(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size()));
}

void UnitEmulator::receiveBytes(const uint8_t* data, std::size_t count) {
    if (data == nullptr)
        return;
    // Bytes the assembler neither keeps nor completes a frame with are outside any frame.
    std::size_t dropped = 0;
    // A byte counts as dropped when AssembleByte() neither completed a frame (onFrame() raises
    // framesThisConnection) nor changed the size of the assembler's pending buffer.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t before = assembler.pending().size();
        const int framesBefore = framesThisConnection;
        assembler.AssembleByte(data[i]);
        if (framesThisConnection == framesBefore && assembler.pending().size() == before)
            ++dropped;
        // onFrame() sets closing when close-after is reached; the rest of this chunk is not
        // assembled.
        if (closing)
            break;
    }
    if (dropped > 0)
        logLine(QStringLiteral("NOTE"),
                QStringLiteral("%1 bytes outside any frame dropped").arg(dropped));
}

void UnitEmulator::onFrame(const std::vector<uint8_t>& frame) {
    ++framesThisConnection;
    logFrame(QStringLiteral("IN"), frame);
    // Offset 5 holds the code; a frame too short to have one gives -1, which is also what
    // frameHandled reports.
    const int code = frame.size() > 5 ? frame[5] : -1;

    // An ignored code never reaches UnitCore, so the unit's state does not change and nothing is
    // sent, yet the frame still counts toward silent-after and close-after.
    if (opts.ignoreCodes.contains(code)) {
        logLine(QStringLiteral("NOTE"), QStringLiteral("code %1 ignored on request").arg(code));
    } else {
        const UnitCore::Result result = unit.handleFrame(frame);
        for (const QString& note : result.notes)
            logLine(QStringLiteral("NOTE"), note);
        // With silentAfter = 2 the first two frames of a connection are answered and from the
        // third on replies are only noted; silentAfter = 0 answers nothing. handleFrame() still
        // runs, so state changes and stores still happen.
        const bool silent = opts.silentAfter >= 0 && framesThisConnection > opts.silentAfter;
        if (silent && !result.replies.empty())
            logLine(QStringLiteral("NOTE"), QStringLiteral("silent: reply not sent"));
        else
            for (const auto& r : result.replies)
                send(r);
        // A completed store writes the state file at once; a failed save is only logged.
        if (result.storeCompleted && !saveState())
            logLine(QStringLiteral("NOTE"), error);
    }
    emit frameHandled(code);

    // With closeAfter = 3 the close starts after the third frame; closeAfter = 0 closes after the
    // first, since the count is already 1 here.
    if (opts.closeAfter >= 0 && framesThisConnection >= opts.closeAfter && client && !closing) {
        closing = true;
        logLine(QStringLiteral("NOTE"), QStringLiteral("closing the connection on request"));
        // A QPointer, so the timer does nothing if the socket is deleted before it fires.
        QPointer<QTcpSocket> doomed = client;
        // Let queued replies go out first.
        QTimer::singleShot(opts.replyDelayMs, this, [doomed]() {
            if (doomed)
                doomed->disconnectFromHost();
        });
    }
}

void UnitEmulator::send(const std::vector<uint8_t>& frame) {
    // With no delay the frame is written at once; otherwise a copy is written from a timer.
    if (opts.replyDelayMs <= 0) {
        writeOut(frame);
        return;
    }
    // Records which client was current when the reply was made; if that client is gone or replaced
    // when the timer fires, the reply is dropped instead of reaching the new one. Without a client
    // (sink use), toClient is false and the frame always goes to writeOut().
    QPointer<QTcpSocket> target = client;
    const bool toClient = !target.isNull();
    QTimer::singleShot(opts.replyDelayMs, this, [this, frame, target, toClient]() {
        if (toClient && (!target || target != client))
            return; // that client is gone
        writeOut(frame);
    });
}

void UnitEmulator::writeOut(const std::vector<uint8_t>& frame) {
    // The frame is logged, then written to the socket if a client is connected, else to the output
    // sink if one is set; replySent is emitted in every case.
    logFrame(QStringLiteral("OUT"), frame);
    if (client)
        client->write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
    else if (outputSink)
        outputSink(frame);
    emit replySent(frame.size() > 5 ? frame[5] : -1);
}

void UnitEmulator::logLine(const QString& tag, const QString& text) {
    // Nothing is logged without a log path. Each line gets a millisecond timestamp and is flushed
    // at once, so the log can be read while the emulator runs.
    if (!logFile.isOpen())
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                         QLatin1Char(' ') + tag + QLatin1Char(' ') + text + QLatin1Char('\n');
    logFile.write(line.toLatin1());
    logFile.flush();
}

void UnitEmulator::logFrame(const QString& tag, const std::vector<uint8_t>& frame) {
    logLine(tag, hexBytes(frame));
}
