// Feeds arbitrary bytes as a settings document (what apply and diff read): reading must
// never crash, a document that passes the check has no two keys of one object alike in any
// case, and it only ever gives values within the unit's ranges, whose commands carry nothing
// out of range either.
#include "UnitSettings.h"
#include "ValueRanges.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// Whether some object holds two keys that differ in case only (keys given twice with the same
// spelling are lost by the parser, so the raw-text check alone sees those).
bool keysAlikeInCase(const QJsonValue& v) {
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            if (keysAlikeInCase(item)) return true;
        return false;
    }
    if (!v.isObject()) return false;
    const QJsonObject o = v.toObject();
    std::set<QString> folded;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!folded.insert(it.key().toCaseFolded()).second || keysAlikeInCase(it.value()))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const UnitSettings::DocumentReading r = UnitSettings::ReadDocument(json);
    if (!r.ok) return 0;
    if (keysAlikeInCase(QJsonDocument::fromJson(json).object())) std::abort();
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
