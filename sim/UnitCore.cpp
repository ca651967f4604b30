/*
 * Emulates a crossover unit on the far end of a link. handleFrame checks each frame's marks,
 * length, check byte and address, finds its code in the rules table, and passes the payload to one
 * handler. Parameter handlers check ranges and change liveState. Request handlers answer with
 * frames built by unitFrame. Store blocks gather in incoming until the last one commits a user
 * preset into memories and stored. liveImage and presetImage build images, decodeInto reads one
 * back into a model, and saveState and loadState carry the whole state through a file.
 */
#include "UnitCore.h"

#include "Lcmd.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace {

// A frame's total size is its length byte plus this count, as handleFrame checks.
constexpr std::size_t kFrameOverhead = 8;
constexpr int kLiveBypassOffset = 359;
constexpr int kLiveMuteOffset = 360;
constexpr int kNameOffset = 361;
constexpr int kNameLength = 12;
constexpr int kInDelayUnitOffset = 373;
constexpr int kOutDelayUnitOffset = 374;
constexpr uint8_t kOn = 0xFF;

// Limits of the unit's step encodings.
constexpr int kMaxGainStep = 104;
constexpr int kMaxEqGain = 48;
constexpr int kMaxFreqStep = 300;
constexpr int kMaxQIndex = 100;
constexpr int kMaxBandType = 2;
constexpr int kMaxSlope = 20;
constexpr int kMaxDelay = 65280;
constexpr int kMaxRatio = 99;
constexpr int kMaxAttack = 199;
constexpr int kMaxRelease = 999;
constexpr int kMaxThreshold = 180;
constexpr int kMaxSource = 3;
constexpr int kMaxDelayUnit = 2;

// State file: magic, current preset, live image, then per user preset a stored flag and
// its image.
const QByteArray kStateMagic("ZSIMSTATE1\n");

// Big-endian 16-bit value: bytes 0x01 0x2C give 300.
int word(const std::vector<uint8_t>& p, std::size_t at) { return p[at] * 256 + p[at + 1]; }

// Two lowercase hex digits, so code 10 prints as 0x0a.
QString hexCode(uint8_t code) {
    return QStringLiteral("0x%1").arg(int(code), 2, 16, QLatin1Char('0'));
}

// Triangle wave 0..top..0 over the phase, for meters that rise and fall.
int triangle(unsigned phase, int top) {
    // Example: with top 15 the period is 30, so phase 20 gives 30 - 20 = 10.
    const unsigned period = unsigned(2 * top);
    const int v = int(phase % period);
    return v <= top ? v : 2 * top - v;
}

bool isUserPreset(int n) {
    return n >= UnitCore::kFirstUserPreset && n <= UnitCore::kLastUserPreset;
}

} // namespace

UnitCore::UnitCore(uint8_t address) : unitAddress(address) {
    // Until a recall or a state file says otherwise, the live state is factory preset 0.
    liveState.LoadFactoryPreset(0);
}

// handleFrame refuses any payload shorter than a rule's byte count before it calls the handler.
// That is why the handlers index p up to that count without checking its size.
const std::vector<UnitCore::CommandRule>& UnitCore::rules() {
    // Code, fewest payload bytes the unit needs, handler, name for the log.
    static const std::vector<CommandRule> table = {
        {McsCode::Connect, 0, &UnitCore::onConnect, "connect"},
        {McsCode::ConnectNext, 0, &UnitCore::onConnectNext, "connect next"},
        {McsCode::PresetList, 1, &UnitCore::onPresetList, "preset list"},
        {McsCode::CurrentPreset, 0, &UnitCore::onCurrentPreset, "current preset"},
        {McsCode::ReadState, 1, &UnitCore::onReadState, "read state"},
        {McsCode::RecallBlock, 2, &UnitCore::onRecallBlock, "recall block"},
        {McsCode::UploadBlock, 2, &UnitCore::onUploadBlock, "upload block"},
        {McsCode::Meters, 0, &UnitCore::onMeters, "meters"},
        {McsCode::Poll, 0, &UnitCore::onPoll, "poll"},
        {McsCode::ReleaseAll, 0, &UnitCore::onReleaseAll, "release all"},
        {McsCode::ChgPeq, 8, &UnitCore::onChgPeq, "equaliser band"},
        {McsCode::Limit, 6, &UnitCore::onLimit, "limiter"},
        {McsCode::Bypass, 1, &UnitCore::onBypass, "bypass"},
        {McsCode::Volume, 2, &UnitCore::onVolume, "gain"},
        {McsCode::Delay, 3, &UnitCore::onDelay, "delay"},
        {McsCode::HighPass, 4, &UnitCore::onHighPass, "high-pass"},
        {McsCode::LowPass, 4, &UnitCore::onLowPass, "low-pass"},
        {McsCode::Mute, 2, &UnitCore::onMute, "mute"},
        {McsCode::Polarity, 2, &UnitCore::onPolarity, "polarity"},
        {McsCode::Mixer, 2, &UnitCore::onMixer, "source"},
        {McsCode::DelayUnit, 2, &UnitCore::onDelayUnit, "delay unit"},
        {McsCode::XoverStoreState, 2 + kBlockSize, &UnitCore::onStoreState, "store block"},
        {McsCode::Download, 2 + kBlockSize, &UnitCore::onDownload, "download block"},
    };
    return table;
}

UnitCore::Result UnitCore::handleFrame(const std::vector<uint8_t>& frame) {
    Result result;
    const std::size_t n = frame.size();
    // The unit checks what the PC's side takes on trust: size, marks and check byte.
    if (n < kFrameOverhead + 1 || frame[0] != 0x10 || frame[1] != 0x02 ||
        n != frame[4] + kFrameOverhead) {
        result.notes << QStringLiteral("malformed frame ignored (size or length byte)");
        return result;
    }
    if (frame[n - 3] != 0x10 || frame[n - 2] != 0x03) {
        result.notes << QStringLiteral("frame without end mark ignored");
        return result;
    }
    uint8_t check = 0;
    // The check byte is the exclusive or of every byte before it, end mark included.
    for (std::size_t i = 0; i + 1 < n; ++i)
        check ^= frame[i];
    if (check != frame[n - 1]) {
        result.notes << QStringLiteral("frame with wrong check byte ignored");
        return result;
    }
    const uint8_t destination = frame[3];
    // Frames for other units are dropped before the code is even looked up.
    if (destination != unitAddress && destination != kReleaseAllAddress) {
        result.notes << QStringLiteral("frame for unit %1 ignored").arg(destination);
        return result;
    }

    const LCmd cmd = LCmd::FromFrame(frame);
    const auto& table = rules();
    const auto rule = std::find_if(table.begin(), table.end(),
                                   [&cmd](const CommandRule& r) { return r.code == cmd.code; });
    if (rule == table.end()) {
        result.notes << QStringLiteral("unknown code %1 ignored").arg(hexCode(cmd.code));
        return result;
    }
    // The release-all address is only honoured for ReleaseAll; every other command sent to it is
    // refused.
    if (destination == kReleaseAllAddress && cmd.code != McsCode::ReleaseAll) {
        result.notes << QStringLiteral("%1 to address 255 ignored").arg(rule->name);
        return result;
    }
    if (cmd.payload.size() < rule->minPayload) {
        result.notes << QStringLiteral("%1 (%2) with %3 payload bytes, %4 needed: ignored")
                            .arg(rule->name, hexCode(cmd.code))
                            .arg(cmd.payload.size())
                            .arg(rule->minPayload);
        return result;
    }
    (this->*(rule->handler))(cmd.payload, result);
    return result;
}

std::vector<uint8_t> UnitCore::unitFrame(const LCmd& replyCmd) const {
    // The copy is addressed to the PC, then stamped with this unit as source.
    LCmd copy = replyCmd;
    copy.deviceId = 0; // destination: the PC
    std::vector<uint8_t> frame = copy.ToFrame();
    if (frame.size() > 2) {
        frame[2] = unitAddress; // source: this unit
        // The check byte is the exclusive or of all bytes before it, so writing the address into
        // byte 2 is folded into it the same way.
        frame.back() ^= unitAddress;
    }
    return frame;
}

void UnitCore::reply(Result& result, uint8_t code, std::vector<uint8_t> payload) const {
    result.replies.push_back(unitFrame(CM_MCS_CMD(0, code, std::move(payload))));
}

bool UnitCore::isStored(int presetNumber) const {
    // Factory preset numbers are never stored, whatever the array holds.
    return isUserPreset(presetNumber) && stored[std::size_t(presetNumber - kFirstUserPreset)];
}

// ---- session and transfer requests ----------------------------------------------------

void UnitCore::onConnect(const std::vector<uint8_t>&, Result& r) {
    reply(r, McsCode::Connect, {});
}

void UnitCore::onConnectNext(const std::vector<uint8_t>&, Result& r) {
    reply(r, McsCode::ConnectNext, {});
}

void UnitCore::onPresetList(const std::vector<uint8_t>& p, Result& r) {
    // Only pages 0 and 1 exist, each with 40 flags. Flag i of page 1 is slot 40 + i, and slots
    // past kUserPresets read as 0.
    const int page = p[0];
    if (page > 1) {
        r.notes << QStringLiteral("preset list page %1 does not exist: ignored").arg(page);
        return;
    }
    std::vector<uint8_t> out{uint8_t(page)};
    for (int i = 0; i < 40; ++i) {
        const int index = page * 40 + i;
        out.push_back(index < kUserPresets && stored[std::size_t(index)] ? kOn : 0);
    }
    reply(r, McsCode::PresetList, std::move(out));
}

void UnitCore::onCurrentPreset(const std::vector<uint8_t>&, Result& r) {
    reply(r, McsCode::CurrentPreset, {uint8_t(liveState.presetNumber)});
}

void UnitCore::onReadState(const std::vector<uint8_t>& p, Result& r) {
    const int block = p[0];
    if (block >= kBlocks) {
        r.notes << QStringLiteral("state block %1 does not exist: ignored").arg(block);
        return;
    }
    const Image image = liveImage();
    // The reply is the current preset number, the block index, then that block's kBlockSize bytes
    // of the live image.
    std::vector<uint8_t> out{uint8_t(liveState.presetNumber), uint8_t(block)};
    out.insert(out.end(), image.begin() + block * kBlockSize,
               image.begin() + (block + 1) * kBlockSize);
    reply(r, McsCode::ReadState, std::move(out));
}

void UnitCore::answerBlock(uint8_t code, const std::vector<uint8_t>& p, int lastNumber,
                           Result& r) {
    const int number = p[0];
    const int block = p[1];
    // Preset numbers above lastNumber and block indexes of kBlocks or more are refused with no
    // reply.
    if (number > lastNumber || block >= kBlocks) {
        r.notes << QStringLiteral("block request %1 for preset %2 block %3 out of range: "
                                  "ignored")
                       .arg(hexCode(code))
                       .arg(number)
                       .arg(block);
        return;
    }
    // This is the stored memory, the factory image, or all zeros, as presetImage decides.
    const Image image = presetImage(number);
    std::vector<uint8_t> out{uint8_t(number), uint8_t(block)};
    out.insert(out.end(), image.begin() + block * kBlockSize,
               image.begin() + (block + 1) * kBlockSize);
    reply(r, code, std::move(out));
}

void UnitCore::onRecallBlock(const std::vector<uint8_t>& p, Result& r) {
    // The first block of a recall makes that preset the unit's live state; the blocks
    // themselves are the preset as stored.
    if (p[0] <= kLastUserPreset && p[1] == 0) {
        recallIntoLive(p[0]);
        r.notes << QStringLiteral("preset %1 recalled").arg(p[0]);
    }
    answerBlock(McsCode::RecallBlock, p, kLastUserPreset, r);
}

void UnitCore::onUploadBlock(const std::vector<uint8_t>& p, Result& r) {
    // Upload only reads images and leaves the live state unchanged, over a wider number range than
    // recall.
    answerBlock(McsCode::UploadBlock, p, kLastUploadNumber, r);
}

std::array<uint8_t, UnitCore::kMeterBytes> UnitCore::meterBytes() const {
    std::array<uint8_t, kMeterBytes> m{};
    const int inA = triangle(meterPhase, 15);
    const int inB = triangle(meterPhase + 7, 15);
    // Byte 0 packs two 4-bit input levels, with input B seven phase steps behind input A.
    m[0] = uint8_t(inA << 4 | inB);
    for (unsigned k = 1; k <= 6; ++k) {
        const int level = triangle(meterPhase / 2 + 2 * k, 7); // 6 and 7 light the clip
        const bool limiting = level >= 5;
        // Bit 7 flags limiting from level 5 upward.
        m[k] = uint8_t(level | (limiting ? 0x80 : 0));
    }
    return m;
}

void UnitCore::onMeters(const std::vector<uint8_t>&, Result& r) {
    const auto m = meterBytes();
    // Advancing after reading makes each Meters request show the next animation step.
    ++meterPhase;
    reply(r, McsCode::Meters, std::vector<uint8_t>(m.begin(), m.end()));
}

void UnitCore::onPoll(const std::vector<uint8_t>&, Result& r) {
    // A sign of life: a reply with the poll's own code would never reach the editor.
    reply(r, McsCode::SignOfLife, {});
}

void UnitCore::onReleaseAll(const std::vector<uint8_t>&, Result& r) {
    // No reply is sent, only a log note.
    r.notes << QStringLiteral("release all: the PC left the unit");
}

// ---- parameter commands ------------------------------------------------------------------

namespace {
// Logs and refuses a value outside its range.
bool inRange(UnitCore::Result& r, const char* what, int value, int max) {
    // Negative values are refused too, though byte-sized fields never reach that case.
    if (value >= 0 && value <= max)
        return true;
    r.notes << QStringLiteral("%1 %2 out of range 0..%3: command ignored")
                   .arg(QLatin1String(what))
                   .arg(value)
                   .arg(max);
    return false;
}
} // namespace

void UnitCore::onChgPeq(const std::vector<uint8_t>& p, Result& r) {
    const int channel = p[0];
    if (!inRange(r, "channel", channel, LXover::kChannels - 1))
        return;
    // Channels count inputs first, then outputs: channel kInputs + 1 is output 1 on side 1.
    const int side = channel < LXover::kInputs ? 0 : 1;
    const int ofSide = side == 0 ? channel : channel - LXover::kInputs;
    const int bands = side == 0 ? LXover::kInBands : LXover::kOutBands;
    PeqBand band;
    band.gainIndex = p[2];
    band.freqIndex = word(p, 3);
    band.qIndex = p[5];
    band.type = p[6];
    band.bypass = p[7] != 0 ? 1 : 0;
    // Every field is checked before anything is applied, so one bad field leaves the whole band
    // unchanged. The band index is checked against the band count of its side.
    if (!inRange(r, "band", p[1], bands - 1) || !inRange(r, "band gain", p[2], kMaxEqGain) ||
        !inRange(r, "band frequency", band.freqIndex, kMaxFreqStep) ||
        !inRange(r, "band Q", p[5], kMaxQIndex) || !inRange(r, "band type", p[6], kMaxBandType))
        return;
    liveState.SetPeq(side, ofSide, p[1], band);
}

void UnitCore::onLimit(const std::vector<uint8_t>& p, Result& r) {
    LimiterParams l;
    l.ratio = p[1];
    l.attack = p[2];
    // The release is the only 16-bit field of the limiter command.
    l.release = word(p, 3);
    l.threshold = p[5];
    if (!inRange(r, "output", p[0], LXover::kOutputs - 1) ||
        !inRange(r, "ratio", l.ratio, kMaxRatio) || !inRange(r, "attack", l.attack, kMaxAttack) ||
        !inRange(r, "release", l.release, kMaxRelease) ||
        !inRange(r, "threshold", l.threshold, kMaxThreshold))
        return;
    liveState.SetLimiter(p[0], l);
}

void UnitCore::onBypass(const std::vector<uint8_t>& p, Result&) {
    // Any nonzero byte turns whole-unit bypass on; no range check applies.
    liveState.bypassAll = p[0] != 0 ? 1 : 0;
}

void UnitCore::onVolume(const std::vector<uint8_t>& p, Result& r) {
    if (inRange(r, "channel", p[0], LXover::kChannels - 1) &&
        inRange(r, "gain step", p[1], kMaxGainStep))
        liveState.SetGain(p[0], p[1]);
}

void UnitCore::onDelay(const std::vector<uint8_t>& p, Result& r) {
    const int channel = p[0];
    const int samples = word(p, 1);
    if (!inRange(r, "channel", channel, LXover::kChannels - 1) ||
        !inRange(r, "delay", samples, kMaxDelay))
        return;
    // Same channel split as the equaliser: inputs go to side 0, outputs to side 1 re-indexed from
    // 0.
    if (channel < LXover::kInputs)
        liveState.SetDelay(0, channel, samples);
    else
        liveState.SetDelay(1, channel - LXover::kInputs, samples);
}

void UnitCore::onHighPass(const std::vector<uint8_t>& p, Result& r) { applyFilter(p, r, true); }

void UnitCore::onLowPass(const std::vector<uint8_t>& p, Result& r) { applyFilter(p, r, false); }

// One crossover filter of an output: [output, frequency step (16 bits), slope code].
void UnitCore::applyFilter(const std::vector<uint8_t>& p, Result& r, bool highPass) {
    const int freq = word(p, 1);
    if (!inRange(r, "output", p[0], LXover::kOutputs - 1) ||
        !inRange(r, highPass ? "high-pass frequency" : "low-pass frequency", freq,
                 kMaxFreqStep) ||
        !inRange(r, highPass ? "high-pass slope" : "low-pass slope", p[3], kMaxSlope))
        return;
    // The current crossover is read first, so a high-pass command keeps the low-pass settings and
    // the other way round.
    XoverParams x = liveState.GetXover(p[0]);
    (highPass ? x.hpFreqIndex : x.lpFreqIndex) = freq;
    (highPass ? x.hpSlope : x.lpSlope) = p[3];
    liveState.SetXover(p[0], x);
}

void UnitCore::onMute(const std::vector<uint8_t>& p, Result& r) {
    if (inRange(r, "output", p[0], LXover::kOutputs - 1))
        liveState.SetMute(p[0], p[1] != 0 ? 1 : 0);
}

void UnitCore::onPolarity(const std::vector<uint8_t>& p, Result& r) {
    if (inRange(r, "output", p[0], LXover::kOutputs - 1))
        liveState.SetPolarity(p[0], p[1] != 0 ? 1 : 0);
}

void UnitCore::onMixer(const std::vector<uint8_t>& p, Result& r) {
    if (inRange(r, "output", p[0], LXover::kOutputs - 1) &&
        inRange(r, "source", p[1], kMaxSource))
        liveState.SetMixSource(p[0], p[1]);
}

void UnitCore::onDelayUnit(const std::vector<uint8_t>& p, Result& r) {
    // Side 0 is the inputs and side 1 the outputs, matching liveImage's delay-unit bytes.
    if (inRange(r, "side", p[0], 1) && inRange(r, "delay unit", p[1], kMaxDelayUnit))
        liveState.SetDelayUnit(p[0], p[1]);
}

// ---- preset memories ---------------------------------------------------------------------

void UnitCore::onStoreState(const std::vector<uint8_t>& p, Result& r) {
    takeStoreBlock(p, r, true);
}

void UnitCore::onDownload(const std::vector<uint8_t>& p, Result& r) {
    takeStoreBlock(p, r, false);
}

void UnitCore::takeStoreBlock(const std::vector<uint8_t>& p, Result& r, bool makeCurrent) {
    const int number = p[0];
    const int block = p[1];
    // Only user preset numbers can be written; factory presets stay read-only.
    if (!isUserPreset(number) || block >= kBlocks) {
        r.notes << QStringLiteral("store block for preset %1 block %2 out of range: ignored")
                       .arg(number)
                       .arg(block);
        return;
    }
    // Blocks gather in a staging image per preset, so memories change only when a transfer
    // completes.
    Image& image = incoming[std::size_t(number - kFirstUserPreset)];
    // The minimum payload of 2 + kBlockSize in the rules table keeps this copy within p.
    std::copy(p.begin() + 2, p.begin() + 2 + kBlockSize, image.begin() + block * kBlockSize);
    // Only the final block index triggers the commit, so the blocks before it may arrive in any
    // order.
    if (block != kBlocks - 1)
        return;
    if (image[kStoredMarkOffset] != kOn) {
        r.notes << QStringLiteral("preset %1: last block without the stored mark, not stored")
                       .arg(number);
        return;
    }
    storeUserPreset(number, image);
    r.storeCompleted = true;
    r.notes << QStringLiteral("preset %1 stored").arg(number);
    if (makeCurrent) {
        // Storing the current state makes that memory the current preset, with its name.
        liveState.presetNumber = number;
        // The name is taken from the stored image's 12 name bytes, since the live model's name is
        // otherwise unchanged.
        std::memcpy(liveState.presetName.data(), image.data() + kNameOffset, kNameLength);
    }
}

void UnitCore::storeUserPreset(int presetNumber, const Image& image) {
    if (!isUserPreset(presetNumber))
        return;
    memories[std::size_t(presetNumber - kFirstUserPreset)] = image;
    stored[std::size_t(presetNumber - kFirstUserPreset)] = true;
}

void UnitCore::recallIntoLive(int presetNumber) {
    // Live-only settings (mute, whole-unit bypass, delay units) stay as they are.
    if (isStored(presetNumber))
        decodeInto(liveState, presetImage(presetNumber), false);
    else
        liveState.LoadFactoryPreset(presetNumber < kFirstUserPreset ? presetNumber : 0);
    liveState.presetNumber = presetNumber;
}

// ---- images --------------------------------------------------------------------------------

UnitCore::Image UnitCore::presetImage(int presetNumber) const {
    if (isStored(presetNumber))
        return memories[std::size_t(presetNumber - kFirstUserPreset)];
    // Defaults to all zeros for numbers that are neither stored nor factory.
    Image image{};
    if (presetNumber >= 0 && presetNumber < kFirstUserPreset) {
        LXover factory;
        factory.LoadFactoryPreset(presetNumber);
        image = factory.BuildStateImage();
    }
    return image; // a preset without data: all zero, no stored mark
}

UnitCore::Image UnitCore::liveImage() const {
    // The stored-preset image of the live model, with the live-only bytes filled in.
    Image image = liveState.BuildStateImage();
    image[kLiveBypassOffset] = liveState.bypassAll ? kOn : 0;
    uint8_t muteBits = 0;
    for (int o = 0; o < LXover::kOutputs; ++o)
        if (liveState.mute[std::size_t(o)])
            muteBits |= uint8_t(1u << o);
    image[kLiveMuteOffset] = muteBits;
    image[kInDelayUnitOffset] = liveState.delayUnit[0];
    image[kOutDelayUnitOffset] = liveState.delayUnit[1];
    return image;
}

void UnitCore::decodeInto(LXover& model, const Image& image, bool live) {
    // decodeInto restores presetNumber after the blocks, so the model keeps its number whatever
    // TakeStateBlock does with the block headers.
    const int32_t keepNumber = model.presetNumber;
    for (int k = 0; k < kBlocks; ++k) {
        // Each block is given as a state block payload: preset number, block index, then the
        // block's bytes.
        std::vector<uint8_t> payload{uint8_t(keepNumber), uint8_t(k)};
        payload.insert(payload.end(), image.begin() + k * kBlockSize,
                       image.begin() + (k + 1) * kBlockSize);
        model.TakeStateBlock(payload, live);
    }
    model.presetNumber = keepNumber;
}

// ---- demo presets and the state file ------------------------------------------------------

void UnitCore::seedDemoPresets() {
    struct Demo {
        int number;
        const char* name;
        int factoryTemplate;
        void (*tune)(LXover&);
    };
    static const Demo demos[] = {
        {10, "Club Main", 3,
         [](LXover& m) {
             m.SetGain(0, 84);
             m.SetPeq(0, 0, 0, PeqBand{30, 30, 20, 1, 0});
             m.SetPeq(0, 0, 3, PeqBand{175, 18, 50, 0, 0});
             m.SetLimiter(4, LimiterParams{9, 20, 300, 170});
             m.SetDelay(1, 0, 96);
         }},
        {11, "Vocal PA", 1,
         [](LXover& m) {
             m.SetPeq(0, 1, 2, PeqBand{120, 20, 40, 0, 1});
             m.SetGain(2, 76);
             m.SetPolarity(3, 1);
             m.SetLimiter(0, LimiterParams{3, 10, 100, 160});
         }},
        {12, "Sub Heavy", 4,
         [](LXover& m) {
             m.SetGain(5, 92);
             m.SetDelay(1, 3, 480);
             m.SetXover(3, XoverParams{10, 55, 8, 20});
             m.SetPeq(1, 3, 0, PeqBand{40, 36, 30, 1, 0});
         }},
        {15, "Outdoor", 9,
         [](LXover& m) {
             m.SetGain(1, 88);
             m.SetMixSource(5, 3);
             m.SetPeq(1, 5, 4, PeqBand{250, 14, 60, 2, 0});
             m.SetDelay(0, 1, 1200);
         }},
    };
    // Each demo starts from a factory template, gets its tuning and name, and is stored as a user
    // preset.
    for (const Demo& d : demos) {
        LXover m;
        m.LoadFactoryPreset(d.factoryTemplate);
        d.tune(m);
        m.SetPresetName(QString::fromLatin1(d.name));
        storeUserPreset(d.number, m.BuildStateImage());
    }
    // Recalling the first demo makes preset 10 the live state after seeding.
    recallIntoLive(demos[0].number);
}

QByteArray UnitCore::saveState() const {
    // Layout: magic, one byte for the current preset, the live image, then for each user preset a
    // 0/1 flag and its image.
    QByteArray out = kStateMagic;
    out.append(char(liveState.presetNumber));
    const Image live = liveImage();
    out.append(reinterpret_cast<const char*>(live.data()), kImageSize);
    for (int i = 0; i < kUserPresets; ++i) {
        out.append(char(stored[std::size_t(i)] ? 1 : 0));
        out.append(reinterpret_cast<const char*>(memories[std::size_t(i)].data()), kImageSize);
    }
    return out;
}

bool UnitCore::loadState(const QByteArray& data, QString* error) {
    // The file must match this size exactly, so any layout change also breaks loadState for older
    // files.
    const int expected = int(kStateMagic.size()) + 1 + kImageSize + kUserPresets * (1 + kImageSize);
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!data.startsWith(kStateMagic))
        return fail(QStringLiteral("not an emulator state file"));
    if (data.size() != expected)
        return fail(QStringLiteral("state file has %1 bytes, %2 expected")
                        .arg(data.size())
                        .arg(expected));
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    std::size_t at = std::size_t(kStateMagic.size());
    const int current = bytes[at++];
    // A current preset above kLastUserPreset is refused; a one-byte value can never be negative.
    if (current > kLastUserPreset)
        return fail(QStringLiteral("current preset %1 out of range").arg(current));
    Image live{};
    std::copy(bytes + at, bytes + at + kImageSize, live.begin());
    at += kImageSize;
    // Everything is parsed into locals, and members are assigned only after every check passes, so
    // a failed load leaves the unit unchanged.
    std::array<Image, kUserPresets> mem{};
    std::array<bool, kUserPresets> flags{};
    for (int i = 0; i < kUserPresets; ++i) {
        if (bytes[at] > 1)
            return fail(QStringLiteral("stored flag of preset %1 is not 0 or 1").arg(i + 10));
        flags[std::size_t(i)] = bytes[at++] == 1;
        std::copy(bytes + at, bytes + at + kImageSize, mem[std::size_t(i)].begin());
        at += kImageSize;
    }
    LXover model;
    // The number is set before decoding, since decodeInto keeps the model's own number.
    model.presetNumber = current;
    // Decoding with live set lets the image's live-only bytes, such as mutes and delay units,
    // reach the model.
    decodeInto(model, live, true);
    liveState = model;
    memories = mem;
    stored = flags;
    return true;
}
