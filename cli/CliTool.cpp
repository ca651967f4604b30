#include "CliTool.h"

#include "CliArgs.h"
#include "ConnectionSettings.h"
#include "FilterText.h"
#include "FilterTextResponse.h"
#include "FitCommand.h"
#include "OutputProtection.h"
#include "PresetFiles.h"
#include "ResponseCommand.h"
#include "UnitWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <optional>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

using Kind = PresetTransfers::Kind;
using Outcome = PresetTransfers::Outcome;

namespace {

// The preset name as text: its single-byte characters up to the first zero byte, anything
// unprintable shown as "?", trailing spaces dropped.
QString presetNameText(const LXover& m) {
    QString name;
    for (const char c : m.GetPresetName()) {
        if (c == '\0') break;
        const auto u = uchar(c);
        name += (u < 0x20 || u == 0x7F) ? QChar(u'?') : QChar(u);
    }
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

} // namespace

CliTool::CliTool(QTextStream& out, QTextStream& err, bool errIsTerminal)
    : out(out), err(err), terminal(errIsTerminal) {
    session.setManualTicks(true); // no poll: each command is one short exchange
    connect(&unit, &UnitOwner::deviceOnline, this, [this](int) { online = true; });
    connect(&session, &DeviceSession::offlineReason, this,
            [this](const QString& reason) { offlineReason = reason; });
    // The counts run over what holds data: the stored presets of a backup or restore, the
    // commands of a load.
    connect(&transfers, &PresetTransfers::progressChanged, this, [this](Kind kind, int, int) {
        const char* what = kind == Kind::Upload     ? "backup"
                           : kind == Kind::Download ? "restore"
                                                    : "load";
        if (kind != Kind::Recall)
            progress(QString::fromLatin1(what), transfers.doneCount(), transfers.totalCount());
    });
    connect(&transfers, &PresetTransfers::finished, this,
            [this](Kind, Outcome outcome, const QString& message) {
                endProgress();
                lastOutcome = outcome;
                lastMessage = message;
            });
    // A recalled preset that breaks the loudspeaker protection has had outputs muted.
    connect(&unit, &UnitOwner::protectionMuted, this, [this](const QStringList& reasons) {
        for (const QString& line : reasons)
            this->out << line << '\n';
        this->out.flush();
    });
    // A recall cut short leaves the unit's current preset unknown to the tool.
    transfers.recallUnchangedText = QStringLiteral("the recall was not confirmed.");
}

QString CliTool::usage() {
    return QStringLiteral(
               "usage: zendrio-cli [--host H] [--port P] [--config FILE] "
               "status [--json] | backup FILE.total [--force] | restore FILE.total | recall PRESET "
               "| "
               "load FILE.single [--allow-jump] | save FILE.single [--force] | "
               "eq-export CHANNEL [FILE] [--force] | "
               "eq-import CHANNEL FILE [--allow-partial] [--allow-jump] [--file-channel NAME] | "
               "get [--from FILE.single] [--json] | "
               "set PATH VALUE [PATH VALUE ...] [--allow-jump] | "
               "apply FILE.json|FILE.single [--allow-jump] | "
               "diff A B | protect [--json] | protect OUT KEY VALUE [KEY VALUE ...] | "
               "protect OUT --clear | mute-all | restore-mutes | help [COMMAND] | ") +
           ResponseCommand::usage() + QStringLiteral(" | ") + FitCommand::usage();
}

QString CliTool::presetLabel(int number) {
    return UnitWords::PresetLabel(number);
}

int CliTool::parsePreset(const QString& text) {
    return UnitWords::PresetOfLabel(text);
}

int CliTool::parseChannel(const QString& text) {
    const int tagged = UnitWords::ChannelOfTag(text);
    if (tagged >= 0) return tagged;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 && n < LXover::kChannels ? n : -1;
}

int CliTool::fail(int code, const QString& line) {
    endProgress();
    err << "zendrio-cli: " << line << Qt::endl;
    return code;
}

void CliTool::progress(const QString& what, int value, int maximum) {
    if (!terminal || maximum <= 0) return;
    err << '\r' << what << ": " << value << '/' << maximum;
    err.flush();
    progressOpen = true;
}

void CliTool::endProgress() {
    if (!progressOpen) return;
    err << '\n';
    err.flush();
    progressOpen = false;
}

// The editor's "config.ini" (section "config", keys "Server---IP" and "Server-Port"), read as
// the editor reads it: the given file, or the one beside this program, or the one in the
// user's configuration folder.
bool CliTool::readDefaults(const QString& configPath, Target& target) {
    const QString fileName = QLatin1String(ConnectionSettings::FileName);
    QStringList candidates;
    if (!configPath.isEmpty()) {
        if (!QFileInfo::exists(configPath)) return false;
        candidates << configPath;
    } else {
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
        const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (!user.isEmpty())
            candidates << QDir(user).filePath(QStringLiteral("zendrio/") + fileName);
    }
    for (const QString& path : candidates) {
        const ConnectionSettings::Stored stored = ConnectionSettings::ReadFile(path);
        if (!stored.exists) continue;
        const QString host = stored.address;
        bool ok = false;
        const uint port = stored.port.toUInt(&ok);
        if (!host.isEmpty()) target.host = host;
        if (ok && port > 0 && port <= 65535) target.port = quint16(port);
        break;
    }
    return true;
}

bool CliTool::connectUnit(const Target& target) {
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&session, &DeviceSession::offlineReason, &loop, &QEventLoop::quit);
    connect(&session, &DeviceSession::socketDisconnected, &loop, &QEventLoop::quit);
    QTimer stallWatch; // the session's connect watch runs on ticks here
    connect(&stallWatch, &QTimer::timeout, &session, &DeviceSession::checkConnectStall);
    stallWatch.start(DeviceSession::ConnectWatchMs);
    QTimer onlineCheck;
    connect(&onlineCheck, &QTimer::timeout, &loop, [this, &loop] {
        if (online) loop.quit();
    });
    onlineCheck.start(20);
    timeout.start(ConnectTimeoutMs);
    session.openLink(target.host, target.port);
    loop.exec();
    if (online) {
        session.ResumePolling();
        return true;
    }
    if (offlineReason.isEmpty())
        offlineReason = QStringLiteral("No answer from the unit at %1:%2")
                            .arg(target.host)
                            .arg(target.port);
    session.msock.abort();
    return false;
}

PresetTransfers::Outcome CliTool::waitForTransfer(QString* message) {
    if (transfers.running() != Kind::None) {
        QEventLoop loop;
        auto c = connect(&transfers, &PresetTransfers::finished, &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(c);
    }
    if (message) *message = lastMessage;
    return lastOutcome;
}

bool CliTool::waitForQueue() {
    if (!session.queueIdle()) {
        QEventLoop loop;
        session.whenQueueIdle(&loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    return session.takeHandedOver();
}

int CliTool::applyWaiting(const std::vector<UnitSettings::Change>& changes,
                          const UnitEdits::ApplyOptions& options) {
    std::optional<int> whole;
    QEventLoop loop;
    unit.edits().applyInTurn(changes, options, [&](int sent) {
        whole = sent;
        loop.quit();
    });
    if (!whole) loop.exec();
    return *whole;
}

int CliTool::run(const QStringList& args) {
    // Everything about the arguments is checked before the unit is contacted.
    const CliArgs::Parsed a = CliArgs::parse(args);
    switch (a.action) {
    case CliArgs::Action::Help:
        return help(QStringList());
    case CliArgs::Action::Version:
        out << CliArgs::version() << '\n';
        out.flush();
        return Done;
    case CliArgs::Action::Refuse:
        return fail(BadInput, a.problem);
    case CliArgs::Action::Run:
        break;
    }
    force = a.has(CliArgs::kForce);
    const QString& command = a.command;

    // The settings file gives the defaults; --host and --port given on the line win.
    Target target;
    if (!readDefaults(a.config, target))
        return fail(BadInput, QStringLiteral("cannot read the settings file ") + a.config);
    if (a.hostGiven) target.host = a.host;
    if (a.portGiven) target.port = a.port;
    if (command == QLatin1String("protect")) return protect(a.words, target);
    // Whatever may change the unit's parameters is checked against the loudspeaker
    // protection kept for it; a protection that cannot be read stops it before anything is
    // sent. The panic mute needs none and is never stopped.
    static const QStringList guarded = {
        QStringLiteral("set"),    QStringLiteral("apply"),     QStringLiteral("load"),
        QStringLiteral("restore"), QStringLiteral("eq-import"), QStringLiteral("recall"),
        QStringLiteral("restore-mutes"), QStringLiteral("fit")};
    if (guarded.contains(command)) {
        QString problem;
        if (!loadProtection(target, problem))
            return failAll(BadInput, {problem, QStringLiteral("nothing was sent")});
    }
    allowJump = a.has(QStringLiteral("--allow-jump"));
    if (isSettingsCommand(command)) return runSettings(command, a.words, target);

    if (command == QLatin1String("fit")) return fit(a.words, target);
    // A response from a preset file needs no unit; otherwise the unit's live parameters.
    if (command == QLatin1String("response")) {
        ResponseCommand response;
        const QString problem = response.Parse(a.words);
        if (!problem.isEmpty()) return fail(BadInput, problem);
        if (!response.usesFile() && !connectUnit(target)) return fail(UnitFailed, offlineReason);
        const QString error = response.Print(response.usesFile() ? response.fileParameters() : model, out);
        if (!response.usesFile()) session.GoOffline();
        return error.isEmpty() ? int(Done) : fail(BadInput, QStringLiteral("response: ") + error);
    }

    // Files to read are read and checked before the unit is contacted too.
    if (command == QLatin1String("eq-import")) {
        const TextFile::Read r = FilterText::ReadFile(a.readPath);
        if (!r.ok) return fail(BadInput, QStringLiteral("%1: %2").arg(a.readPath, r.error));
        filterText = r.text;
        allowPartial = a.has(QStringLiteral("--allow-partial"));
        fileChannel = a.values.value(QStringLiteral("--file-channel"));
        // Which of the text's channels to take is the caller's to say, before connecting.
        const FilterPlan channels = FilterText::Plan(FilterText::Parse(filterText), LXover(),
                                                     a.channel, {allowPartial, fileChannel});
        if (channels.needsFileChannel) return fail(BadInput, fileChannelRefusal(channels));
    }
    if (command == QLatin1String("restore")) {
        const PresetFiles::AllRead r = PresetFiles::ReadAllPresetsFile(a.readPath);
        if (!r.ok) return fail(BadInput, fileRefusal(a.readPath, r.message, r.detail));
        PresetFiles::TakeAllPresets(model, r.images);
        const QString refusal = unit.transferModel().presetSlotsRefusal();
        if (!refusal.isEmpty()) return fail(BadInput, a.readPath + QStringLiteral(": ") + refusal);
    }
    if (command == QLatin1String("load")) {
        const PresetFiles::SingleRead r = PresetFiles::ReadSingleFile(a.readPath);
        if (!r.ok) return fail(BadInput, fileRefusal(a.readPath, r.message, r.detail));
        const QString refusal = unit.transferModel().singleImageRefusal(r.image);
        if (!refusal.isEmpty()) return fail(BadInput, a.readPath + QStringLiteral(": ") + refusal);
        singleImage = r.image;
    }

    if (!connectUnit(target)) return fail(UnitFailed, offlineReason);

    int code = Done;
    if (command == QLatin1String("status"))
        code = status(a.has(QStringLiteral("--json")));
    else if (command == QLatin1String("backup"))
        code = backup(a.writePath);
    else if (command == QLatin1String("restore"))
        code = restore(a.readPath);
    else if (command == QLatin1String("recall"))
        code = recall(a.preset);
    else if (command == QLatin1String("load"))
        code = load(a.readPath);
    else if (command == QLatin1String("save"))
        code = save(a.writePath);
    else if (command == QLatin1String("eq-export"))
        code = eqExport(a.channel, a.writePath);
    else if (command == QLatin1String("mute-all"))
        code = muteAll();
    else if (command == QLatin1String("restore-mutes"))
        code = restoreMutes();
    else
        code = eqImport(a.channel, filterText, allowPartial);
    // What is still queued (the last command's pause, the gates after it) goes out first;
    // then the unit is left as the editor leaves it: the release command, the link closes.
    waitForQueue();
    session.GoOffline();
    waitForQueue(); // the release's pause, then the link closes
    return code;
}

// A file refused on reading, on one line: its name, the message, the system's reason if any.
QString CliTool::fileRefusal(const QString& path, const QString& message, const QString& detail) {
    return path + QStringLiteral(": ") + message.simplified() +
           (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'));
}

// A file appearing while the unit was being read is not replaced unasked either.
bool CliTool::mayWrite(const QString& path) {
    const QString problem = CliArgs::writeProblem(path, force);
    if (problem.isEmpty()) return true;
    fail(BadInput, problem);
    return false;
}

// --- commands ----------------------------------------------------------------------------

int CliTool::status(bool json) {
    QStringList channels;
    for (int ch = 0; ch < LXover::kChannels; ++ch)
        channels << model.GetChannelName(ch);
    QStringList stored;
    for (int k = 0; k < LXover::kUserPresets; ++k)
        if (model.presetFlags[size_t(k)]) stored << presetLabel(k + 10);
    const QString name = presetNameText(model);
    if (json) {
        QJsonObject o;
        o.insert(QStringLiteral("host"), session.linkAddress().section(QLatin1Char(':'), 0, -2));
        o.insert(QStringLiteral("port"), session.linkAddress().section(QLatin1Char(':'), -1).toInt());
        o.insert(QStringLiteral("unit"), session.currentUnit);
        o.insert(QStringLiteral("currentPreset"), model.presetNumber);
        o.insert(QStringLiteral("currentPresetLabel"), presetLabel(model.presetNumber));
        o.insert(QStringLiteral("presetName"), name);
        o.insert(QStringLiteral("channels"), QJsonArray::fromStringList(channels));
        o.insert(QStringLiteral("storedPresets"), QJsonArray::fromStringList(stored));
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        out << "Unit " << session.currentUnit << " at " << session.linkAddress() << '\n'
            << "Current preset: " << presetLabel(model.presetNumber) << ' ' << name << '\n'
            << "Channels: " << channels.join(QStringLiteral(", ")) << '\n'
            << "Stored user presets (" << stored.size() << "): " << stored.join(QLatin1Char(' '))
            << '\n';
    }
    out.flush();
    return Done;
}

int CliTool::backup(const QString& path) {
    if (!transfers.StartUpload()) return fail(UnitFailed, QStringLiteral("no unit to back up"));
    const int stored = transfers.totalCount(); // the stored presets the upload asks for
    QString message;
    if (waitForTransfer(&message) != Outcome::Done) return fail(UnitFailed, message);
    if (!mayWrite(path)) return BadInput;
    const auto r = PresetFiles::SaveAllPresetsFile(path, model);
    if (r.outcome != PresetFiles::SaveOutcome::Written)
        return fail(BadInput, QStringLiteral("cannot write %1: %2").arg(r.path, r.error));
    out << "Backed up " << stored << " stored presets to " << r.path << '\n';
    out.flush();
    return Done;
}

int CliTool::restore(const QString& path) {
    session.disarmWatchdog();
    transfers.Download();
    QString message;
    if (waitForTransfer(&message) != Outcome::Done) return fail(UnitFailed, message);
    out << "Restored " << transfers.doneCount() << " presets from " << path << '\n';
    out.flush();
    return Done;
}

int CliTool::recall(int preset) {
    // A user preset that holds nothing is not asked for: the unit would answer with another
    // preset (the editor's empty cell asks for F00), and the tool would report a recall of
    // a preset that does not exist.
    if (preset >= 10 && model.presetFlags[size_t(preset - 10)] == 0)
        return fail(UnitFailed, presetLabel(preset) + QStringLiteral(" holds no preset"));
    if (!transfers.RequestRecall(preset, true))
        return fail(UnitFailed, QStringLiteral("no unit to recall on"));
    QString message;
    if (waitForTransfer(&message) != Outcome::Done) return fail(UnitFailed, message);
    out << "Recalled " << presetLabel(preset) << ' ' << presetNameText(model) << '\n';
    out.flush();
    return Done;
}

int CliTool::load(const QString& path) {
    // Every gain the file gives, against the unit's: a rise of more than 6 dB is asked for.
    LXover file;
    file.DecodeSingleImage(singleImage);
    if (const int refused = refuseJumps(OutputProtection::gainsOf(file), allowJump);
        refused != Done)
        return refused;
    transfers.SendSingleFile(singleImage);
    QString message;
    if (waitForTransfer(&message) != Outcome::Done) return fail(UnitFailed, message);
    out << "Loaded " << path << " into the unit (" << transfers.doneCount() << " commands)\n";
    out.flush();
    return Done;
}

int CliTool::save(const QString& path) {
    if (!mayWrite(path)) return BadInput;
    const auto r = PresetFiles::SaveSingleFile(path, model);
    if (r.outcome != PresetFiles::SaveOutcome::Written)
        return fail(BadInput, QStringLiteral("cannot write %1: %2").arg(r.path.isEmpty() ? path : r.path, r.error));
    out << "Saved the live state to " << r.path << '\n';
    out.flush();
    return Done;
}

int CliTool::eqExport(int channel, const QString& path) {
    const QString text = FilterText::Export(model, channel);
    if (path.isEmpty()) {
        out << text;
        if (!text.endsWith(QLatin1Char('\n'))) out << '\n';
        out.flush();
        return Done;
    }
    if (!mayWrite(path)) return BadInput;
    const auto r = PresetFiles::WriteWholeFile(path, text.toUtf8());
    if (r.outcome != PresetFiles::SaveOutcome::Written)
        return fail(BadInput, QStringLiteral("cannot write %1: %2").arg(path, r.error));
    out << "Wrote the equaliser of " << FilterText::ChannelWords(channel) << " to " << path << '\n';
    out.flush();
    return Done;
}

QString CliTool::fileChannelRefusal(const FilterPlan& plan) {
    return plan.refusal + QStringLiteral(" Choose with --file-channel, for example "
                                         "--file-channel %1.")
                              .arg(plan.fileChannels.value(0));
}

int CliTool::eqImport(int channel, const QString& text, bool partial) {
    FilterText::Options options;
    options.allowPartial = partial;
    options.fileChannel = fileChannel;
    FilterPlan plan = FilterText::Plan(FilterText::Parse(text), model, channel, options);
    FilterTextResponse::Measure(plan);
    // The report comes first, whatever becomes of the import.
    for (const QString& line : plan.Report())
        out << line << '\n';
    out.flush();
    if (plan.needsFileChannel) return fail(BadInput, fileChannelRefusal(plan));
    if (!plan.ok || plan.bands.size() != FilterText::ChannelBands(model, channel).size())
        return fail(BadInput, plan.refusal.isEmpty()
                                  ? QStringLiteral("the filter text was not imported")
                                  : plan.refusal);
    // Every band goes through the edit path as an ordinary band change, bracketed and paced
    // as the editor sends it, the unchanged ones too. A band change the link does not take
    // ends the import: the bands after it would not arrive either. The import is checked
    // whole first: nothing of it goes when one band breaks a limit or rises too far.
    const std::size_t bands = plan.bands.size();
    std::vector<std::vector<UnitSettings::Change>> bandChanges;
    std::vector<UnitSettings::Change> all;
    for (std::size_t b = 0; b < bands; ++b) {
        const PeqBand& v = plan.bands[b];
        std::vector<UnitSettings::Change> band = UnitSettings::BandChanges(channel, int(b), v);
        all.insert(all.end(), band.begin(), band.end());
        bandChanges.push_back(std::move(band));
    }
    if (const int refused = refuseBreaches(all); refused != Done) return refused;
    if (const int refused = refuseJumps(all, allowJump); refused != Done) return refused;
    int sent = 0;
    for (const std::vector<UnitSettings::Change>& band : bandChanges) {
        // Each band once the one before it has gone out: a closed link shows before the next.
        const int done = applyWaiting(band, {UnitEdits::Routing::Page, true, true, true});
        if (done < 0) return fail(BadInput, unit.edits().lastError());
        if (done < 1) break;
        ++sent;
    }
    if (sent < int(bands))
        return fail(UnitFailed,
                    QStringLiteral("The link closed after %1 of %2 band commands; %3")
                        .arg(sent)
                        .arg(bands)
                        .arg(sent > 0 ? QStringLiteral("the unit holds part of the import.")
                                      : QStringLiteral("nothing of the import reached the unit.")));
    return Done;
}
