/*
 * Holds the unit's value ranges in one table indexed by FieldKind, and checks either a whole model
 * or a single parameter command against it. Range reads the row at the kind's enum value, so the
 * rows must stay in enum order. OutOfRange and ClampInto both walk the model through ForEachField;
 * one only records values outside their range, the other also clamps them. CommandOutOfRange
 * instead decodes a command's payload using a per-code layout that gives each value's byte offset,
 * width and kind. It then reuses Holds and Describe, so its problems read like those found in a
 * model.
 */
#include "ValueRanges.h"

#include "UnitWords.h"
#include <algorithm>
#include <type_traits>

namespace {

using K = FieldKind;

// The unit's ranges, one row per kind, in the order of FieldKind.
constexpr std::array<FieldRange, ValueRanges::kKinds> kTable = {{
    {K::ChannelGain, 0, 104},
    {K::EqGain, 0, 48},
    {K::FreqStep, 0, 300},
    {K::QIndex, 0, 100},
    {K::BandType, 0, 2},
    {K::Switch, 0, 1},
    {K::Source, 0, 3},
    {K::Delay, 0, 65280},
    {K::DelayUnit, 0, 2},
    {K::Slope, 0, 20},
    {K::Threshold, 0, 180},
    {K::Ratio, 0, 99},
    {K::Attack, 0, 199},
    {K::Release, 0, 999},
    {K::PresetNumber, 0, 69},
}};

// How a parameter command addresses its value and how each payload byte is encoded.
enum class Address { Channel, Output, Side };
// Byte is one payload byte; Word is two bytes, high byte first. A Flag255 value fits only as 0 or
// 255, not by its kind's range.
enum class Encoding { Byte, Word, Flag255 }; // Flag255: 255 on, 0 off

// Where one value sits in a payload and how it is named when it is out of range; label becomes
// FieldId.label.
struct WireValue {
    std::size_t offset;
    Encoding encoding;
    FieldKind kind;
    const char* label;
};

// One parameter command: its code, how byte 0 addresses the target, and the values that follow.
struct CommandLayout {
    uint8_t code;
    Address address;
    bool withBand; // byte 1 is a band number of the channel
    std::vector<WireValue> values;
};

// The exact length a payload must have: one past the furthest value's last byte, and at least 1
// for the address byte. ChgPeq's bypass byte at offset 7 gives 8, Limit's threshold at 5 gives 6,
// and Delay's word at 1 gives 3.
std::size_t payloadLength(const CommandLayout& c) {
    std::size_t n = 1;
    for (const WireValue& v : c.values)
        n = std::max(n, v.offset + (v.encoding == Encoding::Word ? 2 : 1));
    return n;
}

// Built once on first use. CommandOutOfRange uses only the first entry with a given code.
const std::vector<CommandLayout>& layouts() {
    static const std::vector<CommandLayout> table = {
        {McsCode::Volume,
         Address::Channel,
         false,
         {{1, Encoding::Byte, K::ChannelGain, "gain step"}}},
        {McsCode::ChgPeq,
         Address::Channel,
         true,
         {{2, Encoding::Byte, K::EqGain, "gain step"},
          {3, Encoding::Word, K::FreqStep, "frequency step"},
          {5, Encoding::Byte, K::QIndex, "Q index"},
          {6, Encoding::Byte, K::BandType, "type"},
          {7, Encoding::Byte, K::Switch, "bypass"}}},
        {McsCode::Limit,
         Address::Output,
         false,
         {{1, Encoding::Byte, K::Ratio, "limiter ratio"},
          {2, Encoding::Byte, K::Attack, "limiter attack"},
          {3, Encoding::Word, K::Release, "limiter release"},
          {5, Encoding::Byte, K::Threshold, "limiter threshold"}}},
        {McsCode::Delay, Address::Channel, false, {{1, Encoding::Word, K::Delay, "delay"}}},
        {McsCode::HighPass,
         Address::Output,
         false,
         {{1, Encoding::Word, K::FreqStep, "high-pass frequency step"},
          {3, Encoding::Byte, K::Slope, "high-pass slope"}}},
        {McsCode::LowPass,
         Address::Output,
         false,
         {{1, Encoding::Word, K::FreqStep, "low-pass frequency step"},
          {3, Encoding::Byte, K::Slope, "low-pass slope"}}},
        {McsCode::Mute, Address::Output, false, {{1, Encoding::Flag255, K::Switch, "mute"}}},
        {McsCode::Polarity,
         Address::Output,
         false,
         {{1, Encoding::Flag255, K::Switch, "polarity"}}},
        {McsCode::Mixer, Address::Output, false, {{1, Encoding::Byte, K::Source, "source"}}},
        {McsCode::DelayUnit,
         Address::Side,
         false,
         {{1, Encoding::Byte, K::DelayUnit, "delay unit"}}},
    };
    return table;
}

// Names the address byte in a problem line, after the command's words and before the bad number.
const char* addressWords(Address a) {
    switch (a) {
    case Address::Channel:
        return "channel";
    case Address::Output:
        return "output";
    case Address::Side:
        return "side";
    }
    return "";
}

// The channel number (0..7) a command's first byte names, or -1 when it names none.
int addressedChannel(Address a, uint8_t first) {
    // Output addresses count among outputs only and are shifted past the inputs: first byte 0
    // becomes channel kInputs. A side byte allows only 0 or 1 and is returned as it stands.
    switch (a) {
    case Address::Channel:
        return first < LXover::kChannels ? first : -1;
    case Address::Output:
        return first < LXover::kOutputs ? LXover::kInputs + first : -1;
    case Address::Side:
        return first < 2 ? first : -1;
    }
    return -1;
}

QString commandWords(uint8_t code) {
    // Two zero-padded lowercase hex digits: code 7 gives "command 0x07".
    return QStringLiteral("command 0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

} // namespace

const std::array<FieldRange, ValueRanges::kKinds>& ValueRanges::Table() {
    return kTable;
}

FieldRange ValueRanges::Range(FieldKind kind) {
    // Indexes by the enum's value, which relies on kTable's rows being in FieldKind order.
    return kTable[std::size_t(kind)];
}

bool ValueRanges::Holds(FieldKind kind, long value) {
    const FieldRange r = Range(kind);
    // Both ends are inclusive. Taking long lets a two-byte word or an int32_t field be tested
    // without narrowing.
    return value >= r.low && value <= r.high;
}

long ValueRanges::Clamp(FieldKind kind, long value) {
    const FieldRange r = Range(kind);
    return std::clamp<long>(value, r.low, r.high);
}

QString ValueRanges::Name(const FieldId& id) {
    // A unit-wide value (channel -1) carries its full name in its label, such as "Output delay
    // unit".
    if (id.channel < 0) return QString::fromLatin1(id.label);
    QString s = UnitWords::ChannelWords(id.channel);
    // Bands are shown 1-based: band 0 reads "band 1".
    if (id.band >= 0) s += QStringLiteral(" band ") + QString::number(id.band + 1);
    return s + QLatin1Char(' ') + QString::fromLatin1(id.label);
}

QString ValueRanges::Describe(const FieldValue& field) {
    return Name(field.id) + QLatin1Char(' ') + QString::number(field.value);
}

std::vector<FieldValue> ValueRanges::OutOfRange(const LXover& model, Scope scope) {
    std::vector<FieldValue> out;
    // The lambda only reads the value, so the same template walks a const model.
    ForEachField(model, scope, [&out](const FieldId& id, const auto& value) {
        if (!Holds(id.kind, long(value))) out.push_back(FieldValue{id, long(value)});
    });
    return out;
}

std::vector<FieldValue> ValueRanges::ClampInto(LXover& model, Scope scope) {
    std::vector<FieldValue> moved;
    ForEachField(model, scope, [&moved](const FieldId& id, auto& value) {
        // Values already in range are left as they are and are not reported.
        if (Holds(id.kind, long(value))) return;
        // Recorded before clamping, so the caller sees the value as it was found.
        moved.push_back(FieldValue{id, long(value)});
        // Clamped as a long and then cast back to the field's own type, so one lambda serves both
        // int32_t and uint8_t fields.
        value = static_cast<std::remove_reference_t<decltype(value)>>(Clamp(id.kind, long(value)));
    });
    return moved;
}

QStringList ValueRanges::CommandOutOfRange(const LCmd& command) {
    const auto& all = layouts();
    const auto it = std::find_if(all.begin(), all.end(), [&command](const CommandLayout& c) {
        return c.code == command.code;
    });
    // Codes without a layout carry no parameter values, so the list is empty.
    if (it == all.end()) return {};
    const CommandLayout& layout = *it;
    const std::vector<uint8_t>& p = command.payload;
    // The per-value reads below index by offset, so they run only on a payload of exactly the
    // layout's length. Because that length is at least 1, an empty payload also stops here.
    if (p.size() != payloadLength(layout))
        return {commandWords(command.code) + QStringLiteral(" payload of %1 bytes").arg(p.size())};

    QStringList problems;
    // p[0] exists here because every layout's length is at least 1.
    const int channel = addressedChannel(layout.address, p[0]);
    if (channel < 0)
        problems << commandWords(command.code) + QLatin1Char(' ') +
                        QString::fromLatin1(addressWords(layout.address)) + QLatin1Char(' ') +
                        QString::number(p[0]);
    // band stays -1 for commands without a band number, which makes Name leave the band out.
    int band = -1;
    if (layout.withBand) {
        band = p[1];
        // Inputs allow kInBands bands and outputs kOutBands. The band test is skipped when the
        // address itself was bad.
        const int bands = channel < LXover::kInputs ? LXover::kInBands : LXover::kOutBands;
        if (channel >= 0 && band >= bands)
            problems << UnitWords::ChannelWords(channel) + QStringLiteral(" band ") +
                            QString::number(band + 1);
    }
    for (const WireValue& v : layout.values) {
        FieldId id{v.kind, channel, band, v.label};
        if (layout.address == Address::Side) // delay units are named by their side alone
            id = FieldId{v.kind, -1, -1, p[0] == 0 ? "Input delay unit" : "Output delay unit"};
        const uint8_t b = p[v.offset];
        // Word values are high byte first: bytes 0x01 0x2C give 300.
        const long value = v.encoding == Encoding::Word ? long(b) * 256 + p[v.offset + 1] : long(b);
        const bool fits =
            v.encoding == Encoding::Flag255 ? (b == 0 || b == 255) : Holds(v.kind, value);
        if (!fits) problems << Describe(FieldValue{id, value});
    }
    return problems;
}
