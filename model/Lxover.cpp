#include "Lxover.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t A = 0, B = 1, Sum1 = 2, Sum2 = 3;

struct FactoryTemplate {
    const char* name;
    std::array<uint8_t, LXover::kOutputs> sources;
    // Per output: high-pass slope, high-pass step, low-pass slope, low-pass step.
    std::array<std::array<int, 4>, LXover::kOutputs> crossovers;
};

constexpr std::array<int, 4> kOpen = {0, 0, 0, 300};

// The ten factory presets F00..F09 the unit ships with.
const std::array<FactoryTemplate, LXover::kFactoryPresets> kTemplates = {{
    {"Default", {A, B, A, B, A, B}, {{kOpen, kOpen, kOpen, kOpen, kOpen, kOpen}}},
    {"2x2Way+D",
     {A, B, A, B, Sum2, Sum2},
     {{{9, 170, 0, 170}, {9, 170, 0, 300}, {7, 19, 9, 170}, {7, 19, 9, 170}, kOpen, kOpen}}},
    {"2x2Way+P",
     {A, B, A, B, Sum1, Sum1},
     {{{9, 170, 0, 170}, {9, 170, 0, 300}, {7, 19, 9, 170}, {7, 19, 9, 170}, kOpen, kOpen}}},
    {"2x3Way",
     {A, B, A, B, A, B},
     {{{9, 200, 0, 300},
       {9, 200, 0, 300},
       {9, 110, 9, 200},
       {9, 110, 9, 200},
       {7, 19, 9, 110},
       {7, 19, 9, 110}}}},
    {"4Way+B",
     {A, A, A, A, B, B},
     {{{9, 200, 0, 300}, {9, 110, 9, 200}, {9, 62, 9, 110}, {7, 0, 9, 62}, kOpen, kOpen}}},
    {"4Way+BP",
     {A, A, A, A, Sum1, B},
     {{{9, 200, 0, 300}, {9, 110, 9, 200}, {9, 62, 9, 110}, {7, 0, 9, 62}, kOpen, kOpen}}},
    {"5Way+B",
     {A, A, A, A, A, B},
     {{{9, 241, 0, 300},
       {9, 178, 9, 241},
       {9, 120, 9, 178},
       {9, 62, 9, 120},
       {7, 0, 9, 62},
       kOpen}}},
    {"5Way+P",
     {A, A, A, A, A, Sum1},
     {{{9, 241, 0, 300},
       {9, 178, 9, 241},
       {9, 120, 9, 178},
       {9, 62, 9, 120},
       {7, 0, 9, 62},
       kOpen}}},
    {"5Way+D",
     {A, A, A, A, A, Sum2},
     {{{9, 241, 0, 300},
       {9, 178, 9, 241},
       {9, 120, 9, 178},
       {9, 62, 9, 120},
       {7, 0, 9, 62},
       kOpen}}},
    {"6Way",
     {A, A, A, A, A, A},
     {{{9, 249, 0, 300},
       {9, 200, 9, 249},
       {9, 150, 9, 200},
       {9, 101, 9, 150},
       {9, 50, 9, 101},
       {7, 0, 9, 50}}}},
}};

constexpr const char* kDefaultName = "**Default***";
constexpr std::array<int32_t, LXover::kInBands> kInputBandSteps = {21,  71,  101, 170,
                                                                   199, 240, 265, 274};
constexpr std::array<int32_t, LXover::kOutBands> kOutputBandSteps = {72, 101, 170, 199, 240};
constexpr int32_t kZeroDbGain = 80;
constexpr int32_t kZeroDbPeqGain = 24;
constexpr int32_t kInitialQ = 35;
constexpr uint8_t kFactoryThreshold = 180;
constexpr uint8_t kStoredEntry = 255;
constexpr int kPageEntries = 40;

bool inRange(int i, int count) { return i >= 0 && i < count; }

template <std::size_t N> void writePadded(std::array<char, N>& field, const QString& text) {
    const QByteArray bytes = text.toLatin1();
    field.fill(' ');
    std::copy_n(bytes.constData(), std::min<std::size_t>(N, std::size_t(bytes.size())),
                field.begin());
}

PeqBand flatBand(int32_t freqIndex) {
    PeqBand b;
    b.freqIndex = freqIndex;
    b.gainIndex = kZeroDbPeqGain;
    b.qIndex = kInitialQ;
    return b;
}

} // namespace

LXover::LXover() {
    for (int ch = 0; ch < kChannels; ++ch) {
        const QString name = ch < kInputs ? QStringLiteral("InPut") + QChar('A' + ch)
                                          : QStringLiteral("OutPut") + QString::number(ch - 1);
        writePadded(channelName[std::size_t(ch)], name);
    }
    for (int o = 0; o < kOutputs; ++o) {
        mixSource[std::size_t(o)] = uint8_t(o % 2);
        limiter[std::size_t(o)].threshold = 1;
    }
}

void LXover::SetGain(int channel, int step) {
    if (inRange(channel, kChannels)) gain[std::size_t(channel)] = step;
}
int LXover::GetGain(int channel) const {
    return inRange(channel, kChannels) ? gain[std::size_t(channel)] : 0;
}
void LXover::SetMute(int output, int flag) {
    if (inRange(output, kOutputs)) mute[std::size_t(output)] = uint8_t(flag);
}
int LXover::GetMute(int output) const {
    return inRange(output, kOutputs) ? mute[std::size_t(output)] : 0;
}
void LXover::SetPolarity(int output, int flag) {
    if (inRange(output, kOutputs)) polarity[std::size_t(output)] = uint8_t(flag);
}
int LXover::GetPolarity(int output) const {
    return inRange(output, kOutputs) ? polarity[std::size_t(output)] : 0;
}
void LXover::SetMixSource(int output, int source) {
    if (inRange(output, kOutputs)) mixSource[std::size_t(output)] = uint8_t(source);
}
int LXover::GetMixSource(int output) const {
    return inRange(output, kOutputs) ? mixSource[std::size_t(output)] : 0;
}

void LXover::SetDelay(int side, int index, int samples) {
    if (side == 0 && inRange(index, kInputs)) inDelay[std::size_t(index)] = samples;
    if (side == 1 && inRange(index, kOutputs)) outDelay[std::size_t(index)] = samples;
}
int LXover::GetDelay(int side, int index) const {
    if (side == 0 && inRange(index, kInputs)) return inDelay[std::size_t(index)];
    if (side == 1 && inRange(index, kOutputs)) return outDelay[std::size_t(index)];
    return 0;
}
void LXover::SetDelayUnit(int side, int unit) {
    if (inRange(side, 2)) delayUnit[std::size_t(side)] = uint8_t(unit);
}
int LXover::GetDelayUnit(int side) const {
    return inRange(side, 2) ? delayUnit[std::size_t(side)] : 0;
}

void LXover::SetPeq(int side, int channel, int band, const PeqBand& value) {
    if (side == 0 && inRange(channel, kInputs) && inRange(band, kInBands))
        inPeq[std::size_t(channel)][std::size_t(band)] = value;
    if (side == 1 && inRange(channel, kOutputs) && inRange(band, kOutBands))
        outPeq[std::size_t(channel)][std::size_t(band)] = value;
}
PeqBand LXover::GetPeq(int side, int channel, int band) const {
    if (side == 0 && inRange(channel, kInputs) && inRange(band, kInBands))
        return inPeq[std::size_t(channel)][std::size_t(band)];
    if (side == 1 && inRange(channel, kOutputs) && inRange(band, kOutBands))
        return outPeq[std::size_t(channel)][std::size_t(band)];
    return PeqBand{};
}

void LXover::SetLimiter(int output, const LimiterParams& value) {
    if (inRange(output, kOutputs)) limiter[std::size_t(output)] = value;
}
LimiterParams LXover::GetLimiter(int output) const {
    return inRange(output, kOutputs) ? limiter[std::size_t(output)] : LimiterParams{};
}
void LXover::SetXover(int output, const XoverParams& value) {
    if (inRange(output, kOutputs)) xover[std::size_t(output)] = value;
}
XoverParams LXover::GetXover(int output) const {
    return inRange(output, kOutputs) ? xover[std::size_t(output)] : XoverParams{};
}

void LXover::SetPresetName(const QString& text) { writePadded(presetName, text); }

QByteArray LXover::GetPresetName() const {
    return QByteArray(presetName.data(), kPresetNameLength);
}

void LXover::SetChannelName(int channel, const QString& text) {
    if (inRange(channel, kChannels)) writePadded(channelName[std::size_t(channel)], text);
}

QString LXover::GetChannelName(int channel) const {
    if (!inRange(channel, kChannels)) return QString();
    const auto& n = channelName[std::size_t(channel)];
    int first = 0;
    int last = kChannelNameLength;
    while (first < last && n[std::size_t(first)] == ' ') ++first;
    while (last > first && n[std::size_t(last - 1)] == ' ') --last;
    return QString::fromLatin1(n.data() + first, last - first);
}

QString LXover::FactoryPresetName(int t) {
    return inRange(t, kFactoryPresets) ? QString::fromLatin1(kTemplates[std::size_t(t)].name)
                                       : QString();
}

void LXover::LoadFactoryPreset(int t) {
    const char* name = kDefaultName;
    if (inRange(t, kFactoryPresets))
        name = kTemplates[std::size_t(t)].name;
    else
        t = 0;
    const FactoryTemplate& tpl = kTemplates[std::size_t(t)];

    // The name is a terminated string: zero bytes after a shorter name, not spaces.
    presetName.fill('\0');
    std::copy_n(name, std::min<std::size_t>(std::strlen(name), kPresetNameLength),
                presetName.begin());

    mixSource = tpl.sources;
    for (auto& bands : inPeq)
        for (std::size_t k = 0; k < bands.size(); ++k) bands[k] = flatBand(kInputBandSteps[k]);
    for (int i = 0; i < kInputs; ++i) {
        gain[std::size_t(i)] = kZeroDbGain;
        inDelay[std::size_t(i)] = 0;
    }
    for (std::size_t o = 0; o < std::size_t(kOutputs); ++o) {
        for (std::size_t k = 0; k < outPeq[o].size(); ++k)
            outPeq[o][k] = flatBand(kOutputBandSteps[k]);
        gain[kInputs + o] = kZeroDbGain;
        outDelay[o] = 0;
        const auto& x = tpl.crossovers[o];
        xover[o] = XoverParams{x[1], x[3], uint8_t(x[0]), uint8_t(x[2])};
        limiter[o] = LimiterParams{0, 0, 0, kFactoryThreshold};
        polarity[o] = 0;
    }
}

void LXover::ApplyPresetFlagsPage(const std::vector<uint8_t>& page) {
    if (page.empty()) return;
    const int p = page[0];
    const int entries = std::min<int>(kPageEntries, int(page.size()) - 1);
    for (int i = 1; i <= entries; ++i) {
        const int n = p * kPageEntries + i - 1;
        if (!inRange(n, kUserPresets)) continue; // no such user preset: no flag, not counted
        const bool stored = page[std::size_t(i)] == kStoredEntry;
        presetFlags[std::size_t(n)] = stored ? 1 : 0;
        if (stored) ++storedCount;
    }
}

void LXover::ClearPresetImages() {
    for (auto& slot : presetImages) slot.fill(kEmptySlotByte);
}
