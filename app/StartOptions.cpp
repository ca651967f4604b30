/*
 * Turns the argument list into a StartOptions::Parsed and carries the result out on the main
 * window. --help and --version end with text in output and code 0; a parser error, a positional
 * argument or a bad --connect value ends with code 2 and a message in error. Otherwise the options
 * hold the connect address, and ApplyStartOptions hands it to the remote connection's connectTo.
 */
#include "StartOptions.h"

#include "FconRemote.h"
#include "Frmain.h"

#include <QCommandLineParser>
#include <QHostAddress>

namespace {

// Exit code for every refused command line.
constexpr int BadArguments = 2;

QCommandLineOption connectOption() {
    return QCommandLineOption(QStringLiteral("connect"),
                              QStringLiteral("Connect to the unit at HOST:PORT at start, without "
                                             "the connection dialog."),
                              QStringLiteral("HOST:PORT"));
}

// HOST:PORT with an IPv4 address (or localhost) and a port 1..65535.
bool readAddress(const QString& text, QString& host, quint16& port) {
    // The last colon splits host from port; -1 (no colon) and 0 (":5000", empty host) are both
    // refused.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    host = text.left(colon).trimmed();
    // Matched in any case, so "LocalHost" also becomes 127.0.0.1.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    QHostAddress address;
    // Anything that does not parse as an IPv4 address, including a host name or IPv6, is refused.
    if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    // The stored host is QHostAddress's own text of the parsed address.
    host = address.toString();
    bool ok = false;
    // "5000" gives 5000; an empty, non-numeric or negative port fails toUInt, and 0 or 70000 fail
    // the range check.
    const uint number = text.mid(colon + 1).trimmed().toUInt(&ok);
    if (!ok || number < 1 || number > 65535) return false;
    port = quint16(number);
    return true;
}

// The reason goes between the program prefix and a pointer to --help.
StartOptions::Parsed refused(const QString& why) {
    StartOptions::Parsed out;
    out.finished = true;
    out.exitCode = BadArguments;
    out.error = QStringLiteral("zendrio: ") + why +
                QStringLiteral("\nTry 'zendrio --help' for the options.\n");
    return out;
}

} // namespace

QString StartOptions::versionText() {
    return QStringLiteral("zendrio, editor for the QZ418i: ") + TFrmain::mainCaption() +
           QLatin1Char('\n');
}

QString StartOptions::helpText() {
    return QStringLiteral(
        "Usage: zendrio [--connect HOST:PORT] [--help] [--version]\n"
        "Editor and remote control for the QZ418i loudspeaker processor.\n"
        "\n"
        "Options:\n"
        "  --connect HOST:PORT  Connect to the unit at HOST:PORT at start, without the\n"
        "                       connection dialog (stored once the link is up, as the\n"
        "                       dialog stores it). HOST is an IPv4 address or localhost.\n"
        "  -h, --help           Show this help and end.\n"
        "  -v, --version        Show the version and end.\n"
        "\n"
        "Without a unit at hand, start zendrio-sim first: it plays a unit on\n"
        "127.0.0.1:5000 (zendrio --connect 127.0.0.1:5000).\n");
}

StartOptions::Parsed StartOptions::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    // Single-dash words such as "-platform" are read as long options, so the toolkit's own options
    // can be recognised below.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    const QCommandLineOption connect = connectOption();
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(connect);
    // The toolkit's own options ("-platform offscreen") are left to it.
    for (const char* name : {"platform", "style", "stylesheet", "display", "qwindowgeometry",
                             "qwindowtitle", "qwindowicon", "platformpluginpath", "plugin"}) {
        // Each takes a value, so "-platform offscreen" consumes "offscreen" instead of leaving it
        // as a positional argument that would be refused.
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);
    // parse, not process, so an unknown option comes back as error text with code 2 instead of the
    // parser ending the program itself.
    if (!parser.parse(arguments)) return refused(parser.errorText());
    Parsed out;
    // Help is checked first, so asking for both shows only the help.
    if (parser.isSet(help)) {
        out.finished = true;
        out.output = helpText();
        return out;
    }
    if (parser.isSet(version)) {
        out.finished = true;
        out.output = versionText();
        return out;
    }
    // Only the first stray argument is named.
    if (!parser.positionalArguments().isEmpty())
        return refused(QStringLiteral("unexpected argument '%1'")
                           .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(connect)) {
        const QString value = parser.value(connect);
        // readAddress writes straight into out.options; on failure a fresh Parsed is returned
        // instead.
        if (!readAddress(value, out.options.host, out.options.port))
            return refused(QStringLiteral("--connect needs HOST:PORT with an IPv4 address and a "
                                          "port from 1 to 65535, not '%1'")
                               .arg(value));
        // Set only once both host and port have been read.
        out.options.connect = true;
    }
    return out;
}

void ApplyStartOptions(TFrmain& main, const StartOptions& options) {
    if (options.connect) main.Fremote->connectTo(options.host, options.port);
}
