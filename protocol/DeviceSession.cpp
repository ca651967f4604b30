#include "DeviceSession.h"

#include "Clock.h"

#include <QMutexLocker>

#include <algorithm>

DeviceSession::DeviceSession(QObject* parent)
    : QObject(parent), msock(this), TimerPolling(this),
      assembler([this](const std::vector<uint8_t>& frame) { deliver(frame); }) {
    TimerPolling.setInterval(PollIntervalMs);
    connect(&TimerPolling, &QTimer::timeout, this, &DeviceSession::TimerPollingTimer);
    connect(&msock, &QTcpSocket::connected, this, &DeviceSession::msockConnect);
    connect(&msock, &QTcpSocket::readyRead, this, &DeviceSession::msockRead);
    connect(&msock, &QTcpSocket::disconnected, this, &DeviceSession::msockDisconnect);
    connect(&msock, &QTcpSocket::errorOccurred, this, &DeviceSession::msockError);
}

DeviceSession::~DeviceSession() {
    TimerPolling.stop();
    // No signal may reach the windows while they are being torn down.
    msock.disconnect(this);
    msock.abort();
}

// --- gates -----------------------------------------------------------------------------

void DeviceSession::EnableReception() {
    QMutexLocker lock(&sendLock);
    rxEnabled = true;
}

void DeviceSession::DisableReception() {
    QMutexLocker lock(&sendLock);
    rxEnabled = false;
    WaitMs(50);
}

void DeviceSession::SuspendPolling() {
    pollActive = false;
    pollSuspended = true;
    WaitMs(50);
}

void DeviceSession::ResumePolling() {
    pollSuspended = false;
    pollActive = true;
}

void DeviceSession::ArmPollingTimer() {
    pollSuspended = false;
    pollActive = false;
    timerEnabled = true;
    if (!manualTicks && !TimerPolling.isActive()) TimerPolling.start();
}

void DeviceSession::WaitMs(int ms) {
    Clock::instance().waitMs(ms);
}

void DeviceSession::setManualTicks(bool manual) {
    manualTicks = manual;
    if (manual)
        TimerPolling.stop();
    else if (timerEnabled)
        TimerPolling.start();
}

// --- sending ---------------------------------------------------------------------------

DeviceSession::TxResult DeviceSession::transmit(const std::vector<uint8_t>& frame, bool locked) {
    if (!isConnected() || frame.empty()) return TxResult::Skipped;
    txBuffer.fill(0);
    const size_t n = std::min(frame.size(), txBuffer.size());
    std::copy_n(frame.begin(), n, txBuffer.begin());
    txLength = static_cast<int>(frame.size());

    const QByteArray bytes(reinterpret_cast<const char*>(frame.data()),
                           static_cast<qsizetype>(frame.size()));
    qint64 written = 0;
    if (locked) {
        QMutexLocker lock(&sendLock);
        written = msock.write(bytes);
    } else {
        written = msock.write(bytes);
    }
    if (written < 0) return TxResult::Failed;
    // Push the bytes out now: the pauses that follow block the event loop, and the unit
    // must see each frame before the pause, not all of them after it.
    msock.flush();
    return TxResult::Sent;
}

void DeviceSession::SendCommand(const LCmd& cmd) {
    if (transmit(cmd.ToFrame(), false) == TxResult::Failed) txBuffer.fill(0);
}

void DeviceSession::SendCommandLocked(const LCmd& cmd, int pauseMs) {
    switch (transmit(cmd.ToFrame(), true)) {
    case TxResult::Skipped:
        return;
    case TxResult::Failed:
        txBuffer.fill(0);
        ResumePolling();
        break;
    case TxResult::Sent:
        break;
    }
    Clock::instance().sleepMs(pauseMs);
}

int DeviceSession::pacedPause(int pauseMs) const {
    if (presetTransferActive || storingPreset || fullPauseOs) return pauseMs;
    return pauseMs / 2;
}

void DeviceSession::SendCommandPaced(const LCmd& cmd, bool useSleep, int pauseMs) {
    if (transmit(cmd.ToFrame(), false) != TxResult::Sent) return;
    const int p = pacedPause(pauseMs);
    if (useSleep)
        Clock::instance().sleepMs(p);
    else
        WaitMs(p);
}

void DeviceSession::sendBare(uint8_t unit, uint8_t code) {
    LCmd cmd;
    cmd.deviceId = unit;
    cmd.code = code;
    SendCommand(cmd);
}

// --- polling and going off line --------------------------------------------------------

void DeviceSession::TimerPollingTimer() {
    if (pollSuspended) return;
    --rxWatchdog;
    if (isConnected()) {
        if (pollActive) sendBare(static_cast<uint8_t>(currentUnit), CodePoll);
        if (rxWatchdog == 0 && pollActive) {
            rxWatchdog = WatchdogTicks;
            GoOffline();
            emit logLine(QStringLiteral("gooff now.."));
        }
    } else {
        rxWatchdog = WatchdogDisarmed;
        GoOffline();
    }
}

void DeviceSession::GoOffline() {
    emit configEnabledChanged(true);
    if (currentUnit > 0) {
        LCmd release;
        release.deviceId = ReleaseAddress;
        release.code = CodeRelease;
        SendCommandPaced(release, false, 200);
        currentUnit = -1;
    }
    presetTransferActive = false;
    isOnline = false;
    emit onlineStateRequested(0);
    if (isConnected()) msock.close();
    emit configEnabledChanged(true);
}

// --- socket events ---------------------------------------------------------------------

void DeviceSession::msockConnect() {
    // Bytes of a frame cut off with an earlier connection belong to no frame of this one;
    // kept, they would swallow the start of the first reply and stall the connect sequence.
    assembler.reset();
    rxWatchdog = WatchdogDisarmed;
    emit configEnabledChanged(false);
    DisableReception();
    EnableReception();
    SuspendPolling();
    ArmPollingTimer();
    emit connectedStep();
    currentUnit = 1;
    hasConnected = true;
    sendBare(1, CodeConnect);
    emit newEnabledChanged(false);
}

void DeviceSession::msockRead() {
    // Read in chunks until the socket has nothing left; a frame handler that closes the
    // socket ends the loop.
    while (msock.bytesAvailable() > 0) {
        const QByteArray chunk = msock.read(ReadChunk);
        if (chunk.isEmpty()) break;
        if (!rxEnabled) continue; // bytes arriving while reception is off are lost
        for (const char c : chunk)
            assembler.AssembleByte(static_cast<uint8_t>(c));
    }
}

void DeviceSession::msockDisconnect() {
    emit socketDisconnected(!pollSuspended);
}

void DeviceSession::msockError(QAbstractSocket::SocketError) {
    // Errors are not raised to the operator; the next poll tick finds the socket closed.
    emit socketError(msock.errorString());
}

void DeviceSession::setFrameHandler(std::function<void(const std::vector<uint8_t>&)> handler) {
    frameHandler = std::move(handler);
}

void DeviceSession::deliver(const std::vector<uint8_t>& frame) {
    if (frameHandler) frameHandler(frame);
}
