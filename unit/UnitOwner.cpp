#include "UnitOwner.h"

#include "Lcmd.h"
#include "ReplyModelHooks.h"

#include <QCoreApplication>

#include <algorithm>

UnitOwner::UnitOwner(QObject* parent) : QObject(parent) {
    // Every value of the unit is held to its range as it enters the model; each one moved,
    // and a preset number that was not taken, leaves a line in the session's log.
    const auto log = [this](const QString& line) { link.log(line); };
    presetModel.log = log;

    ReplyHandler::ShellHooks shell;
    shell.updateMeters = [this](const std::vector<uint8_t>& payload) {
        emit metersReceived(payload);
    };
    shell.showDeviceOnline = [this](int unit) { emit deviceOnline(unit); };
    shell.applyToEditor = [this] { emit stateLoaded(); };
    shell.recallBlock = [this](const LCmd& answer) {
        if (hasModel()) engine.OnRecallBlock(answer.payload);
    };
    shell.uploadBlock = [this](const LCmd& answer) {
        if (hasModel()) engine.OnUploadBlock(answer.payload);
    };
    handler = std::make_unique<ReplyHandler>(
        link, ReplyModelHooks([this] { return xover.get(); }, log), std::move(shell));
    link.setFrameHandler(
        [this](const std::vector<uint8_t>& frame) { handler->OnRecComplete(frame); });

    editPath.setProtection(&guard);
    // While a preset transfer owns the link, edits wait: their frames would go out between
    // the transfer's.
    editPath.linkFree = [this] { return engine.running() == PresetTransfers::Kind::None; };
    // And a transfer waits while an action's changes are being sent in turns.
    engine.linkFree = [this] { return !editPath.applyingInTurn(); };
    presetModel.protection = &guard;
    connect(&link, &DeviceSession::connectedStep, this, [this] {
        QString error;
        if (!loadProtection(link.linkAddress(), &error)) emit protectionProblem(error);
    });
    connect(&engine, &PresetTransfers::finished, this,
            [this](PresetTransfers::Kind kind, PresetTransfers::Outcome outcome) {
                if (kind == PresetTransfers::Kind::Recall &&
                    outcome == PresetTransfers::Outcome::Done)
                    guardRecall();
            });
}

UnitOwner::~UnitOwner() {
    // No frame may reach the handler while the members go.
    link.setFrameHandler(nullptr);
}

void UnitOwner::FreeModel() {
    editPath.setModel(nullptr);
    xover.reset();
}

// --- the loudspeakers' protection -------------------------------------------------------

bool UnitOwner::loadProtection(const QString& unitAddress, QString* error) {
    return store.Load(unitAddress, guard, error);
}

std::vector<ProtectionBreach> UnitOwner::protectionBreaches() const {
    return hasModel() ? guard.breaches(*xover) : std::vector<ProtectionBreach>{};
}

void UnitOwner::guardRecall() {
    // The unit chose the values from its own memory: the outputs they put at risk are
    // silenced at once, before anything else reaches the unit.
    const std::vector<ProtectionBreach> breaches = protectionBreaches();
    if (breaches.empty()) return;
    editPath.muteAhead(OutputProtection::outputsOf(breaches));
    QStringList reasons;
    for (const ProtectionBreach& b : breaches)
        reasons << b.text.section(QStringLiteral(": "), 0, 0) + QStringLiteral(" muted: ") +
                       b.text.section(QStringLiteral(": "), 1);
    emit protectionMuted(reasons);
}

ProtectionStore::Mutes UnitOwner::mutesNow() const {
    ProtectionStore::Mutes mutes{};
    for (int o = 0; o < LXover::kOutputs; ++o)
        mutes[std::size_t(o)] = hasModel() && xover->GetMute(o) != 0;
    return mutes;
}

bool UnitOwner::muteAll(QString* error) {
    if (!hasModel()) {
        if (error) *error = QStringLiteral("there is no model of the unit");
        return false;
    }
    const QString address = link.linkAddress();
    const ProtectionStore::Mutes now = mutesNow();
    const bool allMuted = std::all_of(now.begin(), now.end(), [](bool m) { return m; });
    QString why;
    // Pressed twice, the second press must not replace the mutes from before the first.
    const bool keepEarlier = allMuted && store.LoadMutes(address, &why).has_value();
    const bool kept = keepEarlier || store.SaveMutes(address, now, &why);
    editPath.muteAhead({0, 1, 2, 3, 4, 5});
    if (!kept && error) *error = why;
    return kept;
}

UnitOwner::Restore UnitOwner::restoreMutes() {
    Restore r;
    const QString address = link.linkAddress();
    const std::optional<ProtectionStore::Mutes> kept = store.LoadMutes(address, &r.error);
    if (!kept) {
        if (r.error.isEmpty())
            r.error = QStringLiteral("no mutes are kept for the unit at %1").arg(address);
        return r;
    }
    if (!hasModel()) {
        r.error = QStringLiteral("there is no model of the unit");
        return r;
    }
    for (int o = 0; o < LXover::kOutputs; ++o) {
        const bool muted = (*kept)[std::size_t(o)];
        if ((xover->GetMute(o) != 0) == muted) continue;
        if (editPath.setMute(o, muted))
            ++r.changed;
        else if (!editPath.lastError().isEmpty())
            r.refused << editPath.lastError();
        else
            r.error = QStringLiteral("the link closed before every mute was sent");
    }
    r.ok = r.refused.isEmpty() && r.error.isEmpty();
    if (r.ok && !store.SaveMutes(address, std::nullopt, &r.error)) r.ok = false;
    return r;
}
