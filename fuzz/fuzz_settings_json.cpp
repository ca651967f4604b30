// Feeds arbitrary bytes as a settings document (what apply and diff read): reading must
// never crash, and a document that passes the check only ever gives values within the unit's
// ranges, whose commands carry nothing out of range either.
#include "UnitSettings.h"
#include "ValueRanges.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const UnitSettings::DocumentReading r = UnitSettings::ReadDocument(json);
    if (!r.ok) return 0;
    LXover model;
    model.LoadFactoryPreset(0);
    const UnitSettings::Plan plan = UnitSettings::PlanChanges(model, r.settings);
    for (const auto& [place, value] : r.settings) {
        const SettingKind kind = UnitSettings::Paths()[std::size_t(place)].kind;
        if (UnitSettings::Settable(kind) && !UnitSettings::InRange(kind, value))
            std::abort();
    }
    if (!plan.ok) return 0;
    for (const UnitSettings::Change& c : plan.changes) {
        const SettingValue before = UnitSettings::Value(model, c.place);
        UnitSettings::Store(model, c.place, c.to);
        for (const LCmd& cmd : UnitSettings::Commands(before, model, c.place, 1))
            if (!ValueRanges::CommandOutOfRange(cmd).isEmpty()) std::abort();
    }
    if (!ValueRanges::OutOfRange(model, ValueRanges::Scope::Live).empty()) std::abort();
    return 0;
}
