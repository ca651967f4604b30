// zendrio-cli's loudspeaker protection: the limits of each output kept on the PC for the unit
// (protect), the panic mute of all outputs and the restoring of the mutes as they were
// (mute-all, restore-mutes), and the checks set, apply, load and eq-import ask before sending:
// a value that breaks a limit and a gain rise of more than 6 dB at once (unless --allow-jump)
// are refused with exit status 2, and nothing is sent.
#include "CliTool.h"

#include "UnitWords.h"

#include <QJsonDocument>

namespace {

// Removed from the words wherever it stands by takeAllowJump, so a command that takes it may have
// it before, between or after its other words.
const QString kAllowJump = QStringLiteral("--allow-jump");
const QString kClear = QStringLiteral("--clear");
const QString kJson = QStringLiteral("--json");

QString protectUsage() {
    return QStringLiteral("usage: zendrio-cli protect [--json] | protect OUT KEY VALUE "
                          "[KEY VALUE ...] | protect OUT --clear (OUT: Out1..Out6; KEY: %1)")
        .arg(OutputProtection::Keys().join(QStringLiteral(", ")));
}

} // namespace

// A host H and port P give "H:P"; this text is the key under which the stored limits are looked up
// and saved.
QString CliTool::unitAddress(const Target& target) {
    return target.host + QLatin1Char(':') + QString::number(target.port);
}

// removeAll drops every copy and returns how many there were, so the flag counts once however
// often it is given, and the remaining words no longer hold it.
bool CliTool::takeAllowJump(QStringList& words) {
    return words.removeAll(kAllowJump) > 0;
}

bool CliTool::loadProtection(const Target& target, QString& problem) {
    if (unit.loadProtection(unitAddress(target), &problem)) return true;
    problem = QStringLiteral("cannot read the loudspeaker protection: ") + problem;
    return false;
}

// With allowJump nothing is checked. Otherwise every rise that OutputProtection::jumps finds gets
// its own line, so a refusal names all the offending places at once before the closing "nothing
// was sent".
int CliTool::refuseJumps(const std::vector<UnitSettings::Change>& changes, bool allowJump) {
    if (allowJump) return Done;
    QStringList lines;
    for (const GainJump& j : OutputProtection::jumps(model, changes))
        lines << QStringLiteral("%1: a rise of %2 dB at once; add --allow-jump to make it")
                     .arg(UnitSettings::PathText(j.place), QString::number(j.riseDb));
    if (lines.isEmpty()) return Done;
    return failAll(BadInput, lines + QStringList{QStringLiteral("nothing was sent")});
}

// The refusal comes back as one text whose parts are joined by "; ". Splitting it gives one
// "zendrio-cli:" line per broken limit, and an empty text means the changes keep every limit.
int CliTool::refuseBreaches(const std::vector<UnitSettings::Change>& changes) {
    const QString why = unit.protection().refusal(model, changes);
    if (why.isEmpty()) return Done;
    return failAll(BadInput, why.split(QStringLiteral("; ")) +
                                 QStringList{QStringLiteral("nothing was sent")});
}

// --- protect -----------------------------------------------------------------------------

int CliTool::protect(const QStringList& words, const Target& target) {
    const QString address = unitAddress(target);
    ProtectionStore& store = unit.protectionStore();
    OutputProtection limits;
    QString problem;
    // Even listing needs the store to be read, so a store that cannot be read is refused before
    // any word is looked at.
    if (!store.Load(address, limits, &problem)) return fail(BadInput, problem);

    // No words lists the limits and then checks the present values. "--json" alone prints only the
    // stored limits as a document and never contacts the unit.
    if (words.isEmpty() || words == QStringList{kJson}) {
        if (!words.isEmpty()) {
            out << QString::fromUtf8(QJsonDocument(limits.toJson()).toJson(QJsonDocument::Indented));
            out.flush();
            return Done;
        }
        out << "Loudspeaker protection of the unit at " << address << '\n';
        for (int o = 0; o < LXover::kOutputs; ++o)
            out << "  " << limits.line(o) << '\n';
        out.flush();
        return presentValues(limits, target);
    }

    const int channel = UnitWords::ChannelOfTag(words[0]);
    // Outputs are numbered after the inputs, so any channel number below kInputs is not an output
    // and is refused with the usage.
    if (channel < LXover::kInputs)
        return fail(BadInput, QStringLiteral("protect: \"%1\" is no output (Out1..Out6); %2")
                                  .arg(words[0], protectUsage()));
    const int output = channel - LXover::kInputs;
    const QStringList rest = words.mid(1);
    if (rest == QStringList{kClear}) {
        limits.clear(output);
    } else {
        if (rest.isEmpty() || rest.size() % 2 != 0)
            return fail(BadInput, QStringLiteral("protect: needs pairs of a key and a value; ") +
                                      protectUsage());
        QStringList problems;
        // Every pair is tried and every problem kept, so one run reports all the bad keys and
        // values. Limits changed so far exist only in memory and are dropped with the refusal,
        // since Save is never reached.
        for (int i = 0; i < rest.size(); i += 2) {
            const QString why = limits.set(output, rest[i], rest[i + 1]);
            if (!why.isEmpty()) problems << QStringLiteral("protect: ") + why;
        }
        if (!problems.isEmpty())
            return failAll(BadInput, problems + QStringList{QStringLiteral("nothing was kept")});
    }
    if (!store.Save(address, limits, &problem)) return fail(BadInput, problem);
    out << limits.line(output) << '\n';
    out.flush();
    return Done;
}

int CliTool::presentValues(const OutputProtection& limits, const Target& target) {
    // With no limit there is nothing to compare against, so the unit is not contacted.
    if (!limits.any()) {
        out << "Present values: no limits to check\n";
        out.flush();
        return Done;
    }
    // An unreachable unit is not a failure here: protect has already printed the stored limits, so
    // only the reason is shown and the status stays Done.
    if (!connectUnit(target)) {
        out << "Present values: not checked, " << offlineReason << '\n';
        out.flush();
        return Done;
    }
    // The lines are taken from the model while still online. The link is then closed and the queue
    // drained before anything is printed.
    const QStringList lines = limits.presentValues(model);
    session.GoOffline();
    waitForQueue();
    for (int i = 0; i < lines.size(); ++i)
        out << (i > 0 ? "  " : "") << lines[i] << '\n';
    out.flush();
    return Done;
}

// --- panic ---------------------------------------------------------------------------------

int CliTool::muteAll() {
    QString error;
    const bool kept = unit.muteAll(&error);
    // A closed link is reported first, since the mutes themselves may not have been sent.
    if (!waitForQueue())
        return fail(UnitFailed, QStringLiteral("The link closed before the mutes were sent"));
    out << "Muted Out1 to Out6\n";
    out.flush();
    // The mutes went out, so they are reported. Failing to keep the old mutes still ends with
    // UnitFailed, because restore-mutes would then have nothing to put back.
    if (!kept)
        return fail(UnitFailed,
                    QStringLiteral("the mutes from before could not be kept, so restore-mutes "
                                   "cannot put them back: ") +
                        error);
    return Done;
}

int CliTool::restoreMutes() {
    const UnitOwner::Restore r = unit.restoreMutes();
    waitForQueue();
    // A report is printed when any mute changed or the restore as a whole succeeded. The muted
    // list is read from the model after the queue has drained.
    if (r.changed > 0 || r.ok) {
        QStringList muted;
        for (int o = 0; o < LXover::kOutputs; ++o)
            if (model.GetMute(o)) muted << UnitWords::ChannelTag(LXover::kInputs + o);
        out << (r.refused.isEmpty() ? "Mutes restored" : "Mutes restored but for the outputs named")
            << "; muted now: "
            << (muted.isEmpty() ? QStringLiteral("none") : muted.join(QStringLiteral(", ")))
            << '\n';
        out.flush();
    }
    // Outputs left muted for breaking their protection take precedence and give BadInput, which
    // the help gives as exit status 2.
    if (!r.refused.isEmpty()) return failAll(BadInput, r.refused);
    // Any other error is UnitFailed once some mutes have changed, and BadInput when none did.
    if (!r.error.isEmpty()) return fail(r.changed > 0 ? UnitFailed : BadInput, r.error);
    return Done;
}
