#include "ABCompare.h"

void ABCompare::Start(const LXover& model) {
    const Settings now = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
    kept = {now, now};
    histories = {};
    active = Slot::A;
    started = true;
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
    kept[index(active)] = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
    UnitSettings::Plan plan = UnitSettings::PlanChanges(model, kept[index(other)]);
    active = other;
    return EditHistory::OrderForApply(model, std::move(plan.changes));
}
