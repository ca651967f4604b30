/*
 * Launches the emulator binary named by ZENDRIO_SIM with port 0 and a frame log in a temporary
 * folder, then takes the chosen port from its first stdout line. It stops the emulator with
 * terminate, then kill. Each frame query reparses the whole log file and sorts lines by their
 * direction tag.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <utility>

SimProcess::SimProcess(QStringList extraArgs) : args(std::move(extraArgs)) {
    proc.setProcessChannelMode(QProcess::SeparateChannels);
}

SimProcess::~SimProcess() { stop(); }

QString SimProcess::logPath() const { return dir.filePath(QStringLiteral("frames.log")); }

bool SimProcess::start(int timeoutMs) {
    const QString program = QProcessEnvironment::systemEnvironment().value("ZENDRIO_SIM");
    if (program.isEmpty()) {
        error = QStringLiteral("ZENDRIO_SIM is not set (path of the zendrio-sim binary)");
        return false;
    }
    if (!dir.isValid()) {
        error = QStringLiteral("cannot create a temporary folder: ") + dir.errorString();
        return false;
    }
    // Port 0 leaves the choice to the emulator, whose first output line gives the port; the
    // caller's extra arguments follow.
    QStringList all{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"),
                    logPath()};
    all += args;
    proc.start(program, all);
    if (!proc.waitForStarted(timeoutMs)) {
        error = QStringLiteral("cannot start %1: %2").arg(program, proc.errorString());
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    // Waits for a whole line. When the process ends, the deadline passes or no data arrives, a
    // line that came in meanwhile is still accepted before giving up.
    while (!proc.canReadLine()) {
        if (proc.state() != QProcess::Running || deadline.hasExpired() ||
            !proc.waitForReadyRead(int(deadline.remainingTime()))) {
            if (proc.canReadLine())
                break;
            error = QStringLiteral("no port line from the emulator: ") +
                    QString::fromLocal8Bit(proc.readAllStandardError());
            stop();
            return false;
        }
    }
    bool ok = false;
    const uint value = QString::fromLatin1(proc.readLine()).trimmed().toUInt(&ok);
    // 0 and values above 65535 cannot be a listening port, so they are refused like non-numbers.
    if (!ok || value == 0 || value > 65535) {
        error = QStringLiteral("the emulator's first line is not a port number");
        stop();
        return false;
    }
    simPort = quint16(value);
    return true;
}

void SimProcess::stop() {
    if (proc.state() == QProcess::NotRunning)
        return;
    proc.terminate();
    // Terminate comes first so the emulator can save its state file; kill follows only after five
    // seconds without an exit.
    if (!proc.waitForFinished(5000)) {
        proc.kill();
        proc.waitForFinished(5000);
    }
}

bool SimProcess::isRunning() const { return proc.state() == QProcess::Running; }

QString SimProcess::logText() const {
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

// Log lines look like "12:00:00.123 IN 10 02 00 01 01 05 10 03 04".
std::vector<std::vector<uint8_t>> SimProcess::framesWithTag(const QString& tag) const {
    std::vector<std::vector<uint8_t>> frames;
    const QStringList lines = logText().split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        if (fields.size() < 3 || fields[1] != tag)
            continue;
        std::vector<uint8_t> frame;
        // A field that is not hex or is above 255 ends the frame: the bytes before it are kept and
        // trailing text is dropped.
        for (int i = 2; i < fields.size(); ++i) {
            bool ok = false;
            const uint b = fields[i].toUInt(&ok, 16);
            if (!ok || b > 255)
                break;
            frame.push_back(uint8_t(b));
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<std::vector<uint8_t>> SimProcess::receivedFrames() const {
    return framesWithTag(QStringLiteral("IN"));
}

std::vector<std::vector<uint8_t>> SimProcess::sentFrames() const {
    return framesWithTag(QStringLiteral("OUT"));
}

std::vector<std::vector<uint8_t>> SimProcess::receivedCommands(const QList<int>& codes) const {
    std::vector<std::vector<uint8_t>> out;
    // Drops the first five bytes and the last three, keeping the code and payload; a 10-byte frame
    // yields bytes 5 and 6.
    for (const auto& f : receivedFrames())
        if (f.size() > 6 && codes.contains(f[5]))
            out.push_back(std::vector<uint8_t>(f.begin() + 5, f.end() - 3));
    return out;
}

QList<int> SimProcess::receivedCodes() const {
    QList<int> codes;
    for (const auto& f : receivedFrames())
        codes.append(f.size() > 5 ? f[5] : -1);
    return codes;
}
