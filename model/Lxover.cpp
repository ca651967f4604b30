/*
 * Holds the crossover unit's parameters (mix sources, PEQ bands, gains, delays, crossovers,
 * limiters, names) and converts them to and from two byte layouts. The state image travels as
 * blocks 0..9 of kBlockSize bytes; received blocks collect in rxImage, and block 9 triggers
 * decoding or, when the image lacks the stored marker, a factory preset. Uploaded user presets
 * keep a whole state image per slot in presetImages, with the preset number in byte 0. The file
 * image serves single-preset files, and a decoded file image is replayed to the unit as an ordered
 * list of commands.
 */
#include "Lxover.h"

#include <algorithm>
#include <cstring>

namespace {

// The four mix-source values an output can take; putSources and takeSources use one byte for each
// of them.
constexpr uint8_t A = 0, B = 1, Sum1 = 2, Sum2 = 3;

// A factory preset: its name, each output's mix source and each output's crossover as four ints.
struct FactoryTemplate {
    const char* name;
    std::array<uint8_t, LXover::kOutputs> sources;
    // Per output: high-pass slope, high-pass step, low-pass slope, low-pass step.
    std::array<std::array<int, 4>, LXover::kOutputs> crossovers;
};

// Both slopes 0, with the high-pass step at 0 and the low-pass step at 300.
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

// The name given when LoadFactoryPreset is asked for a template that does not exist; the data then
// comes from template 0.
constexpr const char* kDefaultName = "**Default***";
// The frequency step of each flat band a factory preset starts with, one per band; the output list
// below works the same way.
constexpr std::array<int32_t, LXover::kInBands> kInputBandSteps = {21,  71,  101, 170,
                                                                   199, 240, 265, 274};
constexpr std::array<int32_t, LXover::kOutBands> kOutputBandSteps = {72, 101, 170, 199, 240};
// Every channel's gain step after a factory preset; kZeroDbPeqGain and kInitialQ are the gain and
// Q steps of a flat band.
constexpr int32_t kZeroDbGain = 80;
constexpr int32_t kZeroDbPeqGain = 24;
constexpr int32_t kInitialQ = 35;
constexpr uint8_t kFactoryThreshold = 180;
// A flags-page byte of this value marks a user preset as stored; any other value clears its flag.
constexpr uint8_t kStoredEntry = 255;
// Flags per page: page p covers user presets p*40 to p*40+39.
constexpr int kPageEntries = 40;

bool inRange(int i, int count) {
    return i >= 0 && i < count;
}

// Latin-1 text padded with spaces and cut to N bytes, with no terminator; example "Sub" in an
// 8-byte field gives "Sub     ".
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
        // ch - 1 numbers the outputs from 1 when there are two inputs: channel 2 becomes
        // "OutPut1".
        const QString name = ch < kInputs ? QStringLiteral("InPut") + QChar('A' + ch)
                                          : QStringLiteral("OutPut") + QString::number(ch - 1);
        writePadded(channelName[std::size_t(ch)], name);
    }
    for (int o = 0; o < kOutputs; ++o) {
        // Outputs alternate between sources A and B, as in factory template 0.
        mixSource[std::size_t(o)] = uint8_t(o % 2);
        limiter[std::size_t(o)].threshold = 1;
    }
}

// Each setter below ignores an index out of range, and each getter then returns 0 or a
// default-built value.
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

// Side 0 is the inputs and side 1 the outputs; any other side is ignored.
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

void LXover::SetPresetName(const QString& text) {
    writePadded(presetName, text);
}

// The raw field, padding spaces or zero bytes included.
QByteArray LXover::GetPresetName() const {
    return QByteArray(presetName.data(), kPresetNameLength);
}

void LXover::SetChannelName(int channel, const QString& text) {
    if (inRange(channel, kChannels)) writePadded(channelName[std::size_t(channel)], text);
}

// Only spaces are trimmed, at both ends: "  Sub   " gives "Sub"; a field of spaces gives an empty
// string.
QString LXover::GetChannelName(int channel) const {
    if (!inRange(channel, kChannels)) return QString();
    const auto& n = channelName[std::size_t(channel)];
    int first = 0;
    int last = kChannelNameLength;
    while (first < last && n[std::size_t(first)] == ' ')
        ++first;
    while (last > first && n[std::size_t(last - 1)] == ' ')
        --last;
    return QString::fromLatin1(n.data() + first, last - first);
}

QString LXover::FactoryPresetName(int t) {
    return inRange(t, kFactoryPresets) ? QString::fromLatin1(kTemplates[std::size_t(t)].name)
                                       : QString();
}

// Mute, bypass-all, the delay units and the channel names are left as they are; everything else is
// reset.
void LXover::LoadFactoryPreset(int t) {
    const char* name = kDefaultName;
    if (inRange(t, kFactoryPresets))
        name = kTemplates[std::size_t(t)].name;
    else
        t = 0;
    const FactoryTemplate& tpl = kTemplates[std::size_t(t)];

    // The name is a terminated string: zero bytes after a shorter name, not spaces.
    presetName.fill('\0');
    // A name longer than the field is cut to kPresetNameLength bytes, leaving it without a
    // terminator.
    std::copy_n(name, std::min<std::size_t>(std::strlen(name), kPresetNameLength),
                presetName.begin());

    mixSource = tpl.sources;
    for (auto& bands : inPeq)
        for (std::size_t k = 0; k < bands.size(); ++k)
            bands[k] = flatBand(kInputBandSteps[k]);
    for (int i = 0; i < kInputs; ++i) {
        gain[std::size_t(i)] = kZeroDbGain;
        inDelay[std::size_t(i)] = 0;
    }
    for (std::size_t o = 0; o < std::size_t(kOutputs); ++o) {
        for (std::size_t k = 0; k < outPeq[o].size(); ++k)
            outPeq[o][k] = flatBand(kOutputBandSteps[k]);
        // Output gains follow the input gains in the shared gain array, at kInputs + o.
        gain[kInputs + o] = kZeroDbGain;
        outDelay[o] = 0;
        const auto& x = tpl.crossovers[o];
        // The template holds slope then step for each filter, while XoverParams takes both steps
        // first and then both slopes.
        xover[o] = XoverParams{x[1], x[3], uint8_t(x[0]), uint8_t(x[2])};
        limiter[o] = LimiterParams{0, 0, 0, kFactoryThreshold};
        polarity[o] = 0;
    }
}

// Byte 0 is the page number and each later byte one preset's flag; a page shorter than 41 bytes
// covers fewer presets.
void LXover::ApplyPresetFlagsPage(const std::vector<uint8_t>& page) {
    if (page.empty()) return;
    const int p = page[0];
    const int entries = std::min<int>(kPageEntries, int(page.size()) - 1);
    for (int i = 1; i <= entries; ++i) {
        // Example: page 1, byte 1 gives user preset 40.
        const int n = p * kPageEntries + i - 1;
        if (!inRange(n, kUserPresets)) continue; // no such user preset: no flag, not counted
        const bool stored = page[std::size_t(i)] == kStoredEntry;
        presetFlags[std::size_t(n)] = stored ? 1 : 0;
        // storedCount only grows here, so the caller is expected to reset it before the first page
        // of a read.
        if (stored) ++storedCount;
    }
}

void LXover::ClearPresetImages() {
    for (auto& slot : presetImages)
        slot.fill(kEmptySlotByte);
}

// ---------------------------------------------------------------------------------------
// Preset images. Both layouts keep 16-bit values high byte first.

namespace {

constexpr uint8_t kMarker = 255;
constexpr std::size_t kLastBlock = 9;
// A block reply: the preset number, the block number, then one block of image bytes.
constexpr std::size_t kBlockPayload = 2 + LXover::kBlockSize;
// User preset n lives in flag and slot n - 10: preset 10 is flag 0.
constexpr int kFirstSlotPreset = 10;
constexpr int kReleaseFileAlias = 1000; // a release of 100 ms is written as 1000 in files
constexpr int kReleaseAliased = 100;

// State image layout.
namespace state {
// Input i's group starts at kInputBase[i]: eight 5-byte bands fill 40 bytes, so the gain sits at
// 40 and the bypass bits at 43 of a 44-byte group.
constexpr std::size_t kSources = 0;
constexpr std::size_t kInputBase[2] = {24, 68}; // bands, then gain, delay, bypass bits
constexpr std::size_t kInGain = 40, kInDelay = 41, kInBypass = 43;
// Six 41-byte output groups from 112 end at 358, where the stored marker byte follows; five 5-byte
// bands put the tail at 25.
constexpr std::size_t kOutputBase = 112, kOutputSize = 41;
constexpr std::size_t kOutTail = 25, kOutBypass = 40;
constexpr std::size_t kBandSize = 5;
constexpr std::size_t kStored = 358, kBypassAll = 359, kMute = 360, kName = 361;
constexpr std::size_t kInUnit = 373, kOutUnit = 374;
} // namespace state

// File image layout.
namespace file {
constexpr std::size_t kSources = 0;
// Bands are indexed 2*b + i; with eight bands of 6 bytes they end at 24 + 96 = 120, where the
// input gains begin.
constexpr std::size_t kInputBands = 24; // A1, B1, A2, B2, ... 6 bytes each
constexpr std::size_t kInGain[2] = {120, 123}, kInDelay[2] = {121, 124};
// Six 45-byte output groups from 126 end at 396, the end of the data a load reads; five 6-byte
// bands put the tail at 30.
constexpr std::size_t kOutputBase = 126, kOutputSize = 45, kOutTail = 30;
constexpr std::size_t kBandSize = 6;
constexpr std::size_t kDataEnd = 396; // bytes read back by a load
// The name lies between the second and third markers, leaving it 12 bytes.
constexpr std::size_t kMarker1 = 396, kPreset = 397, kMarker2 = 398, kName = 399;
constexpr std::size_t kMarker3 = 411, kChannelNames = 412;
} // namespace file

// The part of an output group after its bands, the same in both layouts.
namespace tail {
// The gaps between offsets are the second byte of each 16-bit field (delay, both filter steps,
// release).
constexpr std::size_t kGain = 0, kDelay = 1, kHpSlope = 3, kHpFreq = 4, kLpSlope = 6;
constexpr std::size_t kLpFreq = 7, kRatio = 9, kAttack = 10, kRelease = 11, kThreshold = 13;
constexpr std::size_t kPolarity = 14;
} // namespace tail

// High byte first: 300 is written as 0x01 0x2C; only the low 16 bits are kept.
void put16(uint8_t* p, int32_t v) {
    p[0] = uint8_t((v >> 8) & 0xFF);
    p[1] = uint8_t(v & 0xFF);
}
int32_t get16(const uint8_t* p) {
    return int32_t(p[0]) * 256 + p[1];
}

// Band entry: gain step, frequency step high, low, Q index, type (and bypass in files).
void putBand(uint8_t* p, const PeqBand& b, bool withBypass) {
    p[0] = uint8_t(b.gainIndex);
    put16(p + 1, b.freqIndex);
    p[3] = uint8_t(b.qIndex);
    p[4] = b.type;
    if (withBypass) p[5] = b.bypass ? 1 : 0;
}
// In the state layout the bypass comes from the group's bypass bits; in files from the band's
// sixth byte.
PeqBand getBand(const uint8_t* p, uint8_t bypass) {
    return PeqBand{get16(p + 1), p[0], p[3], p[4], bypass};
}

// Bit j is band j's bypass: bands 0 and 2 bypassed give 5.
uint8_t bypassBits(const PeqBand* bands, std::size_t count) {
    uint8_t bits = 0;
    for (std::size_t j = 0; j < count; ++j)
        if (bands[j].bypass) bits = uint8_t(bits | (1u << j));
    return bits;
}

// Four bytes per output, 255 at the chosen source: source 2 gives 0, 0, 255, 0; a source of 4 or
// more leaves all four zero.
void putSources(uint8_t* p, const std::array<uint8_t, LXover::kOutputs>& mix) {
    for (std::size_t o = 0; o < mix.size(); ++o)
        for (std::size_t s = 0; s < 4; ++s)
            p[4 * o + s] = mix[o] == s ? kMarker : 0;
}
// Each output's source is the highest s whose byte is non-zero; all zero leaves it.
void takeSources(const uint8_t* p, std::array<uint8_t, LXover::kOutputs>& mix) {
    for (std::size_t o = 0; o < mix.size(); ++o)
        for (std::size_t s = 0; s < 4; ++s)
            if (p[4 * o + s] != 0) mix[o] = uint8_t(s);
}

// Only the file layout writes a release of 100 as 1000; the state layout keeps it as it is.
void putTail(uint8_t* p, const LXover& m, std::size_t o, bool fileRelease) {
    p[tail::kGain] = uint8_t(m.gain[LXover::kInputs + o]);
    put16(p + tail::kDelay, m.outDelay[o]);
    p[tail::kHpSlope] = m.xover[o].hpSlope;
    put16(p + tail::kHpFreq, m.xover[o].hpFreqIndex);
    p[tail::kLpSlope] = m.xover[o].lpSlope;
    put16(p + tail::kLpFreq, m.xover[o].lpFreqIndex);
    const LimiterParams& l = m.limiter[o];
    p[tail::kRatio] = l.ratio;
    p[tail::kAttack] = l.attack;
    put16(p + tail::kRelease,
          fileRelease && l.release == kReleaseAliased ? kReleaseFileAlias : l.release);
    p[tail::kThreshold] = l.threshold;
    p[tail::kPolarity] = m.polarity[o];
}

void takeTail(const uint8_t* p, LXover& m, std::size_t o, bool fileRelease) {
    m.gain[LXover::kInputs + o] = p[tail::kGain];
    m.outDelay[o] = get16(p + tail::kDelay);
    m.xover[o] = XoverParams{get16(p + tail::kHpFreq), get16(p + tail::kLpFreq), p[tail::kHpSlope],
                             p[tail::kLpSlope]};
    const int32_t release = get16(p + tail::kRelease);
    m.limiter[o] =
        LimiterParams{p[tail::kRatio], p[tail::kAttack],
                      fileRelease && release == kReleaseFileAlias ? kReleaseAliased : release,
                      p[tail::kThreshold]};
    // Any non-zero polarity byte reads as 1.
    m.polarity[o] = p[tail::kPolarity] != 0 ? 1 : 0;
}

// Checks a block reply: exactly preset, block and 40 bytes, block 0..9.
bool blockFits(const std::vector<uint8_t>& payload) {
    return payload.size() == kBlockPayload && payload[1] <= kLastBlock;
}

} // namespace

std::array<uint8_t, LXover::kStateImageSize> LXover::BuildStateImage() const {
    // Zero-filled, so every byte not written below, the delay units among them, stays 0.
    std::array<uint8_t, kStateImageSize> img{};
    putSources(img.data() + state::kSources, mixSource);
    for (std::size_t i = 0; i < std::size_t(kInputs); ++i) {
        uint8_t* base = img.data() + state::kInputBase[i];
        for (std::size_t b = 0; b < std::size_t(kInBands); ++b)
            putBand(base + state::kBandSize * b, inPeq[i][b], false);
        base[state::kInGain] = uint8_t(gain[i]);
        put16(base + state::kInDelay, inDelay[i]);
        base[state::kInBypass] = bypassBits(inPeq[i].data(), inPeq[i].size());
    }
    for (std::size_t o = 0; o < std::size_t(kOutputs); ++o) {
        uint8_t* base = img.data() + state::kOutputBase + state::kOutputSize * o;
        for (std::size_t b = 0; b < std::size_t(kOutBands); ++b)
            putBand(base + state::kBandSize * b, outPeq[o][b], false);
        putTail(base + state::kOutTail, *this, o, false);
        base[state::kOutBypass] = bypassBits(outPeq[o].data(), outPeq[o].size());
    }
    // Built as a stored preset: marked, not bypassed, mute byte 255, no delay units.
    img[state::kStored] = kMarker;
    img[state::kBypassAll] = 0;
    img[state::kMute] = kMarker;
    // The name field is copied as stored, spaces or zero bytes included.
    std::copy(presetName.begin(), presetName.end(), img.begin() + state::kName);
    return img;
}

// Rebuilds the whole state image on each call; a block index out of range gives an empty vector.
std::vector<uint8_t> LXover::BuildBlock(int k) const {
    if (!inRange(k, kBlockCount)) return {};
    const auto img = BuildStateImage();
    const auto first = img.begin() + kBlockSize * k;
    return std::vector<uint8_t>(first, first + kBlockSize);
}

bool LXover::StorePreset(int n, int currentUnit, const CommandSender& send) {
    // n is the unit's preset number, so only 10 to 10 + kUserPresets - 1 are accepted.
    if (!inRange(n - kFirstSlotPreset, kUserPresets)) return false;
    // The count is of presets holding data: a store over a stored preset leaves it as it is.
    auto& flag = presetFlags[std::size_t(n - kFirstSlotPreset)];
    if (flag != 1) ++storedCount;
    flag = 1;
    // Without a unit in 1..31 or a sender, the preset is only marked stored locally and the call
    // still reports success.
    if (currentUnit < 1 || currentUnit > 31 || !send) return true;
    const auto img = BuildStateImage();
    for (int k = 0; k < kBlockCount; ++k) {
        const CM_MCS_XOVERSTORE_STATE cmd(uint8_t(currentUnit), uint8_t(n), uint8_t(k),
                                          std::size_t(kBlockSize), img.data() + kBlockSize * k);
        // The last block is followed by its own, separate pause, kStoreLastPauseMs.
        send(cmd, k == kBlockCount - 1 ? kStoreLastPauseMs : kStorePauseMs);
    }
    return true;
}

BlockIntake LXover::TakeStateBlock(const std::vector<uint8_t>& payload, bool live) {
    if (!blockFits(payload)) return BlockIntake::Dropped;
    const std::size_t block = payload[1];
    // Each block lands at its own offset, so blocks may arrive in any order; a block not received
    // keeps rxImage's earlier bytes.
    std::copy(payload.begin() + 2, payload.end(), rxImage.begin() + kBlockSize * block);
    presetNumber = payload[0];
    if (block < kLastBlock) return BlockIntake::Taken;
    // A live state is always decoded; a recalled preset without the stored marker loads a factory
    // preset instead, number 0 when its number is 10 or more.
    if (rxImage[state::kStored] == kMarker || live)
        TakeStateImage(live);
    else
        LoadFactoryPreset(presetNumber < kFactoryPresets ? presetNumber : 0);
    return BlockIntake::Completed;
}

void LXover::TakeStateImage(bool live) {
    const uint8_t* img = rxImage.data();
    takeSources(img + state::kSources, mixSource);
    for (std::size_t i = 0; i < std::size_t(kInputs); ++i) {
        const uint8_t* base = img + state::kInputBase[i];
        const uint8_t bits = base[state::kInBypass];
        for (std::size_t b = 0; b < std::size_t(kInBands); ++b)
            inPeq[i][b] = getBand(base + state::kBandSize * b, (bits >> b) & 1u);
        gain[i] = base[state::kInGain];
        inDelay[i] = get16(base + state::kInDelay);
    }
    for (std::size_t o = 0; o < std::size_t(kOutputs); ++o) {
        const uint8_t* base = img + state::kOutputBase + state::kOutputSize * o;
        const uint8_t bits = base[state::kOutBypass];
        for (std::size_t b = 0; b < std::size_t(kOutBands); ++b)
            outPeq[o][b] = getBand(base + state::kBandSize * b, (bits >> b) & 1u);
        takeTail(base + state::kOutTail, *this, o, false);
    }
    // Bypass-all, mute bits and delay units are taken only from a live state; a recalled preset
    // keeps the current ones.
    if (live) {
        bypassAll = img[state::kBypassAll] != 0 ? 1 : 0;
        for (std::size_t o = 0; o < std::size_t(kOutputs); ++o)
            mute[o] = (img[state::kMute] >> o) & 1u;
        delayUnit[0] = img[state::kInUnit];
        delayUnit[1] = img[state::kOutUnit];
    }
    std::copy_n(img + state::kName, kPresetNameLength, presetName.begin());
}

BlockIntake LXover::TakeUploadedBlock(const std::vector<uint8_t>& payload) {
    // Only presets that map to one of the kSlotCount slots are taken; this shares rxImage with
    // TakeStateBlock.
    if (!blockFits(payload) || !inRange(payload[0] - kFirstSlotPreset, kSlotCount))
        return BlockIntake::Dropped;
    const std::size_t block = payload[1];
    std::copy(payload.begin() + 2, payload.end(), rxImage.begin() + kBlockSize * block);
    if (block < kLastBlock) return BlockIntake::Taken;
    PresetSlot& slot = presetImages[std::size_t(payload[0] - kFirstSlotPreset)];
    slot[0] = payload[0];
    // An image without the stored marker is not copied, so the slot keeps its earlier bytes after
    // byte 0, such as the fill from ClearPresetImages.
    if (rxImage[state::kStored] == kMarker)
        std::copy_n(rxImage.begin(), kStateImageSize, slot.begin() + 1);
    return BlockIntake::Completed;
}

bool LXover::SlotHoldsData(int k) const {
    // The + 1 skips the preset number the slot keeps in byte 0.
    return inRange(k, kSlotCount) && presetImages[std::size_t(k)][1 + state::kStored] == kMarker;
}

std::vector<uint8_t> LXover::SlotBlock(int k, int j) const {
    if (!inRange(k, kSlotCount) || !inRange(j, kBlockCount)) return {};
    const auto first = presetImages[std::size_t(k)].begin() + 1 + kBlockSize * j;
    return std::vector<uint8_t>(first, first + kBlockSize);
}

std::vector<uint8_t> LXover::BuildSingleImage() const {
    std::vector<uint8_t> img(kFileImageSize, 0);
    putSources(img.data() + file::kSources, mixSource);
    for (std::size_t b = 0; b < std::size_t(kInBands); ++b)
        for (std::size_t i = 0; i < std::size_t(kInputs); ++i)
            putBand(img.data() + file::kInputBands + file::kBandSize * (2 * b + i), inPeq[i][b],
                    true);
    for (std::size_t i = 0; i < std::size_t(kInputs); ++i) {
        img[file::kInGain[i]] = uint8_t(gain[i]);
        put16(img.data() + file::kInDelay[i], inDelay[i]);
    }
    for (std::size_t o = 0; o < std::size_t(kOutputs); ++o) {
        uint8_t* base = img.data() + file::kOutputBase + file::kOutputSize * o;
        for (std::size_t b = 0; b < std::size_t(kOutBands); ++b)
            putBand(base + file::kBandSize * b, outPeq[o][b], true);
        putTail(base + file::kOutTail, *this, o, true);
    }
    img[file::kMarker1] = kMarker;
    // Only the low byte of the preset number fits the file.
    img[file::kPreset] = uint8_t(presetNumber & 0xFF);
    img[file::kMarker2] = kMarker;
    std::copy(presetName.begin(), presetName.end(), img.begin() + file::kName);
    img[file::kMarker3] = kMarker;
    for (std::size_t ch = 0; ch < std::size_t(kChannels); ++ch)
        std::copy(channelName[ch].begin(), channelName[ch].end(),
                  img.begin() + file::kChannelNames + kChannelNameLength * ch);
    return img;
}

void LXover::DecodeSingleImageLabels(const std::vector<uint8_t>& bytes) {
    // Reads only the preset number, preset name and channel names; a short input reads 0 for every
    // byte past its end.
    std::array<uint8_t, kFileImageSize> img{}; // missing bytes read as 0
    std::copy_n(bytes.begin(), std::min(bytes.size(), img.size()), img.begin());
    presetNumber = img[file::kPreset];
    std::copy_n(img.begin() + file::kName, kPresetNameLength, presetName.begin());
    for (std::size_t ch = 0; ch < std::size_t(kChannels); ++ch)
        std::copy_n(img.begin() + file::kChannelNames + kChannelNameLength * ch,
                    kChannelNameLength, channelName[ch].begin());
}

void LXover::DecodeSingleImage(const std::vector<uint8_t>& bytes) {
    // Only the first 396 bytes are read, so the name, number, markers and channel names are
    // untouched; mute and bypass-all are also kept.
    std::array<uint8_t, file::kDataEnd> img{}; // missing bytes read as 0
    std::copy_n(bytes.begin(), std::min(bytes.size(), img.size()), img.begin());
    takeSources(img.data() + file::kSources, mixSource);
    for (std::size_t b = 0; b < std::size_t(kInBands); ++b)
        for (std::size_t i = 0; i < std::size_t(kInputs); ++i) {
            const uint8_t* p = img.data() + file::kInputBands + file::kBandSize * (2 * b + i);
            // Any non-zero sixth byte marks the band bypassed.
            inPeq[i][b] = getBand(p, p[5] != 0 ? 1 : 0);
        }
    for (std::size_t i = 0; i < std::size_t(kInputs); ++i) {
        gain[i] = img[file::kInGain[i]];
        inDelay[i] = get16(img.data() + file::kInDelay[i]);
    }
    for (std::size_t o = 0; o < std::size_t(kOutputs); ++o) {
        const uint8_t* base = img.data() + file::kOutputBase + file::kOutputSize * o;
        for (std::size_t b = 0; b < std::size_t(kOutBands); ++b) {
            const uint8_t* p = base + file::kBandSize * b;
            outPeq[o][b] = getBand(p, p[5] != 0 ? 1 : 0);
        }
        takeTail(base + file::kOutTail, *this, o, true);
    }
}

namespace {
// The band's bypass is sent as 0 or 1.
LCmd bandCommand(uint8_t unit, std::size_t channel, std::size_t band, const PeqBand& b) {
    return CM_MCS_CHG_PEQ(unit, uint8_t(channel), uint8_t(band), uint8_t(b.gainIndex),
                          uint16_t(b.freqIndex), uint8_t(b.qIndex), b.type, b.bypass ? 1 : 0);
}
} // namespace

// An output out of range sends the default-built LimiterParams that GetLimiter returns.
LCmd LXover::LimiterCommand(int output, uint8_t unit) const {
    const LimiterParams l = GetLimiter(output);
    return CM_MCS_LIMIT(unit, uint8_t(output), l.ratio, l.attack, uint16_t(l.release), l.threshold);
}

// The order: each output's mixer, the input bands by band then input, the input delays, then per
// output its bands, delay, filters, limiter and polarity, and last every channel's volume.
std::vector<SingleImageStep> LXover::SingleImageCommands(uint8_t unit) const {
    std::vector<SingleImageStep> steps;
    // The limiter flag selects the SingleImageStep's viaSendLimiter, set here only for the limiter
    // commands.
    auto add = [&steps](LCmd cmd, bool progress, bool limiter = false) {
        steps.push_back(SingleImageStep{std::move(cmd), limiter, progress});
    };
    for (std::size_t o = 0; o < std::size_t(kOutputs); ++o)
        add(CM_MCS_MIXER(unit, uint8_t(o), mixSource[o]), true);
    for (std::size_t b = 0; b < std::size_t(kInBands); ++b)
        for (std::size_t i = 0; i < std::size_t(kInputs); ++i)
            add(bandCommand(unit, i, b, inPeq[i][b]), true);
    for (std::size_t i = 0; i < std::size_t(kInputs); ++i)
        add(CM_MCS_DELAY(unit, uint8_t(i), uint16_t(inDelay[i])), true);
    for (std::size_t o = 0; o < std::size_t(kOutputs); ++o) {
        const std::size_t ch = kInputs + o;
        for (std::size_t b = 0; b < std::size_t(kOutBands); ++b)
            add(bandCommand(unit, ch, b, outPeq[o][b]), false);
        add(CM_MCS_DELAY(unit, uint8_t(ch), uint16_t(outDelay[o])), false);
        const XoverParams& x = xover[o];
        add(CM_MCS_HIGH_PASS(unit, uint8_t(o), uint16_t(x.hpFreqIndex), x.hpSlope), false);
        add(CM_MCS_LOW_PASS(unit, uint8_t(o), uint16_t(x.lpFreqIndex), x.lpSlope), false);
        add(LimiterCommand(int(o), unit), false, true);
        // With two inputs of eight bands and six outputs, the steps that advance progress number 6
        // + 16 + 2 + 6 + 1 = 31.
        add(CM_MCS_POLARITY(unit, uint8_t(o), polarity[o] != 0), true); // output done
    }
    for (std::size_t ch = 0; ch < std::size_t(kChannels); ++ch)
        add(CM_MCS_VOLUME(unit, uint8_t(ch), uint8_t(gain[ch])), ch + 1 == std::size_t(kChannels));
    return steps;
}

void LXover::ApplySingleImage(const std::vector<uint8_t>& bytes, uint8_t unit,
                              const std::function<void(const SingleImageStep&)>& send) {
    // The image is decoded into the model even when no sender is given.
    DecodeSingleImage(bytes);
    if (!send) return;
    for (const SingleImageStep& step : SingleImageCommands(unit))
        send(step);
}
