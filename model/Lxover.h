// The in-memory picture of one connected unit, held in the unit's own step encodings.
#pragma once

#include <QByteArray>
#include <QString>

#include "Lcmd.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// One command of a single-preset file load, in sending order.
struct SingleImageStep {
    LCmd command;
    bool viaSendLimiter = false;   // a limiter: goes through the limiter sender, no pause
    bool advancesProgress = false; // the load's progress advances by one after this command
};

// What became of one block reply offered to the model.
enum class BlockIntake {
    Dropped,  // no place in the buffers (block above 9, wrong length, preset without slot)
    Taken,    // stored; more blocks follow
    Completed // block 9 stored and the image taken apart or filed
};

// One equaliser band.
struct PeqBand {
    int32_t freqIndex = 0; // 0..300, f = 1000 * 2^((step - 170) / 30) Hz
    int32_t gainIndex = 0; // 0..48, dB = (step - 24) * 0.5
    int32_t qIndex = 0;    // 0..100 into PeqQTable
    uint8_t type = 0;      // 0 Peak, 1 Low Shelf, 2 High Shelf
    uint8_t bypass = 0;    // 1 = band bypassed

    bool operator==(const PeqBand& o) const {
        return freqIndex == o.freqIndex && gainIndex == o.gainIndex && qIndex == o.qIndex &&
               type == o.type && bypass == o.bypass;
    }
    bool operator!=(const PeqBand& o) const { return !(*this == o); }
};

// One output limiter.
struct LimiterParams {
    uint8_t ratio = 0;     // 0..99: ratio 1:(ratio + 1), 99 = "Limit"
    uint8_t attack = 0;    // ms, 0..199
    int32_t release = 0;   // ms, 0..999
    uint8_t threshold = 0; // 0..180: dB = threshold * 0.5 - 90

    bool operator==(const LimiterParams& o) const {
        return ratio == o.ratio && attack == o.attack && release == o.release &&
               threshold == o.threshold;
    }
    bool operator!=(const LimiterParams& o) const { return !(*this == o); }
};

// One output crossover.
struct XoverParams {
    int32_t hpFreqIndex = 0; // frequency steps, same grid as PeqBand::freqIndex
    int32_t lpFreqIndex = 0;
    uint8_t hpSlope = 0; // slope codes 0..20
    uint8_t lpSlope = 0;

    bool operator==(const XoverParams& o) const {
        return hpFreqIndex == o.hpFreqIndex && lpFreqIndex == o.lpFreqIndex &&
               hpSlope == o.hpSlope && lpSlope == o.lpSlope;
    }
    bool operator!=(const XoverParams& o) const { return !(*this == o); }
};

// Channel numbers: 0 Input A, 1 Input B, 2..7 Output 1..6. Output-only fields take the output
// number 0..5; per-side fields take 0 for the inputs and 1 for the outputs.
class LXover {
  public:
    static constexpr int kChannels = 8;
    static constexpr int kInputs = 2;
    static constexpr int kOutputs = 6;
    static constexpr int kInBands = 8;
    static constexpr int kOutBands = 5;
    static constexpr int kUserPresets = 60;
    static constexpr int kFactoryPresets = 10;
    static constexpr int kPresetNameLength = 12;
    static constexpr int kChannelNameLength = 8;
    static constexpr int kSlotCount = 80;
    static constexpr int kSlotSize = 500;
    static constexpr int kStateImageSize = 400;
    static constexpr int kBlockSize = 40;
    static constexpr int kBlockCount = 10;
    static constexpr int kFileImageSize = 476;
    static constexpr uint8_t kEmptySlotByte = '0';

    using PresetSlot = std::array<uint8_t, kSlotSize>;

    LXover();

    // Fields, in the unit's encodings.
    int32_t presetNumber = 0;              // 0..9 factory F00..F09, 10..69 user U00..U59
    int32_t storedCount = 0;               // user presets known to hold data on the unit
    std::array<uint8_t, 2> delayUnit{};    // [0] inputs, [1] outputs: 0 ms, 1 m, 2 ft
    std::array<int32_t, kChannels> gain{}; // 0..104, dB = (step - 80) * 0.5
    uint8_t bypassAll = 0;
    std::array<uint8_t, kOutputs> mute{};
    std::array<uint8_t, kOutputs> polarity{};
    std::array<uint8_t, kUserPresets> presetFlags{};
    std::array<char, kPresetNameLength> presetName{};
    std::array<std::array<char, kChannelNameLength>, kChannels> channelName{};
    std::array<uint8_t, kOutputs> mixSource{}; // 0 Input A, 1 Input B, 2 Sum1, 3 Sum2
    std::array<std::array<PeqBand, kInBands>, kInputs> inPeq{};
    std::array<std::array<PeqBand, kOutBands>, kOutputs> outPeq{};
    std::array<LimiterParams, kOutputs> limiter{};
    std::array<int32_t, kInputs> inDelay{};   // samples of 1/48 ms
    std::array<int32_t, kOutputs> outDelay{}; // samples of 1/48 ms
    std::array<XoverParams, kOutputs> xover{};
    std::array<PresetSlot, kSlotCount> presetImages{}; // slot n holds preset number n + 10
    std::array<uint8_t, kSlotSize> rxImage{};          // state image being assembled

    // Accessors. An index outside its range is not stored: setters do nothing and getters
    // return 0 (an all-zero record for the record getters).
    void SetGain(int channel, int step);
    int GetGain(int channel) const;
    void SetMute(int output, int flag);
    int GetMute(int output) const;
    void SetPolarity(int output, int flag);
    int GetPolarity(int output) const;
    void SetMixSource(int output, int source);
    int GetMixSource(int output) const;
    void SetDelay(int side, int index, int samples);
    int GetDelay(int side, int index) const;
    void SetDelayUnit(int side, int unit);
    int GetDelayUnit(int side) const;
    void SetPeq(int side, int channel, int band, const PeqBand& value);
    PeqBand GetPeq(int side, int channel, int band) const;
    void SetLimiter(int output, const LimiterParams& value);
    LimiterParams GetLimiter(int output) const;
    void SetXover(int output, const XoverParams& value);
    XoverParams GetXover(int output) const;

    // 12 characters: the text's (single-byte) characters, spaces after its end, cut at 12.
    void SetPresetName(const QString& text);
    // The stored 12 characters as they are (zero bytes included).
    QByteArray GetPresetName() const;
    // 8 characters, space padded, cut at 8.
    void SetChannelName(int channel, const QString& text);
    // The 8 characters without leading and trailing spaces.
    QString GetChannelName(int channel) const;

    // Fills the signal chain from factory template t (0..9); any other t loads template 0
    // under the name "**Default***". Mute, bypassAll, delay units, preset flags and channel
    // names stay as they are.
    void LoadFactoryPreset(int t);
    // One page of the unit's preset list: byte 0 the page number, bytes 1..40 one entry each
    // (255 = stored). Entries whose preset index would be 60 or more are ignored.
    void ApplyPresetFlagsPage(const std::vector<uint8_t>& page);
    // Fills all 80 slots of presetImages with the character "0".
    void ClearPresetImages();

    // Name of factory template t (0..9), empty for any other t.
    static QString FactoryPresetName(int t);

    // --- Preset images -------------------------------------------------------------------
    // Pauses after each block sent by StorePreset.
    static constexpr int kStorePauseMs = 152;
    static constexpr int kStoreLastPauseMs = 224;
    // Pause after each command of a single-preset file load (all but the limiters).
    static constexpr int kSingleLoadPauseMs = 132;

    // The 400-byte state image of the current model, built as a stored preset.
    std::array<uint8_t, kStateImageSize> BuildStateImage() const;
    // Block k (0..9) of that image: its 40 bytes; empty for any other k.
    std::vector<uint8_t> BuildBlock(int k) const;

    // Sends one command; pauseAfterMs is the pause the caller makes after sending it.
    using CommandSender = std::function<void(const LCmd& command, int pauseAfterMs)>;
    // Marks user preset n (10..69) stored, counts it, and, when currentUnit is 1..31, sends
    // the ten blocks of the state image as CM_MCS_XOVERSTORE_STATE to that unit. False (and
    // nothing changed) for any other n.
    bool StorePreset(int n, int currentUnit, const CommandSender& send);

    // A block reply (code 4, 14 or 32): byte 0 preset number, byte 1 block number, then the
    // block's 40 bytes. Takes one block of the current state (live) or of a recalled preset;
    // after block 9 the image is taken apart into the model (Completed).
    BlockIntake TakeStateBlock(const std::vector<uint8_t>& payload, bool live);
    // Takes one block of a preset read for an all-presets file; after block 9 the image is
    // filed into the slot of its preset number (10..89).
    BlockIntake TakeUploadedBlock(const std::vector<uint8_t>& payload);

    // Whether slot k holds a stored preset (its state image byte 358 is 255).
    bool SlotHoldsData(int k) const;
    // The 40 state-image bytes of block j of slot k; empty when k or j is out of range.
    std::vector<uint8_t> SlotBlock(int k, int j) const;

    // The CM_MCS_LIMIT that carries the limiter of output 0..5 to unit (what the limiter
    // sender sends): output, ratio, attack, release high, release low, threshold.
    LCmd LimiterCommand(int output, uint8_t unit) const;

    // The 476-byte file image of the current model.
    std::vector<uint8_t> BuildSingleImage() const;
    // Reads bytes 0..395 of a file image into the model (missing bytes read as 0). Names,
    // preset number, mute, bypassAll and delay units are not touched.
    void DecodeSingleImage(const std::vector<uint8_t>& bytes);
    // Reads what a file image says of itself into the model: the preset number, the preset
    // name and the eight channel names (missing bytes read as 0). A load does not take these.
    void DecodeSingleImageLabels(const std::vector<uint8_t>& bytes);
    // The commands that send every parameter a file image holds, in sending order: mixer of
    // each output, input bands (A1, B1, A2, B2 ...), input delays, then per output its five
    // bands, delay, high-pass, low-pass, limiter and polarity, then the eight volumes.
    std::vector<SingleImageStep> SingleImageCommands(uint8_t unit) const;
    // DecodeSingleImage, then each command of SingleImageCommands handed to send in order.
    void ApplySingleImage(const std::vector<uint8_t>& bytes, uint8_t unit,
                          const std::function<void(const SingleImageStep&)>& send);

  private:
    void TakeStateImage(bool live);
};
