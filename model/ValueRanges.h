// The range of every value the unit keeps, and the routines that hold a model to it. Values
// from outside (files, the unit's replies) are checked against this one table: a file with a
// value out of range is refused, a reply's value is clamped into range as it enters the model.
#pragma once

#include "Lxover.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// Each kind of value the unit keeps; kinds share one range.
enum class FieldKind : uint8_t {
    ChannelGain,  // gain step of a channel, 0..104
    EqGain,       // gain step of an equaliser band, 0..48
    FreqStep,     // frequency step of a band or crossover, 0..300
    QIndex,       // index into the Q table, 0..100
    BandType,     // 0 Peak, 1 Low Shelf, 2 High Shelf
    Switch,       // bypass, mute, polarity: 0 or 1
    Source,       // 0 Input A, 1 Input B, 2 Sum1, 3 Sum2
    Delay,        // samples of 1/48 ms, 0..65280
    DelayUnit,    // 0 ms, 1 m, 2 ft
    Slope,        // crossover slope code 0..20
    Threshold,    // limiter threshold 0..180
    Ratio,        // limiter ratio 0..99
    Attack,       // limiter attack 0..199 ms
    Release,      // limiter release 0..999 ms (files write 100 ms as 1000; decoding undoes it)
    PresetNumber, // 0..9 factory, 10..69 user presets
};

struct FieldRange {
    FieldKind kind;
    int low;
    int high;
};

// One value of a model: its kind and where it sits, enough to name it in words.
struct FieldId {
    FieldKind kind;
    int channel;       // 0..7 (0 Input A, 1 Input B, 2..7 Output 1..6); -1 for unit-wide values
    int band;          // 0-based band, -1 when the value is not a band's
    const char* label; // what the value is: "frequency step", "limiter release", ...
};

// A value found outside its range, as it was found.
struct FieldValue {
    FieldId id;
    long value;
};

class ValueRanges {
  public:
    static constexpr int kKinds = 15;

    // Which values a check or a clamp covers: Preset is the signal chain a preset holds (what a
    // file or a stored preset carries); Live adds mute, whole-unit bypass and the delay units,
    // which only the unit's current state carries.
    enum class Scope { Preset, Live };

    // The range table, one row per kind, in the order of FieldKind.
    static const std::array<FieldRange, kKinds>& Table();
    static FieldRange Range(FieldKind kind);
    static bool Holds(FieldKind kind, long value);
    static long Clamp(FieldKind kind, long value);

    // "Input A band 1 frequency step", "Output 3 limiter release", "Output delay unit".
    static QString Name(const FieldId& id);
    // The name and the value found: "Input A band 1 frequency step 65535".
    static QString Describe(const FieldValue& field);

    // Every value of the model outside its range, channel by channel (Input A, Input B,
    // Output 1..6; per channel its bands, gain and delay, then the output's own values), then
    // the unit-wide ones.
    static std::vector<FieldValue> OutOfRange(const LXover& model, Scope scope);
    // Brings every value of the model into its range; returns the values that were moved, with
    // the values they had.
    static std::vector<FieldValue> ClampInto(LXover& model, Scope scope);

    // The values a parameter command (gain, band, delay, crossover, limiter, source, polarity,
    // mute, delay unit) carries that lie outside their ranges, in words; channel, output, band
    // and side numbers are checked too, and a payload of the wrong length is named. Other codes
    // carry no parameter values: empty.
    static QStringList CommandOutOfRange(const LCmd& command);

    // Calls f(id, value) for every value of the model in scope, in the order OutOfRange lists
    // them; value is a reference to the model's field (int32_t or uint8_t).
    template <typename Model, typename F> static void ForEachField(Model& m, Scope scope, F&& f);
};

template <typename Model, typename F> void ValueRanges::ForEachField(Model& m, Scope scope, F&& f) {
    using K = FieldKind;
    auto bandFields = [&f](int ch, int b, auto& band) {
        f(FieldId{K::EqGain, ch, b, "gain step"}, band.gainIndex);
        f(FieldId{K::FreqStep, ch, b, "frequency step"}, band.freqIndex);
        f(FieldId{K::QIndex, ch, b, "Q index"}, band.qIndex);
        f(FieldId{K::BandType, ch, b, "type"}, band.type);
        f(FieldId{K::Switch, ch, b, "bypass"}, band.bypass);
    };
    for (int i = 0; i < LXover::kInputs; ++i) {
        const auto ii = std::size_t(i);
        for (int b = 0; b < LXover::kInBands; ++b)
            bandFields(i, b, m.inPeq[ii][std::size_t(b)]);
        f(FieldId{K::ChannelGain, i, -1, "gain step"}, m.gain[ii]);
        f(FieldId{K::Delay, i, -1, "delay"}, m.inDelay[ii]);
    }
    for (int o = 0; o < LXover::kOutputs; ++o) {
        const auto oo = std::size_t(o);
        const int ch = LXover::kInputs + o;
        for (int b = 0; b < LXover::kOutBands; ++b)
            bandFields(ch, b, m.outPeq[oo][std::size_t(b)]);
        f(FieldId{K::ChannelGain, ch, -1, "gain step"}, m.gain[std::size_t(ch)]);
        f(FieldId{K::Delay, ch, -1, "delay"}, m.outDelay[oo]);
        f(FieldId{K::Source, ch, -1, "source"}, m.mixSource[oo]);
        f(FieldId{K::Switch, ch, -1, "polarity"}, m.polarity[oo]);
        if (scope == Scope::Live) f(FieldId{K::Switch, ch, -1, "mute"}, m.mute[oo]);
        auto& x = m.xover[oo];
        f(FieldId{K::Slope, ch, -1, "high-pass slope"}, x.hpSlope);
        f(FieldId{K::FreqStep, ch, -1, "high-pass frequency step"}, x.hpFreqIndex);
        f(FieldId{K::Slope, ch, -1, "low-pass slope"}, x.lpSlope);
        f(FieldId{K::FreqStep, ch, -1, "low-pass frequency step"}, x.lpFreqIndex);
        auto& l = m.limiter[oo];
        f(FieldId{K::Ratio, ch, -1, "limiter ratio"}, l.ratio);
        f(FieldId{K::Attack, ch, -1, "limiter attack"}, l.attack);
        f(FieldId{K::Release, ch, -1, "limiter release"}, l.release);
        f(FieldId{K::Threshold, ch, -1, "limiter threshold"}, l.threshold);
    }
    if (scope == Scope::Live) {
        f(FieldId{K::Switch, -1, -1, "Whole-unit bypass"}, m.bypassAll);
        f(FieldId{K::DelayUnit, -1, -1, "Input delay unit"}, m.delayUnit[0]);
        f(FieldId{K::DelayUnit, -1, -1, "Output delay unit"}, m.delayUnit[1]);
    }
}
