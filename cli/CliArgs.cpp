/*
 * Turns the tool's arguments into a Parsed result: connection options accepted anywhere, a command
 * word looked up in a fixed table, then that command's options and words checked against its
 * entry. parse walks the arguments once, sorting them into the command, words, flag options and
 * value options. Only after the loop does it check options and word counts against the command.
 * takeWords then converts each word by its param's kind and checks file paths for reading or
 * writing. Commands marked ownWords skip the option and word checks and get their words unchecked.
 */
#include "CliArgs.h"

#include "CliTool.h"
#include "PresetFiles.h"

#include <QFileInfo>

#ifndef ZENDRIO_VERSION
#define ZENDRIO_VERSION "unknown"
#endif

// takeWords reads this from p.options to decide whether an existing destination may be replaced,
// so parse stores the options before it calls takeWords.
const QString CliArgs::kForce = QStringLiteral("--force");

namespace {

const QString kHost = QStringLiteral("--host");
const QString kPort = QStringLiteral("--port");
const QString kConfig = QStringLiteral("--config");
const QString kEndOfOptions = QStringLiteral("--");

// A lone "-" is a word, not an option; "--" passes this test and parse treats it as the end of
// options.
bool isOption(const QString& word) {
    return word.size() > 1 && word.startsWith(QLatin1Char('-'));
}

// "CHANNEL [FILE] [--force]": a command's words and options as the usage shows them.
QString synopsis(const CliArgs::Command& c) {
    QStringList parts;
    for (const CliArgs::Param& p : c.params)
        parts << (p.optional ? QLatin1Char('[') + p.word + QLatin1Char(']') : p.word);
    for (const QString& o : c.options)
        parts << QLatin1Char('[') + o + QLatin1Char(']');
    for (const CliArgs::ValueOption& o : c.valueOptions)
        parts << QLatin1Char('[') + o.name + QLatin1Char(' ') + o.word + QLatin1Char(']');
    return parts.join(QLatin1Char(' '));
}

// Returns a pointer into the command's table entry, or null when the word is not one of that
// command's value options.
const CliArgs::ValueOption* valueOption(const CliArgs::Command& c, const QString& word) {
    for (const CliArgs::ValueOption& v : c.valueOptions)
        if (v.name == word) return &v;
    return nullptr;
}

QString withUsage(const QString& problem) {
    return problem + QStringLiteral("; ") + CliTool::usage();
}

CliArgs::Parsed refuse(const QString& problem) {
    CliArgs::Parsed p;
    p.action = CliArgs::Action::Refuse;
    p.problem = problem;
    return p;
}

CliArgs::Parsed answer(CliArgs::Action action) {
    CliArgs::Parsed p;
    p.action = action;
    return p;
}

// Destination for commands that write to exactly the path they were given.
QString identity(const QString& path) {
    return path;
}

// The words of one command, each checked for its kind; "" when all fit.
QString takeWords(const CliArgs::Command& c, CliArgs::Parsed& p) {
    // parse has already refused more words than params, so c.params[i] is in range; words match
    // params by position, first word to first param.
    for (int i = 0; i < p.words.size(); ++i) {
        const CliArgs::Param& param = c.params[std::size_t(i)];
        const QString& w = p.words[i];
        switch (param.kind) {
        case CliArgs::Arg::Preset:
            p.preset = CliTool::parsePreset(w);
            if (p.preset < 0)
                return QStringLiteral("%1: \"%2\" is no preset (U00..U59, F00..F09 or 0..69)")
                    .arg(c.name, w);
            break;
        case CliArgs::Arg::Channel:
            p.channel = CliTool::parseChannel(w);
            if (p.channel < 0)
                return QStringLiteral("%1: \"%2\" is no channel (InA, InB, Out1..Out6 or 0..7)")
                    .arg(c.name, w);
            break;
        case CliArgs::Arg::FileToRead: {
            const QString problem = CliArgs::readProblem(w);
            if (!problem.isEmpty()) return c.name + QStringLiteral(": ") + problem;
            p.readPath = w;
            break;
        }
        case CliArgs::Arg::FileToWrite: {
            // The word is first checked as a name, then mapped through the command's destination
            // function, and the mapped path is checked for writing; writePath holds the mapped
            // path, not the word.
            QString problem = CliArgs::readProblem(w);
            const QString destination = problem.isEmpty() ? c.destination(w) : QString();
            if (problem.isEmpty())
                problem = CliArgs::writeProblem(destination, p.has(CliArgs::kForce));
            if (!problem.isEmpty()) return c.name + QStringLiteral(": ") + problem;
            p.writePath = destination;
            break;
        }
        }
    }
    return QString();
}

} // namespace

// Each entry gives the name, positional params, flag options, destination function, the ownWords
// flag and value options; entries built by own take every later argument as a word, options
// included.
const std::vector<CliArgs::Command>& CliArgs::commands() {
    const auto own = [](const char* name) {
        return Command{QString::fromLatin1(name), {}, {}, identity, true};
    };
    // Built once on first call, so the pointers that find and parse hand out stay valid for the
    // whole run.
    static const std::vector<Command> table = {
        {QStringLiteral("status"), {}, {QStringLiteral("--json")}, identity},
        {QStringLiteral("backup"),
         {{Arg::FileToWrite, QStringLiteral("FILE.total")}},
         {kForce},
         PresetFiles::AllPresetsFileName},
        {QStringLiteral("restore"),
         {{Arg::FileToRead, QStringLiteral("FILE.total")}},
         {},
         identity},
        {QStringLiteral("recall"), {{Arg::Preset, QStringLiteral("PRESET")}}, {}, identity},
        {QStringLiteral("load"),
         {{Arg::FileToRead, QStringLiteral("FILE.single")}},
         {QStringLiteral("--allow-jump")},
         identity},
        {QStringLiteral("save"),
         {{Arg::FileToWrite, QStringLiteral("FILE.single")}},
         {kForce},
         PresetFiles::SingleFileName},
        {QStringLiteral("eq-export"),
         {{Arg::Channel, QStringLiteral("CHANNEL")},
          {Arg::FileToWrite, QStringLiteral("FILE"), true}},
         {kForce},
         identity},
        {QStringLiteral("eq-import"),
         {{Arg::Channel, QStringLiteral("CHANNEL")}, {Arg::FileToRead, QStringLiteral("FILE")}},
         {QStringLiteral("--allow-partial"), QStringLiteral("--allow-jump")},
         identity,
         false,
         {{QStringLiteral("--file-channel"), QStringLiteral("NAME"),
           QStringLiteral("the name of a channel of the text (L, R, ...)")}}},
        {QStringLiteral("mute-all"), {}, {}, identity},
        {QStringLiteral("restore-mutes"), {}, {}, identity},
        own("protect"),
        own("response"),
        own("fit"),
        own("get"),
        own("set"),
        own("apply"),
        own("diff"),
        own("help"),
    };
    return table;
}

const CliArgs::Command* CliArgs::find(const QString& name) {
    for (const Command& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

QString CliArgs::version() {
    return QStringLiteral("zendrio-cli ") + QStringLiteral(ZENDRIO_VERSION);
}

QString CliArgs::readProblem(const QString& path) {
    // A trailing slash is refused even when no such folder exists.
    if (path.isEmpty()) return QStringLiteral("an empty name names no file");
    if (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir())
        return QStringLiteral("\"%1\" is a folder, not a file").arg(path);
    return QString();
}

QString CliArgs::writeProblem(const QString& destination, bool force) {
    // The checks run in order: name, folder existence, folder writability, then an existing file
    // unless forced. For example "out/x.total" with no "out" folder gets the missing-folder
    // message.
    const QString asFile = readProblem(destination);
    if (!asFile.isEmpty()) return asFile;
    const QFileInfo info(destination);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("cannot write %1: the folder %2 does not exist")
            .arg(destination, folder.filePath());
    if (!folder.isWritable())
        return QStringLiteral("cannot write %1: the folder %2 is not writable")
            .arg(destination, folder.filePath());
    if (info.exists() && !force)
        return QStringLiteral("%1 exists; add --force to replace it").arg(destination);
    return QString();
}

CliArgs::Parsed CliArgs::parse(const QStringList& args) {
    Parsed p;
    QStringList words;
    QStringList options;
    // Stays null until the first non-option word; from then on, non-option arguments go into
    // words.
    const Command* c = nullptr; // once its word is seen
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Accepted before or after the command, even among the words of an ownWords command; a
        // later one overrides an earlier one, and the next argument is taken as the value even if
        // it starts with "-".
        if (a == kHost || a == kPort || a == kConfig) {
            if (i + 1 >= args.size())
                return refuse(withUsage(a + QStringLiteral(" needs a value")));
            const QString value = args[++i];
            if (a == kHost) {
                p.host = value;
                p.hostGiven = true;
            } else if (a == kConfig) {
                p.config = value;
            } else {
                bool ok = false;
                const uint port = value.toUInt(&ok);
                // toUInt fails on signs and non-digits; 0 and anything above 65535 are refused, so
                // "70000" gets this message.
                if (!ok || port == 0 || port > 65535)
                    return refuse(
                        QStringLiteral("--port needs a number 1..65535, not \"%1\"").arg(value));
                p.port = quint16(port);
                p.portGiven = true;
            }
            continue;
        }
        // Once "--" has been seen, or the command takes its own words, every argument, including
        // ones starting with "-", is a word.
        if ((c && c->ownWords) || optionsEnded || !isOption(a)) {
            if (!c && p.command.isEmpty()) {
                p.command = a;
                c = find(a);
                if (!c) return refuse(withUsage(QStringLiteral("unknown command \"%1\"").arg(a)));
                continue;
            }
            words << a;
            continue;
        }
        if (a == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        // Value options are recognised only after the command word, and the value must be the next
        // argument and must not look like an option.
        if (const ValueOption* v = c ? valueOption(*c, a) : nullptr) {
            if (i + 1 >= args.size() || isOption(args[i + 1]))
                return refuse(QStringLiteral("%1 needs %2").arg(a, v->needs));
            p.values.insert(a, args[++i]);
            continue;
        }
        // Asking for help or the version is an answer of its own, before any command.
        if (!c && (a == QLatin1String("--help") || a == QLatin1String("-h")))
            return answer(Action::Help);
        if (!c && a == QLatin1String("--version")) return answer(Action::Version);
        // Unknown options before the command are held rather than refused at once; if a command
        // follows, they are checked against that command's options.
        options << a;
    }

    if (!c) {
        // With no command, the first collected option is named as unknown rather than reporting a
        // missing command.
        if (!options.isEmpty())
            return refuse(withUsage(QStringLiteral("unknown option \"%1\"").arg(options[0])));
        return refuse(withUsage(QStringLiteral("no command")));
    }
    for (const QString& o : options)
        if (!c->options.contains(o))
            return refuse(withUsage(QStringLiteral("%1: unknown option \"%2\"").arg(c->name, o)));
    p.options = options;
    p.words = words;
    p.action = Action::Run;
    // ownWords commands return here, before any word count or kind check.
    if (c->ownWords) return p;

    // For eq-export, CHANNEL is required and FILE optional, so 1 or 2 words are accepted; 0 or 3
    // are refused with "eq-export takes CHANNEL [FILE] [--force]".
    std::size_t required = 0;
    for (const Param& param : c->params)
        required += param.optional ? 0 : 1;
    if (std::size_t(words.size()) < required || std::size_t(words.size()) > c->params.size()) {
        const QString s = synopsis(*c);
        return refuse(withUsage(c->params.empty() ? QStringLiteral("%1 takes no words").arg(c->name)
                                                  : QStringLiteral("%1 takes %2").arg(c->name, s)));
    }
    // Refusals from word checks carry the command name but not the usage text.
    const QString problem = takeWords(*c, p);
    if (problem.isEmpty()) return p;
    return refuse(problem);
}
