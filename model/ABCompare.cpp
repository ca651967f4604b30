/*
 * Keeps A and B as complete Live-scope snapshots taken from the model. Switch saves the model into
 * the active slot, plans only the differences to the other slot, and passes them through
 * EditHistory::OrderForApply before returning them for the caller to apply.
 */
#include "ABCompare.h"

void ABCompare::Start(const LXover& model) {
    const Settings now = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
    kept = {now, now};
    histories = {};
    active = Slot::A;
    started = true;
}

bool ABCompare::Empty() const {
    const auto blank = [](const EditHistory& h) {
        return h.UndoCount() == 0 && h.RedoCount() == 0;
    };
    return !started && blank(histories[0]) && blank(histories[1]);
}

QString ABCompare::ActiveName() const {
    return active == Slot::A ? QStringLiteral("A") : QStringLiteral("B");
}

std::vector<SettingChange> ABCompare::Switch(const LXover& model) {
    if (!started) { // B becomes a copy of A; A keeps the history it has so far
        const Settings now = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
        kept = {now, now};
        started = true;
    }
    const Slot other = active == Slot::A ? Slot::B : Slot::A;
    // The active slot is refreshed at every switch, so edits made since the last switch are what a
    // later switch back restores.
    kept[index(active)] = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
    UnitSettings::Plan plan = UnitSettings::PlanChanges(model, kept[index(other)]);
    active = other;
    return EditHistory::OrderForApply(model, std::move(plan.changes));
}
