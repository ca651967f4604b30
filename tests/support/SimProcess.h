#pragma once

// SimProcess: runs the unit emulator (zendrio-sim) as a child process for end-to-end tests.
//
//   SimProcess sim;                       // or SimProcess sim({"--silent-after", "3"});
//   QVERIFY2(sim.start(), qPrintable(sim.errorString()));
//   socket.connectToHost(sim.host(), sim.port());
//   ...
//   QTRY_VERIFY(sim.receivedCodes().contains(0x0B));   // frames the emulator got
//
// The binary is taken from the environment variable ZENDRIO_SIM (CTest sets it for every
// test). start() launches it with "--port 0 --log <temp file>" plus the extra arguments,
// and reads the chosen port from the first line of its standard output. The frame log
// (one line per frame in and out, flushed at once) is parsed by receivedFrames().
// The process is stopped (terminate, then kill) when the object is destroyed or stop()
// is called; the emulator saves its --state file, if any, when it is terminated.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

class SimProcess {
public:
    explicit SimProcess(QStringList extraArgs = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the emulator and waits (for its output, at most timeoutMs) for the port line.
    // Returns false with errorString() set when it cannot be started.
    bool start(int timeoutMs = 10000);
    // Terminates the emulator and waits for it to end (kills it if it does not).
    void stop();

    bool isRunning() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return simPort; }
    QString errorString() const { return error; }
    QString logPath() const;
    QProcess& process() { return proc; }

    // Every frame the emulator received (as logged so far), in order.
    std::vector<std::vector<uint8_t>> receivedFrames() const;
    // Every frame the emulator sent, in order.
    std::vector<std::vector<uint8_t>> sentFrames() const;
    // The command codes (offset 5) of the received frames, in order.
    QList<int> receivedCodes() const;
    // The received frames whose command code is one of codes, each as its code and payload
    // (the start, length, address and end left out), in order.
    std::vector<std::vector<uint8_t>> receivedCommands(const QList<int>& codes) const;
    // Whole frame log text.
    QString logText() const;

private:
    std::vector<std::vector<uint8_t>> framesWithTag(const QString& tag) const;

    QStringList args;
    QProcess proc;
    QTemporaryDir dir;
    quint16 simPort = 0;
    QString error;
};
