/*
 * Holds the values the unit reports to their ranges as they enter the model, and turns each value
 * it had to move into a log line. TakeStateBlock lets the model take the block first. It then puts
 * back the old preset number when the new one is out of range, and clamps every field of the live
 * or preset scope only once the image is complete. TakePresetNumber checks a single reported
 * number before storing it.
 */
#include "UnitIntake.h"

#include "ValueRanges.h"

QString UnitIntake::ClampedLine(const FieldValue& field) {
    return QStringLiteral("value from the unit out of range: ") + ValueRanges::Describe(field) +
           QStringLiteral(", taken as ") +
           QString::number(ValueRanges::Clamp(field.id.kind, field.value));
}

QString UnitIntake::RefusedPresetLine(int number) {
    return QStringLiteral("preset number from the unit out of range: ") + QString::number(number) +
           QStringLiteral(", current preset kept");
}

QStringList UnitIntake::TakeStateBlock(LXover& model, const std::vector<uint8_t>& payload,
                                       bool live, BlockIntake* intake) {
    // Saved before the block is taken, because the model's own intake may overwrite presetNumber;
    // it is put back when the new number is out of range.
    const int keptNumber = model.presetNumber;
    const BlockIntake taken = model.TakeStateBlock(payload, live);
    if (intake) *intake = taken;
    QStringList lines;
    if (taken == BlockIntake::Dropped) return lines;
    const int number = model.presetNumber;
    if (!ValueRanges::Holds(FieldKind::PresetNumber, number)) {
        model.presetNumber = keptNumber;
        // The number is put back on every block taken, but the log line is given only with the
        // completing block, so a refused number is logged once.
        if (taken == BlockIntake::Completed) lines << RefusedPresetLine(number);
    }
    if (taken != BlockIntake::Completed) return lines;
    const auto scope = live ? ValueRanges::Scope::Live : ValueRanges::Scope::Preset;
    for (const FieldValue& f : ValueRanges::ClampInto(model, scope))
        lines << ClampedLine(f);
    return lines;
}

QStringList UnitIntake::TakePresetNumber(LXover& model, int number) {
    if (!ValueRanges::Holds(FieldKind::PresetNumber, number)) return {RefusedPresetLine(number)};
    model.presetNumber = number;
    return {};
}
