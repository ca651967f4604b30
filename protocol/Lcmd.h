#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Command codes of the unit's wire protocol, by what they do.
namespace McsCode {
// Replies and session/transfer requests (carried by CM_MCS_CMD).
constexpr uint8_t SignOfLife = 0x01;    // unit's answer to a poll
constexpr uint8_t CurrentPreset = 0x03; // ask for / answer with the current preset number
constexpr uint8_t RecallBlock = 0x04;   // [preset, block] → [preset, block, 40 bytes]
constexpr uint8_t Connect = 0x05;       // first step of the connect sequence
constexpr uint8_t Poll = 0x06;          // once-a-second poll
constexpr uint8_t ReadState = 0x0E;     // [block] → [current preset, block, 40 bytes]
constexpr uint8_t ConnectNext = 0x12;   // second step of the connect sequence
constexpr uint8_t PresetList = 0x13;    // [page] → [page, 40 stored flags]
constexpr uint8_t Meters = 0x17;        // meter request / meter values
constexpr uint8_t ReleaseAll = 0x19;    // leaving a unit, sent to address 0xFF
constexpr uint8_t UploadBlock = 0x20;   // [preset, block] → [preset, block, 40 bytes]
constexpr uint8_t Bypass = 0x0A;        // [255 = bypass the whole unit, 0 = end bypass]

// Parameter and preset commands (each has its own class).
constexpr uint8_t XoverStoreState = 0x07;
constexpr uint8_t ChgPeq = 0x08;
constexpr uint8_t Limit = 0x09;
constexpr uint8_t Volume = 0x0B;
constexpr uint8_t Delay = 0x0C;
constexpr uint8_t HighPass = 0x0D;
constexpr uint8_t Mute = 0x0F;
constexpr uint8_t Polarity = 0x10;
constexpr uint8_t LowPass = 0x11;
constexpr uint8_t Mixer = 0x14;
constexpr uint8_t DelayUnit = 0x15;
constexpr uint8_t Download = 0x21;
} // namespace McsCode

// Address of the release-all command sent when leaving a unit.
constexpr uint8_t kReleaseAllAddress = 0xFF;
// Most payload bytes one frame can carry (the length byte counts the code too).
constexpr std::size_t kMaxPayload = 254;
// Bytes of one block of a preset's state image.
constexpr std::size_t kImageBlockBytes = 40;

// One command to or reply from a unit.
//
// Frame layout (both directions): 10 02 <source> <destination> <L> <code> <payload: L-1 bytes>
// 10 03 <check>, where L = payload length + 1 and check is the XOR of every byte before it.
// Nothing is escaped: the length byte alone decides where a frame ends.
class LCmd {
public:
    LCmd() = default;
    LCmd(uint8_t deviceId, uint8_t code);
    virtual ~LCmd();
    LCmd(const LCmd&) = default;
    LCmd& operator=(const LCmd&) = default;
    LCmd(LCmd&&) = default;
    LCmd& operator=(LCmd&&) = default;

    uint8_t deviceId = 0;
    uint8_t code = 0;
    std::vector<uint8_t> payload;

    // The frame to send: source 0x00, destination deviceId. Empty when the payload is
    // longer than kMaxPayload (the length byte could not express it); senders skip it.
    std::vector<uint8_t> ToFrame() const;

    // Builds a command from one complete received frame. With both marks in place,
    // deviceId is the source address (offset 2) and code is offset 5; otherwise code is
    // the first byte. The payload is offsets 6 .. 4 + L. The check byte and offset 3 are
    // not looked at. Never reads past the given bytes: missing bytes are simply absent.
    static LCmd FromFrame(const std::vector<uint8_t>& frame);

    // The parameter this command sets, as a number that is the same for every value of it
    // (unit, code, and the channel, output or side it addresses; the band too for an
    // equaliser band). None for requests, transfers and stores, which set no one parameter.
    std::optional<uint32_t> ParameterKey() const;

    // Appends one byte / a high-byte-first 16-bit value to the payload.
    void append(uint8_t b) { payload.push_back(b); }
    void appendWord(uint16_t w);
};

// General command: the sender sets address and code and appends the payload itself.
class CM_MCS_CMD : public LCmd {
public:
    CM_MCS_CMD() = default;
    CM_MCS_CMD(uint8_t deviceId, uint8_t code, std::vector<uint8_t> payload = {});
    ~CM_MCS_CMD() override;
};

// Gain of channel 0..7 (0 Input A, 1 Input B, 2..7 Output 1..6), step 0..104.
class CM_MCS_VOLUME : public LCmd {
public:
    CM_MCS_VOLUME(uint8_t deviceId, uint8_t channel, uint8_t gainStep);
    ~CM_MCS_VOLUME() override;
};

// Mute of output 0..5: 255 muted, 0 not muted.
class CM_MCS_MUTE : public LCmd {
public:
    CM_MCS_MUTE(uint8_t deviceId, uint8_t output, bool muted);
    ~CM_MCS_MUTE() override;
};

// Polarity of output 0..5: 255 inverted, 0 normal.
class CM_MCS_POLARITY : public LCmd {
public:
    CM_MCS_POLARITY(uint8_t deviceId, uint8_t output, bool inverted);
    ~CM_MCS_POLARITY() override;
};

// Source of output 0..5: 0 Input A, 1 Input B, 2 Sum1, 3 Sum2.
class CM_MCS_MIXER : public LCmd {
public:
    CM_MCS_MIXER(uint8_t deviceId, uint8_t output, uint8_t source);
    ~CM_MCS_MIXER() override;
};

// Delay of channel 0..7 in samples of 1/48 ms.
class CM_MCS_DELAY : public LCmd {
public:
    CM_MCS_DELAY(uint8_t deviceId, uint8_t channel, uint16_t samples);
    ~CM_MCS_DELAY() override;
};

// Display unit of delays for a side (0 inputs, 1 outputs): 0 ms, 1 m, 2 ft.
class CM_MCS_DELAYUNIT : public LCmd {
public:
    CM_MCS_DELAYUNIT(uint8_t deviceId, uint8_t side, uint8_t unit);
    ~CM_MCS_DELAYUNIT() override;
};

// One equaliser band: channel 0..7, band 0..7 (inputs) or 0..4 (outputs).
class CM_MCS_CHG_PEQ : public LCmd {
public:
    CM_MCS_CHG_PEQ(uint8_t deviceId, uint8_t channel, uint8_t band, uint8_t gainIndex,
                   uint16_t freqIndex, uint8_t qIndex, uint8_t type, uint8_t bypass);
    ~CM_MCS_CHG_PEQ() override;
};

// High-pass crossover of output 0..5: frequency step 0..300, slope code 0..20.
class CM_MCS_HIGH_PASS : public LCmd {
public:
    CM_MCS_HIGH_PASS(uint8_t deviceId, uint8_t output, uint16_t freqIndex, uint8_t slope);
    ~CM_MCS_HIGH_PASS() override;
};

// Low-pass crossover of output 0..5: frequency step 0..300, slope code 0..20.
class CM_MCS_LOW_PASS : public LCmd {
public:
    CM_MCS_LOW_PASS(uint8_t deviceId, uint8_t output, uint16_t freqIndex, uint8_t slope);
    ~CM_MCS_LOW_PASS() override;
};

// Limiter of output 0..5. The five limiter bytes are ratio, attack, release high byte,
// release low byte, threshold.
class CM_MCS_LIMIT : public LCmd {
public:
    CM_MCS_LIMIT(uint8_t deviceId, uint8_t output, const std::array<uint8_t, 5>& limiterBytes);
    CM_MCS_LIMIT(uint8_t deviceId, uint8_t output, uint8_t ratio, uint8_t attack,
                 uint16_t release, uint8_t threshold);
    ~CM_MCS_LIMIT() override;
};

// One 40-byte block of the current state, stored as user preset presetNumber (10..69).
// count bytes are copied from bytes (nothing when bytes is null).
class CM_MCS_XOVERSTORE_STATE : public LCmd {
public:
    CM_MCS_XOVERSTORE_STATE(uint8_t deviceId, uint8_t presetNumber, uint8_t block,
                            std::size_t count, const uint8_t* bytes);
    CM_MCS_XOVERSTORE_STATE(uint8_t deviceId, uint8_t presetNumber, uint8_t block,
                            const std::vector<uint8_t>& bytes);
    ~CM_MCS_XOVERSTORE_STATE() override;
};

// One 40-byte block of a preset image sent from an all-presets file to user preset
// presetNumber (10..69). count bytes are copied from bytes (nothing when bytes is null).
class CM_MCS_DOWNLOAD : public LCmd {
public:
    CM_MCS_DOWNLOAD(uint8_t deviceId, uint8_t presetNumber, uint8_t block, std::size_t count,
                    const uint8_t* bytes);
    CM_MCS_DOWNLOAD(uint8_t deviceId, uint8_t presetNumber, uint8_t block,
                    const std::vector<uint8_t>& bytes);
    ~CM_MCS_DOWNLOAD() override;
};
