// zendrio-sim: a stand-in QZ418i on a TCP port, for demos and end-to-end tests.
#include "UnitEmulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <memory>
#include <cstdio>
#include <unistd.h>

namespace {

// Self-pipe for signals: the handler only writes to the write end, and a QSocketNotifier on the
// read end quits the event loop from ordinary code, since a signal handler may only make
// async-signal-safe calls such as write().
int quitPipe[2] = {-1, -1};

// Termination signals are turned into a quit of the event loop, so the state is saved.
void onTerminate(int) {
    // Only the byte's arrival matters, not its value; the result of write() is deliberately
    // ignored.
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(quitPipe[1], &b, 1);
}

// An option that is not given leaves *out unchanged (the -1 defaults of EmulatorOptions, or 0 for
// the reply delay); a given value must be a whole number of 0 or more, so "0" is accepted and "-1"
// or "3x" are refused.
bool parseCount(const QCommandLineParser& p, const QString& name, int* out, QString* why) {
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < 0) {
        *why = QStringLiteral("--%1 needs a whole number of 0 or more").arg(name);
        return false;
    }
    *out = v;
    return true;
}

// "0x17,5,0x0e" → {0x17, 5, 0x0e}
bool parseCodes(const QString& text, QSet<int>* codes, QString* why) {
    // Empty items are skipped, so "0x17,,5," gives {0x17, 5} and an option that is not given gives
    // no codes.
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Base 0 makes toInt follow C prefixes, so "0x0e" and "14" are the same code.
        const int v = item.trimmed().toInt(&ok, 0);
        if (!ok || v < 0 || v > 255) {
            *why = QStringLiteral("--ignore-codes: \"%1\" is not a code 0..255").arg(item);
            return false;
        }
        codes->insert(v);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zendrio-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Emulates one QZ418i loudspeaker processor (unit address 1) on a TCP "
                       "port, so the editor can connect without hardware."));
    parser.addHelpOption();
    parser.addOptions({
        {"host", "IPv4/IPv6 address to listen on, or localhost (default 127.0.0.1).", "address",
         "127.0.0.1"},
        {"port", "TCP port (default 5000; 0 picks a free port). The port is printed on the "
                 "first line of standard output.",
         "port", "5000"},
        {"address", "Unit address answered (default 1).", "n", "1"},
        {"state", "State file: loaded at start, saved on each store and on exit.", "file"},
        {"log", "Frame log: one line per frame in and out, in hex.", "file"},
        {"silent-after", "Stop answering after N frames of a connection.", "n"},
        {"close-after", "Close the connection after N frames.", "n"},
        {"ignore-codes", "Drop frames with these codes, e.g. 0x17,0x06.", "codes"},
        {"reply-delay", "Send every reply this many milliseconds late.", "ms"},
    });
    parser.process(app);

    QTextStream err(stderr);
    EmulatorOptions opts;
    QString why;
    bool ok = false;
    // --port and --address have defaults, so toUInt fails only on text that is not a number.
    const uint port = parser.value("port").toUInt(&ok);
    if (!ok || port > 65535) {
        err << "zendrio-sim: --port needs a number 0..65535\n";
        return 2;
    }
    const uint address = parser.value("address").toUInt(&ok);
    // Address 0 is the PC's on the link, the destination of every frame the unit sends.
    if (!ok || address < 1 || address > 254) {
        err << "zendrio-sim: --address needs a number 1..254\n";
        return 2;
    }
    opts.address = uint8_t(address);
    QHostAddress host;
    const QString hostText = parser.value("host");
    // Only "localhost" is taken by name; any other text must be a literal IP address, since
    // setAddress() does no name lookup.
    if (hostText == QLatin1String("localhost"))
        host = QHostAddress(QHostAddress::LocalHost);
    else if (!host.setAddress(hostText)) {
        err << "zendrio-sim: --host is not an IP address\n";
        return 2;
    }
    // The checks stop at the first failure, whose reason is left in why; argument errors exit with
    // 2, failures while starting with 1.
    if (!parseCount(parser, "silent-after", &opts.silentAfter, &why) ||
        !parseCount(parser, "close-after", &opts.closeAfter, &why) ||
        !parseCount(parser, "reply-delay", &opts.replyDelayMs, &why) ||
        !parseCodes(parser.value("ignore-codes"), &opts.ignoreCodes, &why)) {
        err << "zendrio-sim: " << why << "\n";
        return 2;
    }
    opts.statePath = parser.value("state");
    opts.logPath = parser.value("log");

    UnitEmulator emulator(opts);
    // prepare() runs before listen(), so a bad log path or state file ends the program before any
    // client can connect.
    if (!emulator.prepare() || !emulator.listen(host, quint16(port))) {
        err << "zendrio-sim: " << emulator.errorString() << "\n";
        return 1;
    }

    // First line of standard output: the port, for whoever started us.
    std::printf("%u\n", unsigned(emulator.serverPort()));
    // Flushed at once because stdout into a pipe is block-buffered and the caller is waiting for
    // this line.
    std::fflush(stdout);
    err << "zendrio-sim: QZ418i emulator listening on " << host.toString() << ":"
        << emulator.serverPort() << "\n";
    err.flush();

    std::unique_ptr<QSocketNotifier> quitNotifier;
    // If no pipe can be made, the signals keep their default action, which ends the process
    // without the state being saved.
    if (::pipe(quitPipe) == 0) {
        quitNotifier = std::make_unique<QSocketNotifier>(quitPipe[0], QSocketNotifier::Read);
        QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, &app,
                         &QCoreApplication::quit);
        std::signal(SIGTERM, onTerminate);
        std::signal(SIGINT, onTerminate);
    }

    // However the loop ends, the state is saved once more, and a failed save turns the exit code
    // into 1.
    const int rc = app.exec();
    if (!emulator.saveState()) {
        err << "zendrio-sim: " << emulator.errorString() << "\n";
        return 1;
    }
    return rc;
}
