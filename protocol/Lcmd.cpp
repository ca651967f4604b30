/*
 * Converts LCmd objects to wire frames and back, and lays out the payload of each catalogue
 * command. Each catalogue constructor sets deviceId, code and payload through fill, or through
 * fillBlock for preset blocks. ToFrame then wraps those three fields in marks, addresses, length
 * and an XOR check. FromFrame reads a received frame back into the same fields without checking
 * the check byte. ParameterKey packs unit, code and the addressing payload bytes into one number,
 * so commands that set the same parameter give the same key.
 */
#include "Lcmd.h"

#include <initializer_list>

namespace {

constexpr uint8_t kStart1 = 0x10;
constexpr uint8_t kStart2 = 0x02;
constexpr uint8_t kEnd1 = 0x10;
constexpr uint8_t kEnd2 = 0x03;
constexpr std::size_t kCodeOffset = 5;
constexpr std::size_t kPayloadOffset = 6;
constexpr std::size_t kLengthOffset = 4;

// hi and lo split a 16-bit value high byte first: 300 (0x012C) gives 0x01, then 0x2C.
uint8_t hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
uint8_t lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
// flag gives 0xFF for on and 0x00 for off, the byte values the mute and polarity commands carry.
uint8_t flag(bool on) { return on ? 0xFF : 0x00; }

// Sets address, code and payload of a catalogue command in one step.
void fill(LCmd& cmd, uint8_t deviceId, uint8_t code, std::initializer_list<uint8_t> bytes) {
    cmd.deviceId = deviceId;
    cmd.code = code;
    // assign replaces the whole payload, so each catalogue object holds exactly the listed bytes.
    cmd.payload.assign(bytes);
}

// Preset block commands: preset number, block, then the block's bytes.
void fillBlock(LCmd& cmd, uint8_t deviceId, uint8_t code, uint8_t presetNumber, uint8_t block,
               std::size_t count, const uint8_t* bytes) {
    fill(cmd, deviceId, code, {presetNumber, block});
    // With a null pointer, count is ignored and the payload is just preset number and block.
    if (bytes != nullptr)
        cmd.payload.insert(cmd.payload.end(), bytes, bytes + count);
}

} // namespace

LCmd::LCmd(uint8_t id, uint8_t c) : deviceId(id), code(c) {}

LCmd::~LCmd() = default;

void LCmd::appendWord(uint16_t w) {
    payload.push_back(hi(w));
    payload.push_back(lo(w));
}

std::vector<uint8_t> LCmd::ToFrame() const {
    // The length byte is payload size + 1, so 254 payload bytes gives L = 255, the largest a byte
    // can hold.
    if (payload.size() > kMaxPayload)
        return {};
    std::vector<uint8_t> frame;
    // Nine bytes besides the payload: two start marks, two addresses, length, code, two end marks
    // and the check. So the frame is L + 8 bytes long, the size FrameAssembler waits for.
    frame.reserve(payload.size() + 9);
    uint8_t check = 0;
    auto put = [&frame, &check](uint8_t b) {
        frame.push_back(b);
        check ^= b;
    };
    // Example with unit 1, code 0x06 and no payload: 10 02 00 01 01 06 10 03, and the XOR of these
    // is 0x07.
    put(kStart1);
    put(kStart2);
    put(0x00);
    put(deviceId);
    put(static_cast<uint8_t>(payload.size() + 1));
    put(code);
    for (uint8_t b : payload)
        put(b);
    put(kEnd1);
    put(kEnd2);
    // The check is pushed directly, not through put, so it is not folded into itself.
    frame.push_back(check);
    return frame;
}

std::optional<uint32_t> LCmd::ParameterKey() const {
    // How many leading payload bytes say which parameter a command sets.
    int addressBytes = -1;
    switch (code) {
    case McsCode::Volume:
    case McsCode::Mute:
    case McsCode::Polarity:
    case McsCode::Mixer:
    case McsCode::Delay:
    case McsCode::DelayUnit:
    case McsCode::HighPass:
    case McsCode::LowPass:
    case McsCode::Limit:
        addressBytes = 1;
        break;
    case McsCode::ChgPeq:
        addressBytes = 2;
        break;
    case McsCode::Bypass:
        addressBytes = 0;
        break;
    default:
        return std::nullopt;
    }
    // A payload too short for its address bytes gives no key, so nothing is read past its end.
    if (payload.size() < std::size_t(addressBytes)) return std::nullopt;
    // The key holds the unit in bits 24..31, the code in 16..23 and the address bytes below.
    // CM_MCS_VOLUME for unit 2, channel 3 gives 0x020B0300 whatever the gain.
    uint32_t key = uint32_t(deviceId) << 24 | uint32_t(code) << 16;
    if (addressBytes >= 1) key |= uint32_t(payload[0]) << 8;
    if (addressBytes >= 2) key |= payload[1];
    return key;
}

LCmd LCmd::FromFrame(const std::vector<uint8_t>& frame) {
    LCmd cmd;
    const std::size_t n = frame.size();
    // Offsets past the end read as 0, so a short frame yields zero fields instead of an
    // out-of-range read.
    auto at = [&frame, n](std::size_t i) -> uint8_t { return i < n ? frame[i] : 0; };

    // n >= 3 keeps frame[n - 3] in range before the end marks are compared.
    const bool marked = n >= 3 && at(0) == kStart1 && at(1) == kStart2 &&
                        frame[n - 3] == kEnd1 && frame[n - 2] == kEnd2;
    if (marked) {
        cmd.deviceId = at(2);
        cmd.code = at(kCodeOffset);
    } else {
        // Without marks, deviceId stays 0, but the payload below is still taken from offset 6 with
        // byte 4 as the length.
        cmd.code = at(0);
    }

    // Payload: offsets 6 .. 4 + L, i.e. L - 1 bytes, none for L of 0 or 1; clipped to
    // what was actually received.
    if (n > kLengthOffset) {
        const std::size_t len = frame[kLengthOffset];
        const std::size_t wanted = len > 1 ? len - 1 : 0;
        const std::size_t first = kPayloadOffset;
        const std::size_t available = n > first ? n - first : 0;
        // A complete frame with L = 3 has 11 bytes: 2 are wanted and 5 are available, so offsets 6
        // and 7 are taken and the end marks and check are left out.
        const std::size_t take = wanted < available ? wanted : available;
        cmd.payload.assign(frame.begin() + static_cast<std::ptrdiff_t>(first),
                           frame.begin() + static_cast<std::ptrdiff_t>(first + take));
    }
    return cmd;
}

CM_MCS_CMD::CM_MCS_CMD(uint8_t id, uint8_t c, std::vector<uint8_t> bytes) : LCmd(id, c) {
    // The payload is taken by value and moved in, so the caller's vector is not copied twice.
    payload = std::move(bytes);
}
CM_MCS_CMD::~CM_MCS_CMD() = default;

// The catalogue: each class fixes its code and lays out its payload.

CM_MCS_VOLUME::CM_MCS_VOLUME(uint8_t id, uint8_t channel, uint8_t gainStep) {
    fill(*this, id, McsCode::Volume, {channel, gainStep});
}
CM_MCS_VOLUME::~CM_MCS_VOLUME() = default;

CM_MCS_MUTE::CM_MCS_MUTE(uint8_t id, uint8_t output, bool muted) {
    fill(*this, id, McsCode::Mute, {output, flag(muted)});
}
CM_MCS_MUTE::~CM_MCS_MUTE() = default;

CM_MCS_POLARITY::CM_MCS_POLARITY(uint8_t id, uint8_t output, bool inverted) {
    fill(*this, id, McsCode::Polarity, {output, flag(inverted)});
}
CM_MCS_POLARITY::~CM_MCS_POLARITY() = default;

CM_MCS_MIXER::CM_MCS_MIXER(uint8_t id, uint8_t output, uint8_t source) {
    fill(*this, id, McsCode::Mixer, {output, source});
}
CM_MCS_MIXER::~CM_MCS_MIXER() = default;

CM_MCS_DELAY::CM_MCS_DELAY(uint8_t id, uint8_t channel, uint16_t samples) {
    // 10 ms at 1/48 ms per sample is 480 samples, sent as 0x01, 0xE0.
    fill(*this, id, McsCode::Delay, {channel, hi(samples), lo(samples)});
}
CM_MCS_DELAY::~CM_MCS_DELAY() = default;

CM_MCS_DELAYUNIT::CM_MCS_DELAYUNIT(uint8_t id, uint8_t side, uint8_t unit) {
    fill(*this, id, McsCode::DelayUnit, {side, unit});
}
CM_MCS_DELAYUNIT::~CM_MCS_DELAYUNIT() = default;

CM_MCS_CHG_PEQ::CM_MCS_CHG_PEQ(uint8_t id, uint8_t channel, uint8_t band, uint8_t gainIndex,
                               uint16_t freqIndex, uint8_t qIndex, uint8_t type,
                               uint8_t bypass) {
    // ParameterKey uses the first two of these eight bytes, channel and band.
    fill(*this, id, McsCode::ChgPeq,
         {channel, band, gainIndex, hi(freqIndex), lo(freqIndex), qIndex, type, bypass});
}
CM_MCS_CHG_PEQ::~CM_MCS_CHG_PEQ() = default;

CM_MCS_HIGH_PASS::CM_MCS_HIGH_PASS(uint8_t id, uint8_t output, uint16_t freqIndex,
                                   uint8_t slope) {
    fill(*this, id, McsCode::HighPass, {output, hi(freqIndex), lo(freqIndex), slope});
}
CM_MCS_HIGH_PASS::~CM_MCS_HIGH_PASS() = default;

CM_MCS_LOW_PASS::CM_MCS_LOW_PASS(uint8_t id, uint8_t output, uint16_t freqIndex,
                                 uint8_t slope) {
    fill(*this, id, McsCode::LowPass, {output, hi(freqIndex), lo(freqIndex), slope});
}
CM_MCS_LOW_PASS::~CM_MCS_LOW_PASS() = default;

CM_MCS_LIMIT::CM_MCS_LIMIT(uint8_t id, uint8_t output, const std::array<uint8_t, 5>& b) {
    fill(*this, id, McsCode::Limit, {output, b[0], b[1], b[2], b[3], b[4]});
}
// The unpacked form splits release high byte first and delegates, so both forms give the same
// six-byte payload.
CM_MCS_LIMIT::CM_MCS_LIMIT(uint8_t id, uint8_t output, uint8_t ratio, uint8_t attack,
                           uint16_t release, uint8_t threshold)
    : CM_MCS_LIMIT(id, output, {ratio, attack, hi(release), lo(release), threshold}) {}
CM_MCS_LIMIT::~CM_MCS_LIMIT() = default;

CM_MCS_XOVERSTORE_STATE::CM_MCS_XOVERSTORE_STATE(uint8_t id, uint8_t presetNumber,
                                                 uint8_t block, std::size_t count,
                                                 const uint8_t* bytes) {
    // A 40-byte block gives a 42-byte payload: preset, block, then the data, so L = 43.
    fillBlock(*this, id, McsCode::XoverStoreState, presetNumber, block, count, bytes);
}
CM_MCS_XOVERSTORE_STATE::CM_MCS_XOVERSTORE_STATE(uint8_t id, uint8_t presetNumber,
                                                 uint8_t block,
                                                 const std::vector<uint8_t>& bytes)
    : CM_MCS_XOVERSTORE_STATE(id, presetNumber, block, bytes.size(), bytes.data()) {}
CM_MCS_XOVERSTORE_STATE::~CM_MCS_XOVERSTORE_STATE() = default;

CM_MCS_DOWNLOAD::CM_MCS_DOWNLOAD(uint8_t id, uint8_t presetNumber, uint8_t block,
                                 std::size_t count, const uint8_t* bytes) {
    fillBlock(*this, id, McsCode::Download, presetNumber, block, count, bytes);
}
CM_MCS_DOWNLOAD::CM_MCS_DOWNLOAD(uint8_t id, uint8_t presetNumber, uint8_t block,
                                 const std::vector<uint8_t>& bytes)
    : CM_MCS_DOWNLOAD(id, presetNumber, block, bytes.size(), bytes.data()) {}
CM_MCS_DOWNLOAD::~CM_MCS_DOWNLOAD() = default;
