#pragma once

#include "FrameAssembler.h"
#include "Lcmd.h"
#include "SendQueue.h"
#include "UnitLink.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The one TCP link to a unit and everything that keeps it usable: the client socket, the
// assembly of received bytes into frames, the three send paths with their pauses, the gates
// that switch reception and polling around each exchange, the once-a-second poll with its
// liveness watchdog, and going off line. Frames, gates and pauses go through one send queue
// (SendQueue) in the order they are asked for; the pauses are timers on the program's clock,
// so no call waits for the unit. Windows are told what to show through signals,
// which are connected directly and so run before the emitting call returns.
class DeviceSession : public QObject, public UnitLink {
    Q_OBJECT
  public:
    static constexpr int WatchdogDisarmed = 999999999;
    static constexpr int WatchdogTicks = 14;
    static constexpr int PollIntervalMs = 1000;
    static constexpr int ReadChunk = 8192;
    static constexpr uint8_t CodeRelease = 0x19;
    static constexpr uint8_t CodePoll = 0x06;
    static constexpr uint8_t CodeConnect = 0x05;
    static constexpr uint8_t ReleaseAddress = 0xFF;
    // The connect sequence asks fifteen questions: 0x05, 0x12, two preset-list pages, the
    // current preset and ten state blocks. With no answer for this long it is given up.
    static constexpr int ConnectSteps = 15;
    static constexpr int ConnectStallMs = 3000;
    static constexpr int ConnectWatchMs = 100;
    // The unit needs this long after reception or polling is switched off.
    static constexpr int GatePauseMs = 50;

    explicit DeviceSession(QObject* parent = nullptr);
    ~DeviceSession() override;

    // Gates.
    void EnableReception() override;
    void DisableReception() override;
    void SuspendPolling() override;
    void ResumePolling() override;
    void ArmPollingTimer();
    void WaitMs(int ms) override;
    void beginChange() override;
    void beginUrgentChange() override;
    void endChange() override;
    bool queueIdle() const override { return !sendQueue.busy(); }
    void whenQueueIdle(QObject* context, std::function<void()> next) override;
    bool takeHandedOver() override;
    // Steps queued or in a pause: the link is still busy with earlier calls.
    bool sending() const { return sendQueue.busy(); }

    // Send paths. Each does nothing when the socket is not connected or the frame is empty,
    // and returns whether the frame was handed to the socket.
    bool SendCommand(const LCmd& cmd) override;
    bool SendCommandLocked(const LCmd& cmd, int pauseMs) override;
    bool SendCommandPaced(const LCmd& cmd, bool useSleep, int pauseMs) override;
    bool linkUp() const override { return isConnected(); }

    int unit() const override { return currentUnit; }
    bool transferActive() const override { return presetTransferActive; }
    void setTransferActive(bool active) override { presetTransferActive = active; }
    void setStoringPreset(bool storing) override { storingPreset = storing; }
    void disarmWatchdog() override { rxWatchdog = WatchdogDisarmed; }
    void armWatchdog() override { rxWatchdog = WatchdogTicks; }
    // The pause SendCommandPaced takes after a frame asked to pause pauseMs.
    int pacedPause(int pauseMs) const;

    void GoOffline();
    // Sends a command with no payload to address unit by SendCommand.
    void sendBare(uint8_t unit, uint8_t code);

    // Opens the socket to host:port and remembers the address for the status and reasons.
    void openLink(const QString& host, quint16 port);
    // "host:port" of the unit last connected to or being connected to.
    QString linkAddress() const;

    // The connect sequence: sends 0x05 to unit and watches the answers. Each answer that
    // moves the sequence on restarts a 3 s count (on the clock); when it runs out the
    // session goes off line with the step it stalled at, so a silent unit is no dead end.
    void startConnectSequence(uint8_t unit);
    // The reply handler sent request step (0..14) of the sequence after an answer.
    void connectStepSent(int step);
    // The last block arrived: the sequence is over and the watch stops.
    void connectSequenceFinished();
    bool connectSequenceRunning() const { return sequenceRunning; }
    int connectStep() const { return sequenceStep; }
    // Runs on the watch timer; tests call it after moving their clock.
    void checkConnectStall();
    // What step (0..14) asks for: "connect", "preset list", ..., "preset block 9".
    static QString connectStepName(int step);
    // The status text while the sequence is at step.
    QString connectingText(int step) const;

    // Shows and logs why the link is down (the offlineReason signal).
    void reportOffline(const QString& reason);

    // Adds a line to the main window's log.
    void log(const QString& line) { emit logLine(line); }

    bool isConnected() const { return msock.state() == QAbstractSocket::ConnectedState; }

    // Frames are handed here synchronously from inside the read handler.
    void setFrameHandler(std::function<void(const std::vector<uint8_t>&)> handler);

    // Tests drive the poll by calling TimerPollingTimer(); with manual ticks the real
    // timer is never started, though ArmPollingTimer still marks it enabled.
    void setManualTicks(bool manual);
    bool pollTimerEnabled() const { return timerEnabled; }

    QTcpSocket msock;
    QTimer TimerPolling;
    FrameAssembler assembler;

    bool rxEnabled = false;
    bool pollSuspended = false;
    bool pollActive = false;
    int rxWatchdog = 0;
    int currentUnit = 0;
    int lastUnit = 0;
    bool isOnline = false;
    bool presetTransferActive = false;
    bool storingPreset = false;
    bool fullPauseOs = false; // the full pause belongs to one desktop OS version only
    bool hasConnected = false;
    std::array<uint8_t, 1024> txBuffer{};
    int txLength = 0;
    QRecursiveMutex sendLock;

  public slots:
    void TimerPollingTimer();

  signals:
    // Apply the online (1) or offline (0) look; flags of the session are already set.
    void onlineStateRequested(int state);
    // The "config" menu command is enabled or disabled.
    void configEnabledChanged(bool enabled);
    // A line for the main window's log.
    void logLine(const QString& line);
    // The socket connected: the connection dialog stores its settings and closes.
    void connectedStep();
    // The socket disconnected; closeOverview tells whether polling was running.
    void socketDisconnected(bool closeOverview);
    // The socket reported an error (the connection dialog empties its port field).
    void socketError(const QString& text);
    // The toolbar's New button is enabled or disabled.
    void newEnabledChanged(bool enabled);
    // The link is being opened or the connect sequence moved on: done of steps answered.
    void connectProgress(int done, int steps, const QString& text);
    // Why the link went (or is going) off line, in words for the operator.
    void offlineReason(const QString& reason);
    // A connect sequence begins: the model is about to be filled from the unit on the link.
    void connectSequenceStarted();

  private:
    void msockConnect();
    void msockRead();
    void msockDisconnect();
    void msockError(QAbstractSocket::SocketError error);
    void deliver(const std::vector<uint8_t>& frame);
    // Copies the frame into txBuffer and hands it to the socket; false when nothing was
    // handed over (not connected, empty frame) or the socket refused it.
    enum class TxResult { Skipped, Sent, Failed };
    TxResult transmit(const std::vector<uint8_t>& frame, bool locked);

    void stopConnectWatch();

    enum class SendPath { Plain, Locked, Paced };
    bool queueFrame(const LCmd& cmd, SendPath path, int pauseMs);
    // Forgets the steps not yet run and the pause under way (going off line, a new link). A
    // frame dropped so never went out: takeHandedOver() says so.
    void dropQueuedSteps();

    // Calls the waiters for an idle queue that are still there.
    void queueWentIdle();

    SendQueue sendQueue;
    bool frameLost = false;
    // The outcomes of the frames queued and not yet run (-1); a frame whose change a newer one
    // replaced has none any more.
    std::vector<std::weak_ptr<int>> framesWaiting;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> idleWaiters;
    // The gates an urgent change found when its turn came, which it leaves as they were.
    struct Gates {
        bool pollSuspended = false;
        bool pollActive = false;
        bool rxEnabled = false;
    };
    std::shared_ptr<Gates> urgentGates; // of the urgent change being collected

    std::function<void(const std::vector<uint8_t>&)> frameHandler;
    bool manualTicks = false;
    bool timerEnabled = false;

    QTimer connectWatch;
    bool sequenceRunning = false;
    int sequenceStep = 0;
    qint64 lastAnswerMs = 0;
    QString linkHost;
    quint16 linkPort = 0;
    bool linkEstablished = false; // the socket connected since the link was opened
};
