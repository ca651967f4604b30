#include "EditRecorder.h"

#include "EditLabels.h"
#include "UnitEdits.h"

#include <algorithm>
#include <memory>

EditRecorder::EditRecorder(const LXover& model, Apply apply, QObject* parent)
    : QObject(parent), model(model), apply(std::move(apply)) {}

EditRecorder::~EditRecorder() {
    if (followed) followed->companions = nullptr;
}

void EditRecorder::Follow(UnitEdits& edits) {
    followed = &edits;
    connect(&edits, &UnitEdits::changed, this, &EditRecorder::Record);
    connect(&edits, &UnitEdits::actionBegun, this, &EditRecorder::BeginAction);
    connect(&edits, &UnitEdits::actionEnded, this, &EditRecorder::EndAction);
    connect(&edits, &UnitEdits::refused, this, [this](const QString& reason) { refusal = reason; });
    // A change is checked with the copies Record will spread to its linked channels.
    edits.companions = [this](const std::vector<SettingChange>& changes) {
        if (replaying || spreading || links.Groups().empty()) return changes;
        return links.SpreadChanges(model, changes).changes;
    };
}

void EditRecorder::Record(const std::vector<SettingChange>& changes) {
    if (changes.empty()) return;
    // A change while no unit's state fills the editor (off line, or while a link comes up)
    // belongs to no unit: what the history holds no longer matches any unit.
    if (link != LinkState::Filled) madeOn.reset();
    if (replaying) return;
    if (spreading) { // the linked copies, as the edit path made them
        spreadChanges.insert(spreadChanges.end(), changes.begin(), changes.end());
        return;
    }
    std::vector<SettingChange> all = changes;
    if (!links.Groups().empty()) {
        // The model already holds the given changes; the spread adds each linked copy that
        // would change something after the change it copies.
        const ChannelLinks::Spread spread = links.SpreadChanges(model, changes);
        std::vector<SettingChange> copies;
        for (const SettingChange& c : spread.changes) {
            const bool given = std::any_of(changes.begin(), changes.end(), [&c](const auto& g) {
                return g.place == c.place && g.to == c.to;
            });
            if (!given) copies.push_back(c);
        }
        if (!copies.empty()) {
            spreading = true;
            spreadChanges.clear();
            apply(copies);
            spreading = false;
            all.insert(all.end(), spreadChanges.begin(), spreadChanges.end());
            spreadChanges.clear();
        }
    }
    if (actionDepth > 0) {
        actionChanges.insert(actionChanges.end(), all.begin(), all.end());
        return;
    }
    store(labelOf(all), all);
}

void EditRecorder::store(const QString& label, const std::vector<SettingChange>& changes) {
    compare.History().Record(label, changes, dragId);
    emit historyChanged();
}

QString EditRecorder::labelOf(const std::vector<SettingChange>& changes) {
    for (const SettingChange& c : changes)
        if (c.from != c.to) return EditLabels::Change(c.place, c.to);
    return QString();
}

void EditRecorder::BeginAction(const QString& label) {
    if (actionDepth++ == 0) {
        actionLabel = label;
        actionChanges.clear();
    }
}

void EditRecorder::EndAction() {
    if (actionDepth == 0 || --actionDepth > 0) return;
    std::vector<SettingChange> changes;
    changes.swap(actionChanges);
    store(actionLabel, changes);
}

void EditRecorder::BeginDrag() {
    if (dragId == 0) dragId = compare.History().NewMergeId();
}

void EditRecorder::EndDrag() {
    dragId = 0;
    compare.History().EndMerge();
}

// Not while changes of the recorder's own are still being handed to the edit path (a switch
// that waits for its commands lets the window's events in), nor while the owner says no.
// Nor while a link comes up and its unit's state has not yet filled the editor.
bool EditRecorder::mayApplyNow() const {
    return !replaying && !spreading && link != LinkState::Starting && (!mayApply || mayApply());
}

void EditRecorder::noteLinkLeft() {
    if (link == LinkState::Filled)
        heldAtDrop = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
}

void EditRecorder::LinkStarting() {
    noteLinkLeft();
    link = LinkState::Starting;
}

void EditRecorder::LinkDown() {
    noteLinkLeft();
    link = LinkState::Down;
}

bool EditRecorder::UnitFilled(const Unit& unit) {
    link = LinkState::Filled;
    const bool nothingKept = compare.Empty();
    std::optional<EditHistory::ClearReason> reason;
    if (!madeOn)
        reason = EditHistory::ClearReason::OffLine;
    else if (!(*madeOn == unit))
        reason = EditHistory::ClearReason::AnotherUnit;
    else if (heldAtDrop != UnitSettings::FromModel(model, UnitSettings::Scope::Live))
        reason = EditHistory::ClearReason::UnitChanged;
    madeOn = unit;
    heldAtDrop.clear();
    if (!reason) return false;
    if (nothingKept) { // nothing to lose: a fresh start says nothing
        compare = ABCompare();
        return false;
    }
    clearAll(*reason);
    return true;
}

// The history of both settings and the A/B pair go: A is active again, a copy of the unit.
void EditRecorder::clearAll(EditHistory::ClearReason reason) {
    EndDrag();
    const bool switched = compare.Started();
    compare = ABCompare();
    if (switched) emit activeChanged(compare.ActiveName());
    emit historyChanged();
    emit historyCleared(EditHistory::ClearedMessage(reason));
}

int EditRecorder::replay(const std::vector<SettingChange>& changes, const Apply& through) {
    if (changes.empty()) return 0;
    replaying = true;
    const int whole = through(changes);
    replaying = false;
    return whole;
}

bool EditRecorder::Undo() {
    EndDrag();
    if (!mayApplyNow()) return false;
    std::vector<SettingChange> back = compare.History().Undo();
    if (back.empty()) return false;
    if (replay(EditHistory::OrderForApply(model, std::move(back)), apply) < 0) {
        compare.History().Redo(); // refused (a limit of the loudspeakers): the step stays
        return false;
    }
    emit historyChanged();
    return true;
}

bool EditRecorder::Redo() {
    EndDrag();
    if (!mayApplyNow()) return false;
    std::vector<SettingChange> again = compare.History().Redo();
    if (again.empty()) return false;
    if (replay(EditHistory::OrderForApply(model, std::move(again)), apply) < 0) {
        compare.History().Undo(); // refused: the step stays to be redone
        return false;
    }
    emit historyChanged();
    return true;
}

void EditRecorder::Clear(EditHistory::ClearReason reason) {
    EndDrag();
    compare.History().Clear(reason);
    emit historyChanged();
    emit historyCleared(EditHistory::ClearedMessage(reason));
}

void EditRecorder::TransferFinished(PresetTransfers::Kind kind,
                                    PresetTransfers::Outcome outcome) {
    using Kind = PresetTransfers::Kind;
    using Outcome = PresetTransfers::Outcome;
    const bool done = outcome == Outcome::Done;
    switch (kind) {
    case Kind::Recall:
        if (done) Clear(EditHistory::ClearReason::Recall);
        break;
    case Kind::Store:
        if (done) Clear(EditHistory::ClearReason::Store);
        break;
    case Kind::Download:
        if (done) Clear(EditHistory::ClearReason::Download);
        break;
    case Kind::SingleFile:
        // A refused file changed nothing; any other end took the file into the model.
        if (outcome != Outcome::Refused) Clear(EditHistory::ClearReason::FileLoad);
        break;
    case Kind::Upload:
    case Kind::None:
        break;
    }
}

int EditRecorder::SwitchAB() {
    EndDrag();
    if (!mayApplyNow()) return 0;
    ABCompare before = compare;
    const std::vector<SettingChange> changes = compare.Switch(model);
    if (!applySwitch || changes.empty()) {
        const int whole = replay(changes, apply);
        switchApplied(std::move(before), changes.size(), whole);
        return whole < 0 ? 0 : int(changes.size());
    }
    // Undo, redo, another switch and a copy wait until the last change has gone out.
    replaying = true;
    auto refused = std::make_shared<bool>(false); // a refusal comes at once
    applySwitch(changes, [this, refused, before = std::move(before),
                          n = changes.size()](int whole) mutable {
        replaying = false;
        *refused = whole < 0;
        switchApplied(std::move(before), n, whole);
    });
    return *refused ? 0 : int(changes.size());
}

void EditRecorder::switchApplied(ABCompare before, std::size_t differing, int whole) {
    if (whole < 0) { // refused whole: the other settings stay kept, the active one active
        compare = std::move(before);
        return;
    }
    emit activeChanged(compare.ActiveName());
    if (whole < int(differing))
        emit switchCutShort(QStringLiteral("A/B switch cut short: %1 of %2 differing parameters "
                                           "reached the unit")
                                .arg(whole)
                                .arg(differing));
    emit historyChanged();
}

ChannelCopyPlan EditRecorder::CopyChannel(int source, const std::vector<int>& targets,
                                          ChannelParts parts) {
    ChannelCopyPlan plan = PlanChannelCopy(model, source, targets, parts);
    if (plan.ok && !mayApplyNow()) {
        plan.ok = false;
        plan.error = QStringLiteral("Wait until the preset transfer has ended.");
    }
    if (!plan.ok || plan.changes.empty()) return plan;
    BeginAction(plan.label);
    refusal.clear(); // a rise not confirmed changes nothing and is no refusal
    const int whole = apply(plan.changes);
    EndAction();
    if (whole < 0) {
        plan.ok = false;
        plan.error = refusal;
    }
    return plan;
}

void EditRecorder::SetLinks(ChannelLinks kept) {
    links = std::move(kept);
    emit linksChanged();
}

bool EditRecorder::LinkChannel(int channel, const std::vector<int>& others, ChannelParts parts,
                               QString* error) {
    if (others.empty()) {
        links.Unlink(channel);
        emit linksChanged();
        return true;
    }
    std::vector<int> group = others;
    group.push_back(channel);
    if (!links.Link(group, parts, error)) return false;
    emit linksChanged();
    return true;
}
