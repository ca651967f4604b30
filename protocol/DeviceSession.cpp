#include "DeviceSession.h"

#include "Clock.h"

#include <QMutexLocker>

#include <algorithm>
#include <memory>

DeviceSession::DeviceSession(QObject* parent)
    : QObject(parent), msock(this), TimerPolling(this),
      assembler([this](const std::vector<uint8_t>& frame) { deliver(frame); }) {
    TimerPolling.setInterval(PollIntervalMs);
    connectWatch.setInterval(ConnectWatchMs);
    connect(&connectWatch, &QTimer::timeout, this, &DeviceSession::checkConnectStall);
    connect(&TimerPolling, &QTimer::timeout, this, &DeviceSession::TimerPollingTimer);
    connect(&msock, &QTcpSocket::connected, this, &DeviceSession::msockConnect);
    connect(&msock, &QTcpSocket::readyRead, this, &DeviceSession::msockRead);
    connect(&msock, &QTcpSocket::disconnected, this, &DeviceSession::msockDisconnect);
    connect(&msock, &QTcpSocket::errorOccurred, this, &DeviceSession::msockError);
    connect(&sendQueue, &SendQueue::idle, this, &DeviceSession::queueWentIdle);
}

DeviceSession::~DeviceSession() {
    TimerPolling.stop();
    connectWatch.stop();
    // No signal may reach the windows while they are being torn down.
    msock.disconnect(this);
    msock.abort();
}

// --- gates -----------------------------------------------------------------------------
//
// Every gate, frame and pause goes through the send queue, in the order of the calls: each
// takes effect when its turn comes, and a pause holds back what follows it with a timer
// instead of holding up the caller.

void DeviceSession::EnableReception() {
    if (sendQueue.collectingUrgent()) {
        sendQueue.add([this, found = urgentGates] {
            QMutexLocker lock(&sendLock);
            rxEnabled = found->rxEnabled;
            return 0;
        });
        return;
    }
    sendQueue.add([this] {
        QMutexLocker lock(&sendLock);
        rxEnabled = true;
        return 0;
    });
}

void DeviceSession::DisableReception() {
    sendQueue.add([this] {
        QMutexLocker lock(&sendLock);
        rxEnabled = false;
        return GatePauseMs;
    });
}

void DeviceSession::SuspendPolling() {
    sendQueue.add([this] {
        pollActive = false;
        pollSuspended = true;
        return GatePauseMs;
    });
}

void DeviceSession::ResumePolling() {
    if (sendQueue.collectingUrgent()) {
        sendQueue.add([this, found = urgentGates] {
            pollSuspended = found->pollSuspended;
            pollActive = found->pollActive;
            return 0;
        });
        return;
    }
    sendQueue.add([this] {
        pollSuspended = false;
        pollActive = true;
        return 0;
    });
}

void DeviceSession::ArmPollingTimer() {
    // The poll's marks change in their turn, after the gates asked for before.
    sendQueue.add([this] {
        pollSuspended = false;
        pollActive = false;
        return 0;
    });
    timerEnabled = true;
    if (!manualTicks && !TimerPolling.isActive()) TimerPolling.start();
}

void DeviceSession::WaitMs(int ms) {
    sendQueue.add([ms] { return ms; });
}

void DeviceSession::beginChange() {
    sendQueue.beginChange();
}

void DeviceSession::beginUrgentChange() {
    sendQueue.beginChange(true);
    // An urgent change may come between the gates of a transfer: it notes the gates as its
    // turn finds them and puts them back so after its frames.
    urgentGates = std::make_shared<Gates>();
    sendQueue.add([this, found = urgentGates] {
        *found = Gates{pollSuspended, pollActive, rxEnabled};
        return 0;
    });
}

void DeviceSession::endChange() {
    sendQueue.endChange();
}

bool DeviceSession::takeHandedOver() {
    const bool allHandedOver = !frameLost;
    frameLost = false;
    return allHandedOver;
}

void DeviceSession::whenQueueIdle(QObject* context, std::function<void()> next) {
    if (!sendQueue.busy()) {
        next();
        return;
    }
    idleWaiters.emplace_back(context, std::move(next));
}

void DeviceSession::queueWentIdle() {
    // A waiter may queue steps again or wait once more: it joins the next round.
    auto waiters = std::move(idleWaiters);
    idleWaiters.clear();
    for (auto& [context, next] : waiters)
        if (context) next();
}

void DeviceSession::dropQueuedSteps() {
    for (const std::weak_ptr<int>& w : framesWaiting)
        if (const auto o = w.lock(); o && *o < 0) frameLost = true;
    framesWaiting.clear();
    sendQueue.clear();
}

void DeviceSession::setManualTicks(bool manual) {
    manualTicks = manual;
    if (manual) {
        TimerPolling.stop();
        connectWatch.stop();
    } else {
        if (timerEnabled) TimerPolling.start();
        if (sequenceRunning) connectWatch.start();
    }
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
    // Push the bytes out now: the pause that follows is measured from here, and the unit
    // must see each frame before the pause, not all of them after it.
    msock.flush();
    // A socket that failed while handing the bytes on has closed itself: the frame is lost.
    if (!isConnected()) return TxResult::Failed;
    return TxResult::Sent;
}

// Queues a frame with the pause that follows it. A frame whose turn is now is sent before
// this returns and the answer is what the socket did with it; a frame that waits behind
// others is taken as handed over when the link is up and the frame can be built, and
// takeHandedOver() tells later whether it was.
bool DeviceSession::queueFrame(const LCmd& cmd, SendPath path, int pauseMs) {
    std::vector<uint8_t> frame = cmd.ToFrame();
    const bool buildable = !frame.empty();
    auto outcome = std::make_shared<int>(-1); // -1 not run yet, 0 not handed over, 1 sent
    if (framesWaiting.size() >= 64) // forget the frames that have run or were replaced
        framesWaiting.erase(std::remove_if(framesWaiting.begin(), framesWaiting.end(),
                                           [](const std::weak_ptr<int>& w) {
                                               const auto o = w.lock();
                                               return !o || *o >= 0;
                                           }),
                            framesWaiting.end());
    framesWaiting.push_back(outcome);
    sendQueue.add(
        [this, frame = std::move(frame), path, pauseMs, outcome] {
            const TxResult r = transmit(frame, path == SendPath::Locked);
            *outcome = r == TxResult::Sent ? 1 : 0;
            if (r != TxResult::Sent) frameLost = true;
            if (r == TxResult::Failed) txBuffer.fill(0);
            switch (path) {
            case SendPath::Plain:
                return 0;
            case SendPath::Locked:
                if (r == TxResult::Skipped) return 0;
                if (r == TxResult::Failed) {
                    pollSuspended = false;
                    pollActive = true;
                }
                return pauseMs;
            case SendPath::Paced:
                return r == TxResult::Sent ? pauseMs : 0;
            }
            return 0;
        },
        true, cmd.ParameterKey());
    if (*outcome >= 0) return *outcome == 1;
    return buildable && isConnected();
}

bool DeviceSession::SendCommand(const LCmd& cmd) {
    return queueFrame(cmd, SendPath::Plain, 0);
}

bool DeviceSession::SendCommandLocked(const LCmd& cmd, int pauseMs) {
    return queueFrame(cmd, SendPath::Locked, pauseMs);
}

int DeviceSession::pacedPause(int pauseMs) const {
    if (presetTransferActive || storingPreset || fullPauseOs) return pauseMs;
    return pauseMs / 2;
}

bool DeviceSession::SendCommandPaced(const LCmd& cmd, bool useSleep, int pauseMs) {
    // Both kinds of paced pause are the same wait now: neither holds up the window.
    Q_UNUSED(useSleep)
    return queueFrame(cmd, SendPath::Paced, pacedPause(pauseMs));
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
            reportOffline(QStringLiteral("The unit at %1 stopped answering: no answer to %2 polls")
                              .arg(linkAddress())
                              .arg(WatchdogTicks));
            GoOffline();
            emit logLine(QStringLiteral("gooff now.."));
        }
    } else {
        rxWatchdog = WatchdogDisarmed;
        GoOffline();
    }
}

void DeviceSession::GoOffline() {
    stopConnectWatch();
    // What waits to be sent would reach a unit that is being let go: it is dropped, and the
    // release below goes out at once.
    dropQueuedSteps();
    emit configEnabledChanged(true);
    if (currentUnit > 0) {
        LCmd release;
        release.deviceId = ReleaseAddress;
        release.code = CodeRelease;
        SendCommandPaced(release, false, 200);
        currentUnit = -1;
    }
    // The link closes once the release's pause is over (at once without a release); what
    // the windows ask for while going off line comes after it and so reaches no unit.
    sendQueue.add([this] {
        if (isConnected()) msock.close();
        return 0;
    });
    presetTransferActive = false;
    isOnline = false;
    emit onlineStateRequested(0);
    emit configEnabledChanged(true);
}

// --- socket events ---------------------------------------------------------------------

void DeviceSession::msockConnect() {
    // Bytes of a frame cut off with an earlier connection belong to no frame of this one;
    // kept, they would swallow the start of the first reply and stall the connect sequence.
    assembler.reset();
    // Nothing queued for an earlier link belongs to this one.
    dropQueuedSteps();
    frameLost = false;
    rxWatchdog = WatchdogDisarmed;
    emit configEnabledChanged(false);
    DisableReception();
    EnableReception();
    SuspendPolling();
    ArmPollingTimer();
    emit connectedStep();
    currentUnit = 1;
    hasConnected = true;
    linkEstablished = true;
    if (!msock.peerName().isEmpty()) {
        linkHost = msock.peerName();
        linkPort = msock.peerPort();
    }
    startConnectSequence(1);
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
    // A sequence cut off by the link's end is not a stall: the reason is the closing.
    stopConnectWatch();
    linkEstablished = false;
    emit socketDisconnected(!pollSuspended);
}

void DeviceSession::msockError(QAbstractSocket::SocketError error) {
    // No box is raised; the next poll tick finds the socket closed. The reason is shown.
    if (error == QAbstractSocket::RemoteHostClosedError)
        reportOffline(QStringLiteral("The unit at %1 closed the connection").arg(linkAddress()));
    else if (linkEstablished)
        reportOffline(QStringLiteral("The link to the unit at %1 failed: %2")
                          .arg(linkAddress(), msock.errorString()));
    else
        reportOffline(
            QStringLiteral("Could not connect to %1: %2").arg(linkAddress(), msock.errorString()));
    emit socketError(msock.errorString());
}

// --- opening the link and the connect sequence -----------------------------------------

void DeviceSession::openLink(const QString& host, quint16 port) {
    dropQueuedSteps(); // a close still waiting for an earlier link's release must not hit this one
    linkHost = host;
    linkPort = port;
    linkEstablished = false;
    emit connectProgress(0, ConnectSteps, QStringLiteral("Connecting to ") + linkAddress());
    msock.connectToHost(host, port);
}

QString DeviceSession::linkAddress() const {
    return linkHost + QLatin1Char(':') + QString::number(linkPort);
}

QString DeviceSession::connectStepName(int step) {
    static const char* const names[] = {"connect", "preset list", "preset list page 0",
                                        "preset list page 1", "current preset"};
    constexpr int named = int(sizeof(names) / sizeof(names[0]));
    if (step < 0) step = 0;
    if (step < named) return QString::fromLatin1(names[step]);
    return QStringLiteral("preset block ") + QString::number(std::min(step - named, 9));
}

QString DeviceSession::connectingText(int step) const {
    return QStringLiteral("Connecting to %1: step %2 of %3, %4")
        .arg(linkAddress())
        .arg(step + 1)
        .arg(ConnectSteps)
        .arg(connectStepName(step));
}

void DeviceSession::startConnectSequence(uint8_t unit) {
    emit connectSequenceStarted();
    sequenceRunning = true;
    connectStepSent(0);
    if (!manualTicks) connectWatch.start();
    sendBare(unit, CodeConnect);
}

void DeviceSession::connectStepSent(int step) {
    if (!sequenceRunning) return;
    sequenceStep = std::clamp(step, 0, ConnectSteps - 1);
    lastAnswerMs = Clock::instance().tickMs();
    emit connectProgress(sequenceStep, ConnectSteps, connectingText(sequenceStep));
}

void DeviceSession::connectSequenceFinished() {
    stopConnectWatch();
}

void DeviceSession::stopConnectWatch() {
    sequenceRunning = false;
    connectWatch.stop();
}

void DeviceSession::checkConnectStall() {
    if (!sequenceRunning) return;
    if (Clock::instance().tickMs() - lastAnswerMs < ConnectStallMs) return;
    stopConnectWatch();
    reportOffline(QStringLiteral("The unit at %1 accepted the connection but stopped answering "
                                 "during the connection (step: %2)")
                      .arg(linkAddress(), connectStepName(sequenceStep)));
    GoOffline();
}

void DeviceSession::reportOffline(const QString& reason) {
    emit offlineReason(reason);
}

void DeviceSession::setFrameHandler(std::function<void(const std::vector<uint8_t>&)> handler) {
    frameHandler = std::move(handler);
}

void DeviceSession::deliver(const std::vector<uint8_t>& frame) {
    if (frameHandler) frameHandler(frame);
}
