/*
 * Runs one single-unit command for each unit of a units file, each as a child process of this same
 * program, and merges their reports into one. start reads the command line, readCommand picks the
 * command and prepareJobs builds every unit's arguments, so any refusal comes before a run begins.
 * startMore then launches up to jobsAtOnce runs from the event loop and holds back a unit whose
 * address already has a run going. runEnded hands each run's output to takeSettings (status,
 * check) or takeResult (backup, apply) and schedules startMore again. printReady prints finished
 * units in file order, and finish prints the summary and emits finished once every job is done.
 */
#include "UnitsRun.h"

#include "CliArgs.h"
#include "CliTool.h"
#include "PresetFiles.h"
#include "UnitWords.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

const QString kUnits = QStringLiteral("--units");
const QString kOnly = QStringLiteral("--only");
const QString kJobs = QStringLiteral("--jobs");
const QString kJson = QStringLiteral("--json");

// A run's error lines without the program's prefix, as one line.
QString reasonOf(const QString& errText) {
    // Strips the program's prefix from each stderr line and joins what is left with "; ", so
    // "zendrio-cli: no answer\n\nzendrio-cli: link closed" becomes "no answer; link closed"; 13 is
    // the length of "zendrio-cli: ".
    QStringList reasons;
    for (QString line : errText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("zendrio-cli: "))) line = line.mid(13);
        if (!line.isEmpty()) reasons << line;
    }
    return reasons.isEmpty() ? QStringLiteral("no reason given")
                             : reasons.join(QStringLiteral("; "));
}

// Number and word in singular or plural: counted(1, "unit", "units") gives "1 unit" and
// counted(12, ...) gives "12 units". It is also used for verbs ("1 differs", "2 differ").
QString counted(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// The value a document holds for a unit-wide path or a channel's path; nullptr when none.
const SettingValue* valueOf(const Settings& s, SettingKind kind, int channel = -1) {
    // A channel of -1 asks for the unit-wide place of that kind.
    const auto it = s.find(UnitSettings::Place(kind, channel));
    return it == s.end() ? nullptr : &it->second;
}

// Four spaces before each line, so a unit's detail lines sit under its head line in the report.
QStringList indented(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        out << QStringLiteral("    ") + l;
    return out;
}

} // namespace

UnitsRun::UnitsRun(QTextStream& out, QTextStream& err, QString program)
    : out(out), err(err), program(std::move(program)) {}

UnitsRun::~UnitsRun() {
    // Runs still going when the report is abandoned are ended, not left behind.
    for (Job& j : jobs)
        if (j.process && j.process->state() != QProcess::NotRunning) {
            // Cut from this object first, so the finished signal that kill and waitForFinished may
            // raise cannot reach runEnded while this object is being destroyed.
            j.process->disconnect(this);
            j.process->kill();
            j.process->waitForFinished(1000);
        }
}

bool UnitsRun::wanted(const QStringList& args) {
    return args.contains(kUnits);
}

QString UnitsRun::synopsis() {
    return QStringLiteral("zendrio-cli --units FILE [--only NAME,NAME] [--jobs N] "
                          "status [--json] | backup DIR [--force] | check | apply");
}

QString UnitsRun::usage() {
    return QStringLiteral("usage: ") + synopsis();
}

// Returns false so that callers can write "return refuse(...)"; any refusal makes the exit code 2.
bool UnitsRun::refuse(const QString& line) {
    err << "zendrio-cli: " << line << Qt::endl;
    code = Trouble;
    return false;
}

// --units, --only and --jobs may come anywhere on the line and each takes the next word as its
// value; every other word goes to readCommand.
bool UnitsRun::start(const QStringList& args) {
    QString unitsPath;
    QString only; // null unless --only was given
    QStringList words;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == kUnits || a == kOnly || a == kJobs) {
            if (i + 1 >= args.size())
                return refuse(a + QStringLiteral(" needs a value; ") + usage());
            const QString value = args[++i];
            if (a == kUnits) {
                unitsPath = value;
            } else if (a == kOnly) {
                // A given --only is kept non-null even when empty, so Select can tell an empty
                // list from no --only at all.
                only = value.isNull() ? QStringLiteral("") : value;
            } else {
                bool ok = false;
                // toInt fails on text such as "4x", and any number outside 1..MaxJobs (64) is
                // refused as well.
                jobsAtOnce = value.toInt(&ok);
                if (!ok || jobsAtOnce < 1 || jobsAtOnce > MaxJobs)
                    return refuse(QStringLiteral("--jobs needs a number 1..%1, not \"%2\"")
                                      .arg(MaxJobs)
                                      .arg(value));
            }
            continue;
        }
        // Single-unit address options are refused, since every run gets its host and port from the
        // units file.
        if (a == QLatin1String("--host") || a == QLatin1String("--port") ||
            a == QLatin1String("--config"))
            return refuse(a + QStringLiteral(" cannot be given with --units: each unit's address "
                                             "is in the units file"));
        words << a;
    }
    if (unitsPath.isEmpty()) return refuse(QStringLiteral("--units needs a file; ") + usage());
    // The command is checked before the units file is read, so a bad command is reported even when
    // the file is also wrong.
    if (!readCommand(words)) return false;
    const UnitsFile::Reading r = UnitsFile::Select(UnitsFile::Load(unitsPath), only);
    if (!r.ok) return refuse(r.problem);
    if (!prepareJobs(r.units)) return false;
    // The runs start from the event loop, so that finished() always comes from there.
    QTimer::singleShot(0, this, &UnitsRun::startMore);
    return true;
}

bool UnitsRun::readCommand(const QStringList& words) {
    if (words.isEmpty()) return refuse(QStringLiteral("no command; ") + usage());
    const QString& name = words[0];
    const QStringList rest = words.mid(1);
    // True when nothing follows the command; otherwise it refuses and returns false, so "return
    // takesNothing()" works either way.
    const auto takesNothing = [&]() {
        return rest.isEmpty() ||
               refuse(QStringLiteral("%1 takes nothing more with --units, not \"%2\"; ")
                          .arg(name, rest[0]) +
                      usage());
    };
    if (name == QLatin1String("status")) {
        command = Command::Status;
        // Only --json may follow status; it can be repeated without harm.
        for (const QString& w : rest) {
            if (w != kJson)
                return refuse(QStringLiteral("status: unknown option \"%1\"; ").arg(w) + usage());
            json = true;
        }
        return true;
    }
    if (name == QLatin1String("check")) {
        command = Command::Check;
        return takesNothing();
    }
    if (name == QLatin1String("apply")) {
        command = Command::Apply;
        return takesNothing();
    }
    if (name != QLatin1String("backup"))
        return refuse(QStringLiteral("\"%1\" is not a command for several units; ").arg(name) +
                      usage());
    command = Command::Backup;
    // --force may come anywhere; the first other non-empty word is the folder, and a second one or
    // an empty word is refused.
    for (const QString& w : rest) {
        if (w == CliArgs::kForce) {
            force = true;
        } else if (backupFolder.isNull() && !w.isEmpty()) {
            backupFolder = w;
        } else {
            return refuse(
                QStringLiteral("backup takes one folder with --units, not \"%1\"; ").arg(w) +
                usage());
        }
    }
    if (backupFolder.isNull())
        return refuse(QStringLiteral("backup needs a folder with --units; ") + usage());
    // The folder is checked here, before any unit is contacted, rather than left for each unit's
    // run to find.
    const QFileInfo folder(backupFolder);
    if (!folder.isDir())
        return refuse(QStringLiteral("backup: the folder %1 does not exist").arg(backupFolder));
    if (!folder.isWritable())
        return refuse(QStringLiteral("backup: the folder %1 is not writable").arg(backupFolder));
    return true;
}

// Every unit's run, its words checked now, so that a refusal comes before any unit is
// contacted.
bool UnitsRun::prepareJobs(const std::vector<UnitEntry>& units) {
    // Widths are found over all units first, so that head lines made in the second loop (the "no
    // expect given" ones) already use the final column widths.
    jobs.clear();
    jobs.reserve(units.size());
    QSet<QString> destinations;
    for (const UnitEntry& u : units) {
        nameWidth = std::max(nameWidth, int(u.name.size()));
        addressWidth = std::max(addressWidth, int(u.address().size()));
    }
    for (const UnitEntry& u : units) {
        Job j;
        j.unit = u;
        QString problem;
        j.arguments = runArguments(u, problem);
        if (!problem.isEmpty()) return refuse(problem);
        if (command == Command::Backup) {
            // Two names the file system may take for one ("A" and "A.total", or "a" and "A"
            // where case is not told apart) would have one backup replace the other.
            const QString destination = j.arguments.last();
            if (destinations.contains(destination.toCaseFolded()))
                return refuse(QStringLiteral("%1: its backup file %2 is another unit's too")
                                  .arg(u.name, destination));
            destinations.insert(destination.toCaseFolded());
        }
        // Only check or apply for a unit without an expect gives empty arguments here, because a
        // backup problem has already been refused above.
        if (j.arguments.isEmpty()) {
            // Nothing to check or apply without an expect: the unit is not contacted.
            j.done = true;
            j.outcome = Outcome::WithoutExpect;
            j.lines << head(u) + (command == Command::Check
                                      ? QStringLiteral("no expect given: not checked")
                                      : QStringLiteral("no expect given: nothing applied"));
        }
        jobs.push_back(std::move(j));
    }
    return true;
}

QStringList UnitsRun::runArguments(const UnitEntry& u, QString& problem) const {
    // A unit without an expect is not run for check or apply; status and backup always run.
    if ((command == Command::Check || command == Command::Apply) && u.expect.isEmpty()) return {};
    QStringList a{QStringLiteral("--host"), u.host, QStringLiteral("--port"),
                  QString::number(u.port)};
    switch (command) {
    case Command::Status:
    case Command::Check:
        // Every setting with the preset, mutes and bypass; compared here with the expect.
        return a << QStringLiteral("get") << kJson;
    case Command::Apply:
        return a << QStringLiteral("apply") << u.expectPath;
    case Command::Backup:
        break;
    }
    // The backup file is the unit's name inside the backup folder, made into a file name by
    // PresetFiles::AllPresetsFileName; writeProblem checks it against --force now, before any unit
    // is contacted.
    const QString destination =
        PresetFiles::AllPresetsFileName(QDir(backupFolder).filePath(u.name));
    problem = CliArgs::writeProblem(destination, force);
    if (!problem.isEmpty()) {
        problem = QStringLiteral("%1: %2").arg(u.name, problem);
        return {};
    }
    a << QStringLiteral("backup");
    if (force) a << CliArgs::kForce;
    return a << QStringLiteral("--") << destination;
}

bool UnitsRun::addressBusy(const QString& address) const {
    // A job counts as busy only while it has a process and is not done; host and port are compared
    // without case, so "Host:5000" and "host:5000" are one address and take turns.
    return std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) {
        return j.process && !j.done && j.unit.address().compare(address, Qt::CaseInsensitive) == 0;
    });
}

void UnitsRun::startMore() {
    // Scans in file order, so earlier units start first; the loop stops once jobsAtOnce runs are
    // going.
    for (std::size_t i = 0; i < jobs.size() && running < jobsAtOnce; ++i) {
        Job& j = jobs[i];
        // Skips units that are finished, already running, or behind an address another run is
        // using; those are looked at again on the next startMore.
        if (j.done || j.process || addressBusy(j.unit.address())) continue;
        j.process = std::make_unique<QProcess>();
        QProcess* p = j.process.get();
        p->setProgram(program);
        p->setArguments(j.arguments);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setStandardInputFile(QProcess::nullDevice());
        // The index i stays valid because jobs is not added to after prepareJobs; both handlers
        // lead to runEnded, whose done check keeps a unit from being counted twice.
        connect(p, &QProcess::finished, this, [this, i](int exitCode, QProcess::ExitStatus s) {
            runEnded(i, exitCode, s == QProcess::CrashExit, QString());
        });
        connect(p, &QProcess::errorOccurred, this, [this, i, p](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) runEnded(i, -1, true, p->errorString());
        });
        // Counted before start(), so that a failure to start reported at once by runEnded leaves
        // running at the right count.
        ++running;
        p->start();
    }
    printReady();
    // Also reached on the first pass when no unit needed a run (every unit without an expect);
    // finish then reports at once.
    if (std::all_of(jobs.begin(), jobs.end(), [](const Job& j) { return j.done; })) finish();
}

void UnitsRun::runEnded(std::size_t index, int exitCode, bool crashed, const QString& failure) {
    Job& j = jobs[index];
    // Ignores a second report for the same run, for example a failure to start followed by
    // finished.
    if (j.done) return;
    j.done = true;
    --running;
    const QByteArray printed = j.process->readAllStandardOutput();
    QString why = reasonOf(QString::fromUtf8(j.process->readAllStandardError()));
    // A crash and a failure to start both give exit code -1; a failure text means the program
    // could not be started at all.
    if (crashed) {
        exitCode = -1;
        why = failure.isEmpty() ? QStringLiteral("its run ended abnormally")
                                : QStringLiteral("cannot run %1: %2").arg(program, failure);
    }
    // For status and check, the output is parsed only after a clean exit; otherwise the reason
    // alone is passed on and the unit counts as not reached.
    if (command == Command::Status || command == Command::Check)
        takeSettings(j, exitCode == 0 ? printed : QByteArray(), exitCode == 0 ? QString() : why);
    else
        takeResult(j, exitCode,
                   QString::fromUtf8(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts), why);
    // The next units start from the event loop, not from inside this run's signal.
    QTimer::singleShot(0, this, &UnitsRun::startMore);
}

// Status and check: the unit's settings as its run printed them (get --json).
void UnitsRun::takeSettings(Job& j, const QByteArray& document, const QString& why) {
    // The JSON element is built for every command but is printed only for status --json.
    const UnitEntry& u = j.unit;
    j.object = QJsonObject{{QStringLiteral("name"), u.name},
                           {QStringLiteral("host"), u.host},
                           {QStringLiteral("port"), int(u.port)},
                           {QStringLiteral("unit"), u.unit}};
    if (!u.expect.isEmpty()) j.object.insert(QStringLiteral("expect"), u.expect);
    UnitSettings::DocumentReading doc;
    if (why.isEmpty()) {
        doc = UnitSettings::ReadDocument(document);
        const SettingValue* number = valueOf(doc.settings, SettingKind::PresetNumber);
        // A document without a current preset counts as unreadable, so doc.ok also means the
        // preset number is there.
        if (doc.ok && !number) doc.errors << QStringLiteral("no current preset");
        doc.ok = doc.ok && number;
    }
    if (!why.isEmpty() || !doc.ok) {
        const QString reason = why.isEmpty() ? QStringLiteral("its settings could not be read: ") +
                                                   doc.errors.join(QStringLiteral("; "))
                                             : why;
        j.outcome = Outcome::NotReached;
        j.lines << head(u) + QStringLiteral("not reached: ") + reason;
        j.object.insert(QStringLiteral("reached"), false);
        j.object.insert(QStringLiteral("reason"), reason);
        return;
    }
    const Settings& s = doc.settings;
    // This cannot be null here, because doc.ok was cleared above when the preset number was
    // missing.
    const int preset = valueOf(s, SettingKind::PresetNumber)->step;
    const SettingValue* nameValue = valueOf(s, SettingKind::PresetName);
    const QString presetName = nameValue ? nameValue->text : QString();
    const SettingValue* bypassValue = valueOf(s, SettingKind::Bypass);
    const bool bypass = bypassValue && bypassValue->step != 0;
    QStringList muted;
    // Only outputs are listed: their channels follow the inputs, so output o is channel kInputs +
    // o.
    for (int o = 0; o < LXover::kOutputs; ++o) {
        const SettingValue* m = valueOf(s, SettingKind::Mute, LXover::kInputs + o);
        if (m && m->step != 0) muted << UnitWords::ChannelTag(LXover::kInputs + o);
    }
    const QStringList differences =
        u.expect.isEmpty() ? QStringList() : UnitSettings::Differences(s, u.expected);
    // No expect gives Reached; an expect with no differences gives AsExpected; otherwise Differs.
    j.outcome = u.expect.isEmpty()      ? Outcome::Reached
                : differences.isEmpty() ? Outcome::AsExpected
                                        : Outcome::Differs;
    // With 3 differences this is "3 differences"; it stays empty for a unit without an expect.
    const QString comparison = j.outcome == Outcome::AsExpected ? QStringLiteral("as expected")
                               : j.outcome == Outcome::Differs
                                   ? counted(int(differences.size()), "difference", "differences")
                                   : QString();
    j.object.insert(QStringLiteral("reached"), true);
    j.object.insert(QStringLiteral("currentPreset"), preset);
    j.object.insert(QStringLiteral("currentPresetLabel"), UnitWords::PresetLabel(preset));
    j.object.insert(QStringLiteral("presetName"), presetName);
    j.object.insert(QStringLiteral("mutedOutputs"), QJsonArray::fromStringList(muted));
    j.object.insert(QStringLiteral("bypass"), bypass);
    if (!u.expect.isEmpty()) {
        j.object.insert(QStringLiteral("asExpected"), differences.isEmpty());
        j.object.insert(QStringLiteral("differences"), int(differences.size()));
    }
    // Check prints the comparison, with the unit's value and the expect's value heading each
    // indented difference line.
    if (command == Command::Check) {
        j.lines << head(u) + (differences.isEmpty()
                                  ? comparison
                                  : comparison + QStringLiteral(" (unit | expect):"));
        j.lines << indented(differences);
        return;
    }
    // Status prints one line: the preset's label and name, the muted output tags or "none", bypass
    // on or off, and the comparison when there is an expect.
    QString line = head(u) + QStringLiteral("reached: ") + UnitWords::PresetLabel(preset);
    if (!presetName.isEmpty()) line += QLatin1Char(' ') + presetName;
    line += QStringLiteral(", muted: ") +
            (muted.isEmpty() ? QStringLiteral("none") : muted.join(QLatin1Char(' ')));
    line += bypass ? QStringLiteral(", bypass on") : QStringLiteral(", bypass off");
    if (!comparison.isEmpty()) line += QStringLiteral(", ") + comparison;
    j.lines << line;
}

// Backup and apply: what the unit's run reported, under a line that says how it went.
void UnitsRun::takeResult(Job& j, int exitCode, const QStringList& printed, const QString& why) {
    const UnitEntry& u = j.unit;
    // A backup run's first line becomes the unit's line after its head, with its first letter
    // lowered to read on from the columns; the other lines are indented below.
    if (exitCode == 0 && command == Command::Backup) {
        j.outcome = Outcome::BackedUp;
        QString said = printed.value(0);
        if (!said.isEmpty()) said[0] = said[0].toLower();
        j.lines << head(u) + said;
        j.lines << indented(printed.mid(1));
        return;
    }
    if (exitCode == 0) {
        // A "Nothing to change" line means the unit already held its expect, so it counts as as
        // expected and that line itself is not repeated.
        const bool nothing = std::any_of(printed.begin(), printed.end(), [](const QString& l) {
            return l.startsWith(QLatin1String("Nothing to change"));
        });
        j.outcome = nothing ? Outcome::AsExpected : Outcome::Applied;
        j.lines << head(u) + (nothing ? QStringLiteral("as expected: nothing sent")
                                      : QStringLiteral("applied:"));
        QStringList rest;
        for (const QString& l : printed)
            if (!l.startsWith(QLatin1String("Nothing to change"))) rest << l;
        j.lines << indented(rest);
        return;
    } else if (exitCode == CliTool::BadInput) {
        // Refused by the unit's own checks (a plan the unit's values do not allow, a file
        // that appeared meanwhile): nothing was sent or written.
        j.outcome = Outcome::Refused;
        j.lines << head(u) + QStringLiteral("refused: ") + why;
    } else {
        j.outcome = Outcome::NotReached;
        j.lines << head(u) + QStringLiteral("failed: ") + why;
    }
    j.lines << indented(printed);
}

// Pads name and address to the widest in the file so the columns line up; with names "FOH-L" and
// "SUB", "SUB" gets two extra spaces.
QString UnitsRun::head(const UnitEntry& u) const {
    return u.name.leftJustified(nameWidth) + QStringLiteral("  ") +
           u.address().leftJustified(addressWidth) + QStringLiteral("  ");
}

void UnitsRun::printReady() {
    // Prints only the run of finished units at the front: if unit 3 ends before unit 2, its lines
    // wait until unit 2 is done. With --json the index still moves on, but nothing is printed.
    for (; nextToPrint < jobs.size() && jobs[nextToPrint].done; ++nextToPrint) {
        if (json) continue; // one array at the end
        for (const QString& line : jobs[nextToPrint].lines)
            out << line << '\n';
    }
    out.flush();
}

QString UnitsRun::outcomeWords(Outcome o, int n) const {
    // NotReached is worded "not reached" for status and check and "failed" for backup and apply,
    // matching the head lines of takeResult.
    const bool served = command == Command::Status || command == Command::Check;
    switch (o) {
    case Outcome::AsExpected:
        return QString::number(n) + QStringLiteral(" as expected");
    case Outcome::Differs:
        return counted(n, "differs", "differ");
    case Outcome::Reached:
        return QString::number(n) + QStringLiteral(" reached");
    case Outcome::BackedUp:
        return QString::number(n) + QStringLiteral(" backed up");
    case Outcome::Applied:
        return QString::number(n) + QStringLiteral(" applied");
    case Outcome::WithoutExpect:
        return QString::number(n) + QStringLiteral(" without expect");
    case Outcome::Refused:
        return QString::number(n) + QStringLiteral(" refused");
    case Outcome::NotReached:
    case Outcome::Count:
        break;
    }
    return QString::number(n) +
           (served ? QStringLiteral(" not reached") : QStringLiteral(" failed"));
}

void UnitsRun::finish() {
    // Pending startMore calls can each find every job done, so only the first one reports.
    if (finishedOnce) return;
    finishedOnce = true;
    std::array<int, std::size_t(Outcome::Count)> counts{};
    QJsonArray array;
    for (const Job& j : jobs) {
        ++counts[std::size_t(j.outcome)];
        array.append(j.object);
    }
    QStringList parts;
    // Parts follow the Outcome order and leave out zero counts, so 2 backups and 1 failure give "3
    // units: 2 backed up, 1 failed".
    for (std::size_t o = 0; o < counts.size(); ++o)
        if (counts[o] > 0) parts << outcomeWords(Outcome(o), counts[o]);
    const QString summary = counted(int(jobs.size()), "unit", "units") + QStringLiteral(": ") +
                            parts.join(QStringLiteral(", "));
    if (json) {
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        out.flush();
        err << summary << Qt::endl; // the standard output stays one JSON document
    } else {
        out << summary << '\n';
        out.flush();
    }
    const auto any = [&](Outcome o) { return counts[std::size_t(o)] > 0; };
    // Not reached or refused outweighs differs; units without an expect, reached, backed up and
    // applied all leave the code at 0.
    code = any(Outcome::NotReached) || any(Outcome::Refused) ? Trouble
           : any(Outcome::Differs)                           ? SomeDiffer
                                                             : AllAsExpected;
    emit finished(code);
}
