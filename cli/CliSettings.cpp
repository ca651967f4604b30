// zendrio-cli's settings commands: every parameter of the unit or of a file as text (get), one
// or more parameters set by path (set), a settings document brought into the unit (apply),
// the differences between the unit and files (diff), and the help of each command.
#include "CliTool.h"

#include "PresetChecks.h"
#include "PresetFiles.h"
#include "UnitsRun.h"

#include <QFile>

#include <array>

namespace {

// One row of the help: the command's name as typed, its synopsis, a one-line description and an
// example. The same row serves help COMMAND, the full usage and the usage quoted in refusals.
struct CommandHelp {
    const char* name;
    const char* synopsis;
    const char* text;
    const char* example;
};

// Every command: its words, what it does and an example.
constexpr std::array<CommandHelp, 18> kHelp = {{
    {"status", "status [--json]", "current preset, its name, channel names, stored user presets",
     "zendrio-cli status --json"},
    {"backup", "backup FILE.total [--force]",
     "every stored user preset into an all-presets file (\".total\" added unless the name ends "
     "with it; an existing file is replaced only with --force)",
     "zendrio-cli backup before-show.total"},
    {"restore", "restore FILE.total", "an all-presets file into the unit (210 ms per block)",
     "zendrio-cli restore before-show.total"},
    {"recall", "recall PRESET", "recalls U00..U59, F00..F09 or the number 0..69",
     "zendrio-cli recall U05"},
    {"load", "load FILE.single [--allow-jump]",
     "a single-preset file into the unit's live state; refused (exit status 2, nothing sent) "
     "when it breaks the loudspeaker protection or raises a gain more than 6 dB at once "
     "without --allow-jump",
     "zendrio-cli load hall.single"},
    {"save", "save FILE.single [--force]",
     "the unit's live state into a single-preset file (an existing file is replaced only with "
     "--force)",
     "zendrio-cli save hall.single"},
    {"eq-export", "eq-export CHANNEL [FILE] [--force]",
     "a channel's equaliser as filter text, to FILE or to the standard output",
     "zendrio-cli eq-export Out1 out1.txt"},
    {"eq-import", "eq-import CHANNEL FILE [--allow-partial] [--allow-jump] [--file-channel NAME]",
     "Room EQ Wizard or Equalizer APO filters into a channel's bands, after a report of each "
     "filter (CHANNEL: InA, InB, Out1..Out6; NAME: the file's Channel: section to take)",
     "zendrio-cli eq-import InA room.txt"},
    {"response",
     "response CHANNEL [--input A|B] [--measurement FILE] [--from FILE.single] | response sum "
     "[--input A|B] --measurement OutN=FILE ... [--from FILE.single]",
     "the predicted response of a channel, or the sum of measured outputs, as frequency, level "
     "and phase lines, from the unit or from a preset file",
     "zendrio-cli response Out1 --measurement out1.txt"},
    {"fit",
     "fit CHANNEL [--measurement FILE | --measurement OutN=FILE ...] [--input A|B] [--target "
     "FILE | --tilt DB_PER_OCT] [--range LO-HI] [--bands 1,2,5] [--max-boost DB] [--cuts-only] "
     "[--peaks-only] [--from FILE.single] [--apply [--allow-jump]] [--json]",
     "a channel's free bands fitted on the unit's steps so that its predicted response (an "
     "output's against its crossovers, an input's sum of the outputs it feeds) follows a flat, "
     "tilted or house-curve target; prints each band and the RMS error and the shares within 1 "
     "and 2 dB before and after; an output's boosts stay within its loudspeaker protection; "
     "--apply sends the bands as set does (a band's gain rising more than 6 dB at once needs "
     "--allow-jump)",
     "zendrio-cli fit Out3 --measurement mid.txt --max-boost 3 --apply"},
    {"get", "get [--from FILE.single] [--json]",
     "every parameter of the unit, or of a single-preset file (no unit needed), as lines "
     "\"Out1.gain_db = -9.0\" or with --json as one settings document",
     "zendrio-cli get --json > venue.json"},
    {"set", "set PATH VALUE [PATH VALUE ...] [--allow-jump]",
     "sets parameters by path (channel InA, InB, Out1..Out6, bands numbered from 1); a value "
     "between steps is snapped to the nearest and the tool says so; a value out of range, an "
     "unknown path, a wrong type, a value that breaks the loudspeaker protection or a gain "
     "rising more than 6 dB at once (without --allow-jump) is refused with exit status 2 and "
     "nothing is sent",
     "zendrio-cli set Out1.gain_db -3.5 InA.eq.3.freq_hz 1000 Out3.highpass.slope "
     "\"Butterworth -12dB/oct\""},
    {"apply", "apply FILE.json | FILE.single [--allow-jump]",
     "sends the parameters in which the unit differs from a settings document (which may "
     "hold only some parameters) or a single-preset file, after checking every value: one bad "
     "value, one that breaks the loudspeaker protection or a gain rising more than 6 dB at "
     "once (without --allow-jump) and nothing is sent (exit status 2)",
     "zendrio-cli apply venue.json"},
    {"diff", "diff A B",
     "one line \"PATH: A | B\" per parameter that differs; A and B are each \"unit\", a "
     "single-preset file or a settings document; exit status 0 when they are equal, 1 when "
     "they differ, 2 on trouble (as diff does)",
     "zendrio-cli diff unit venue.json"},
    {"protect", "protect [--json] | protect OUT KEY VALUE [KEY VALUE ...] | protect OUT --clear",
     "the loudspeaker protection kept on this PC for the unit: every output's limits and which "
     "present values break them (the present values need the unit), or sets or clears an "
     "output's limits (OUT: Out1..Out6; KEY: kind (sub, low, mid, high, full), "
     "highpass_min_hz, lowpass_max_hz, gain_max_db, boost_max_db, threshold_max_db; VALUE "
     "none removes a key)",
     "zendrio-cli protect Out1 kind high highpass_min_hz 1500 gain_max_db 0"},
    {"mute-all", "mute-all",
     "mutes all six outputs ahead of anything waiting, keeping the mutes as they were for "
     "restore-mutes",
     "zendrio-cli mute-all"},
    {"restore-mutes", "restore-mutes",
     "puts back the mutes kept by the last mute-all (an output whose values break its "
     "protection stays muted, exit status 2)",
     "zendrio-cli restore-mutes"},
    {"help", "help [COMMAND]", "the usage of every command, or of one command with an example",
     "zendrio-cli help set"},
}};

// An exact, case-sensitive match against the names in kHelp, in table order. Returns nullptr when
// no row has the name, which help reports as an unknown command.
const CommandHelp* helpOf(const QString& command) {
    for (const CommandHelp& h : kHelp)
        if (command == QLatin1String(h.name)) return &h;
    return nullptr;
}

// Example: the "recall" row gives the common --host, --port and --config options followed by
// "recall PRESET", its description on the next line, and "example: zendrio-cli recall U05".
QString commandUsage(const CommandHelp& h) {
    return QStringLiteral("usage: zendrio-cli [--host H] [--port P] [--config FILE] %1\n  %2\n"
                          "example: %3\n")
        .arg(QLatin1String(h.synopsis), QLatin1String(h.text), QLatin1String(h.example));
}

// Built as a header, the synopsis of UnitsRun, every kHelp row in table order with its description
// and example, and the exit statuses last.
QString allUsage() {
    QString out =
        QStringLiteral("usage: zendrio-cli [--host H] [--port P] [--config FILE] COMMAND\n"
                       "       zendrio-cli --help | -h | help [COMMAND] | --version\n"
                       "       ") +
        UnitsRun::synopsis() + QLatin1Char('\n');
    for (const CommandHelp& h : kHelp)
        out += QStringLiteral("  %1\n      %2\n      example: %3\n")
                   .arg(QLatin1String(h.synopsis), QLatin1String(h.text), QLatin1String(h.example));
    out +=
        QStringLiteral("Exit status 0 when done, 1 when the unit could not be reached, refused or "
                       "stopped answering, 2 for bad arguments or a bad file; diff: 0 equal, "
                       "1 different, 2 trouble.\n");
    return out;
}

// h is used without a null check, so command must be a name that kHelp holds. For example, ("set",
// "needs pairs of a path and a value") gives "set: needs pairs of a path and a value; usage:
// zendrio-cli set PATH VALUE [PATH VALUE ...] [--allow-jump]".
QString wordsProblem(const QString& command, const QString& why) {
    const CommandHelp* h = helpOf(command);
    return QStringLiteral("%1: %2; usage: zendrio-cli %3")
        .arg(command, why, QLatin1String(h->synopsis));
}

// A file's bytes, at most limit + 1 of them (so that a longer file is known to be longer).
bool readAtMost(const QString& path, qint64 limit, QByteArray& bytes, QString& problem) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    // Nothing past limit + 1 bytes is read, so an oversized file costs no more memory than that.
    bytes = f.read(limit + 1);
    return true;
}

// The reader's message has its whitespace collapsed onto one line, and its detail, when there is
// one, follows in parentheses: "hall.single: MESSAGE (DETAIL)".
QString singleFileProblem(const QString& path, const PresetFiles::SingleRead& r) {
    return path + QStringLiteral(": ") + r.message.simplified() +
           (r.detail.isEmpty() ? QString() : QStringLiteral(" (") + r.detail + QStringLiteral(")"));
}

} // namespace

// The five names handled in this file; runSettings depends on this test having passed.
bool CliTool::isSettingsCommand(const QString& command) {
    for (const char* name : {"get", "set", "apply", "diff", "help"})
        if (command == QLatin1String(name)) return true;
    return false;
}

// Any name other than help, get, set and apply falls through to diff, so only a name that
// isSettingsCommand accepts may be passed in.
int CliTool::runSettings(const QString& command, const QStringList& words, const Target& target) {
    if (command == QLatin1String("help")) return help(words);
    if (command == QLatin1String("get")) return get(words, target);
    if (command == QLatin1String("set")) return set(words, target);
    if (command == QLatin1String("apply")) return apply(words, target);
    return diff(words, target);
}

// Each line gets its own "zendrio-cli: " prefix, and the stream is flushed once after all of them.
// The code is returned unchanged, so a caller can return this call directly.
int CliTool::failAll(int code, const QStringList& lines) {
    for (const QString& line : lines)
        err << "zendrio-cli: " << line << '\n';
    err.flush();
    return code;
}

int CliTool::help(const QStringList& words) {
    // help takes at most one word: none prints every command, and one prints that command with its
    // example.
    if (words.size() > 1)
        return fail(BadInput,
                    wordsProblem(QStringLiteral("help"), QStringLiteral("one command at most")));
    if (words.isEmpty()) {
        out << allUsage();
    } else {
        const CommandHelp* h = helpOf(words[0]);
        if (!h) return fail(BadInput, QStringLiteral("help: unknown command \"%1\"").arg(words[0]));
        out << commandUsage(*h);
    }
    out.flush();
    return Done;
}

// --- get ----------------------------------------------------------------------------------

int CliTool::get(const QStringList& words, const Target& target) {
    bool json = false;
    QString from;
    // --json may stand anywhere and more than once. --from must have a word after it and may
    // appear only once, so a second --from, or one at the end, is reported as unexpected.
    for (int i = 0; i < words.size(); ++i) {
        if (words[i] == QLatin1String("--json")) {
            json = true;
        } else if (words[i] == QLatin1String("--from") && i + 1 < words.size() && from.isEmpty()) {
            from = words[++i];
        } else {
            return fail(BadInput, wordsProblem(QStringLiteral("get"),
                                               QStringLiteral("unexpected \"%1\"").arg(words[i])));
        }
    }
    Settings settings;
    // A file is read, checked as a load checks it and turned into settings without contacting the
    // unit. Each failure is refused as bad input.
    if (!from.isEmpty()) {
        const PresetFiles::SingleRead r = PresetFiles::ReadSingleFile(from);
        if (!r.ok) return fail(BadInput, singleFileProblem(from, r));
        const PresetChecks::SingleCheck check = PresetChecks::CheckSingleImage(r.image);
        if (!check.ok) return fail(BadInput, from + QStringLiteral(": ") + check.message);
        settings = UnitSettings::FromSingleImage(r.image);
    } else {
        // From the unit, the live parameters are taken and the link is closed before anything is
        // printed.
        if (!connectUnit(target)) return fail(UnitFailed, offlineReason);
        settings = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
        session.GoOffline();
    }
    // --json prints one settings document; otherwise each parameter gets one line such as
    // "Out1.gain_db = -9.0".
    if (json)
        out << QString::fromUtf8(UnitSettings::Document(settings));
    else
        for (const QString& line : UnitSettings::Lines(settings))
            out << line << '\n';
    out.flush();
    return Done;
}

// --- set and apply ------------------------------------------------------------------------

int CliTool::set(const QStringList& given, const Target& target) {
    // A copy is made because --allow-jump is taken out of the words before they are counted.
    QStringList words = given;
    const bool jumpAllowed = takeAllowJump(words);
    // Counted after --allow-jump is removed: "Out1.gain_db -3.5 --allow-jump" leaves two words,
    // one pair, while "Out1.gain_db" alone leaves one and is refused.
    if (words.isEmpty() || words.size() % 2 != 0)
        return fail(BadInput, wordsProblem(QStringLiteral("set"),
                                           QStringLiteral("needs pairs of a path and a value")));
    // Every value is checked before the unit is contacted.
    Settings wanted;
    QStringList problems, notes;
    // Every pair is checked even after a problem, so one run reports each unknown path, unsettable
    // path and bad value. A problem ends only that pair, through continue.
    for (int i = 0; i < words.size(); i += 2) {
        const int place = UnitSettings::FindPath(words[i]);
        if (place < 0) {
            problems << QStringLiteral("%1: unknown path").arg(words[i]);
            continue;
        }
        // Whether a path can be set depends on its kind in the path table, not on the value given.
        if (!UnitSettings::Settable(UnitSettings::Paths()[std::size_t(place)].kind)) {
            problems << QStringLiteral("%1: cannot be set from here (the unit takes names only "
                                       "with a stored preset)")
                            .arg(UnitSettings::PathText(place));
            continue;
        }
        // The value text is first made into an argument for this path and then read for it. The
        // reading either fails with an error or gives a value, possibly with a note such as a snap
        // to the nearest step.
        const UnitSettings::Reading r =
            UnitSettings::Read(place, UnitSettings::ArgumentValue(place, words[i + 1]));
        if (!r.ok) {
            problems << r.error;
            continue;
        }
        if (!r.note.isEmpty()) notes << r.note;
        wanted[place] = r.value;
    }
    // Any problem refuses the whole command, and the notes are printed only when every pair has
    // passed.
    if (!problems.isEmpty())
        return failAll(BadInput, problems + QStringList{QStringLiteral("nothing was sent")});
    for (const QString& note : notes)
        out << note << '\n';
    out.flush();

    // The unit is contacted only now, once every value has passed.
    if (!connectUnit(target)) return fail(UnitFailed, offlineReason);
    // The plan compares the wanted values with the unit's present ones. A failing plan still
    // closes the link before the refusal.
    const UnitSettings::Plan plan = UnitSettings::PlanChanges(model, wanted);
    if (!plan.ok) {
        session.GoOffline();
        return failAll(BadInput, plan.errors + QStringList{QStringLiteral("nothing was sent")});
    }
    // The link is closed whatever sendChanges returns.
    const int result = sendChanges(plan, jumpAllowed);
    session.GoOffline();
    return result;
}

int CliTool::apply(const QStringList& given, const Target& target) {
    QStringList words = given;
    const bool jumpAllowed = takeAllowJump(words);
    if (words.size() != 1)
        return fail(BadInput,
                    wordsProblem(QStringLiteral("apply"), QStringLiteral("needs one file")));
    QByteArray json;
    QString problem;
    // The first bytes decide below whether the file is a single-preset file or a settings
    // document.
    if (!readAtMost(words[0], UnitSettings::kMaxDocumentBytes, json, problem))
        return fail(BadInput, problem);
    UnitSettings::DocumentReading doc;
    // A file that starts with the single-preset header is read again from its path through
    // ReadFile, with that reader's checks. Any other bytes are parsed as a settings document.
    if (json.startsWith(PresetFiles::kSingleHeader)) {
        // A single-preset file: its parameters, checked as a load checks the file.
        doc.ok = UnitSettings::ReadFile(words[0], doc.settings, doc.notes, problem);
        // This refusal carries ReadFile's one problem, so the error loop below only ever reports a
        // document's errors.
        if (!doc.ok) return failAll(BadInput, {problem, QStringLiteral("nothing was sent")});
    } else {
        doc = UnitSettings::ReadDocument(json);
    }
    if (!doc.ok) {
        QStringList lines;
        // Each document error is prefixed with the file name, as in "venue.json: ERROR", so the
        // file it came from is clear.
        for (const QString& e : doc.errors)
            lines << words[0] + QStringLiteral(": ") + e;
        return failAll(BadInput, lines + QStringList{QStringLiteral("nothing was sent")});
    }
    for (const QString& note : doc.notes)
        out << note << '\n';
    out.flush();

    if (!connectUnit(target)) return fail(UnitFailed, offlineReason);
    const UnitSettings::Plan plan = UnitSettings::PlanChanges(model, doc.settings);
    if (!plan.ok) {
        session.GoOffline();
        return failAll(BadInput, plan.errors + QStringList{QStringLiteral("nothing was sent")});
    }
    // The plan's skipped lines are printed before any change is sent.
    for (const QString& line : plan.skipped)
        out << line << '\n';
    const int result = sendChanges(plan, jumpAllowed);
    session.GoOffline();
    return result;
}

// With list false, as fit asks when it prints JSON, neither "Nothing to change" nor the changes
// made are echoed; refusals and failures still go to the error stream.
int CliTool::sendChanges(const UnitSettings::Plan& plan, bool jumpAllowed, bool list) {
    // An empty plan sends nothing and is never checked for breaches or jumps.
    if (plan.changes.empty()) {
        if (list) out << "Nothing to change: the unit holds these values\n";
        out.flush();
        return Done;
    }
    // Breaches are checked before jumps, so when a plan does both, only the broken limits are
    // reported. Either refusal sends nothing.
    if (const int refused = refuseBreaches(plan.changes); refused != Done) return refused;
    if (const int refused = refuseJumps(plan.changes, jumpAllowed); refused != Done)
        return refused;
    const int total = int(plan.changes.size());
    // Through the edit path, each change bracketed and paced as the editor sends it; a change
    // counts as done only once its frame was handed over.
    const int done = applyWaiting(plan.changes, {UnitEdits::Routing::Plan, true, false, false});
    // A negative count means the edit path refused the batch, and its last error is reported as
    // bad input.
    if (done < 0) return fail(BadInput, unit.edits().lastError());
    // Only the changes handed over are listed. With five changes and the link closing after three,
    // three "PATH: FROM → TO" lines are printed, followed by "after 3 of 5 changes".
    for (int i = 0; i < done && list; ++i) {
        const UnitSettings::Change& c = plan.changes[std::size_t(i)];
        out << UnitSettings::PathText(c.place) << ": " << UnitSettings::ValueText(c.place, c.from)
            << " → " << UnitSettings::ValueText(c.place, c.to) << '\n';
    }
    out.flush();
    if (done < total)
        return fail(UnitFailed, QStringLiteral("The link closed after %1 of %2 changes; the unit "
                                               "holds only the changes listed.")
                                    .arg(done)
                                    .arg(total));
    return Done;
}

// --- diff ---------------------------------------------------------------------------------

bool CliTool::readSettings(const QString& operand, const Target& target, Settings& settings,
                           QString& problem) {
    // "unit" is reserved as an operand, so a file of that name cannot be compared. An open
    // connection is reused, so "diff unit unit" connects only once.
    if (operand == QLatin1String("unit")) {
        if (!online && !connectUnit(target)) {
            problem = offlineReason;
            return false;
        }
        settings = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
        return true;
    }
    // The notes ReadFile gives are dropped, because diff prints only differences.
    QStringList notes;
    return UnitSettings::ReadFile(operand, settings, notes, problem);
}

int CliTool::diff(const QStringList& words, const Target& target) {
    // diff keeps its own exit statuses, as the diff command does: 0 equal, 1 different, 2 trouble,
    // where 2 also covers wrong words.
    constexpr int Equal = 0, Different = 1, Trouble = 2;
    if (words.size() != 2)
        return fail(Trouble,
                    wordsProblem(QStringLiteral("diff"), QStringLiteral("needs two operands")));
    // Files first: a bad file is found before the unit is contacted.
    std::array<Settings, 2> sides;
    // When A is "unit", B is read first, so a bad file is found before the unit is contacted. When
    // B is "unit", the natural order already does this.
    std::array<int, 2> order = {0, 1};
    if (words[0] == QLatin1String("unit")) order = {1, 0};
    for (int i : order) {
        QString problem;
        // Each side is stored at its own index whatever the reading order, so A always stays on
        // the left of "PATH: A | B".
        if (!readSettings(words[i], target, sides[std::size_t(i)], problem)) {
            // A failure after the unit was reached closes the link before it is reported.
            if (online) session.GoOffline();
            return fail(Trouble, problem);
        }
    }
    if (online) session.GoOffline();
    const QStringList lines = UnitSettings::Differences(sides[0], sides[1]);
    for (const QString& line : lines)
        out << line << '\n';
    out.flush();
    return lines.isEmpty() ? Equal : Different;
}
