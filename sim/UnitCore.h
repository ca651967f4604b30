#pragma once

#include "Lxover.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class LCmd;

// The unit's side of the link without any socket: one QZ418i at one address, with its live
// signal chain, its sixty user preset memories, its meters, and the answers it gives.
//
// handleFrame() takes one complete received frame and returns the frames the unit sends
// back, plus readable notes for the log (malformed or ignored input, stores, releases).
class UnitCore {
public:
    static constexpr int kImageSize = 400;
    static constexpr int kBlockSize = 40;
    static constexpr int kBlocks = 10;
    static constexpr int kUserPresets = 60;
    static constexpr int kFirstUserPreset = 10;
    static constexpr int kLastUserPreset = 69;
    static constexpr int kLastUploadNumber = 79; // 70..79 are asked for and hold nothing
    static constexpr int kStoredMarkOffset = 358;
    static constexpr int kMeterBytes = 7;

    using Image = std::array<uint8_t, kImageSize>;

    struct Result {
        std::vector<std::vector<uint8_t>> replies; // complete frames to send, in order
        QStringList notes;                         // lines for the log
        bool storeCompleted = false;               // a user preset memory was written
    };

    explicit UnitCore(uint8_t address = 1);

    Result handleFrame(const std::vector<uint8_t>& frame);

    uint8_t address() const { return unitAddress; }
    const LXover& live() const { return liveState; }
    LXover& live() { return liveState; }
    int currentPreset() const { return liveState.presetNumber; }
    bool isStored(int presetNumber) const;

    // State image of preset n as the unit answers it: factory presets built from the
    // templates, user presets from memory; a number without data gives an image whose
    // stored mark (byte 358) is 0.
    Image presetImage(int presetNumber) const;
    // State image of the live state, live-only bytes included.
    Image liveImage() const;
    // A frame from this unit (source address = the unit's address, destination 0).
    std::vector<uint8_t> unitFrame(const LCmd& reply) const;
    // Current meter bytes; each meter request moves them on by one step.
    std::array<uint8_t, kMeterBytes> meterBytes() const;

    // Stores image as user preset n (10..69) and marks it stored.
    void storeUserPreset(int presetNumber, const Image& image);
    // A few named user presets with non-default settings, U00 loaded as the live state.
    void seedDemoPresets();

    // Whole unit (current preset, live image, user memories) for the state file.
    QByteArray saveState() const;
    // Takes a saved state; on a malformed one returns false with a reason and changes
    // nothing.
    bool loadState(const QByteArray& data, QString* error);

private:
    using Handler = void (UnitCore::*)(const std::vector<uint8_t>& payload, Result& result);
    struct CommandRule {
        uint8_t code;
        std::size_t minPayload;
        Handler handler;
        const char* name;
    };
    static const std::vector<CommandRule>& rules();

    void reply(Result& result, uint8_t code, std::vector<uint8_t> payload) const;

    // Session and transfer requests.
    void onConnect(const std::vector<uint8_t>& p, Result& r);
    void onConnectNext(const std::vector<uint8_t>& p, Result& r);
    void onPresetList(const std::vector<uint8_t>& p, Result& r);
    void onCurrentPreset(const std::vector<uint8_t>& p, Result& r);
    void onReadState(const std::vector<uint8_t>& p, Result& r);
    void onRecallBlock(const std::vector<uint8_t>& p, Result& r);
    void onUploadBlock(const std::vector<uint8_t>& p, Result& r);
    void onMeters(const std::vector<uint8_t>& p, Result& r);
    void onPoll(const std::vector<uint8_t>& p, Result& r);
    void onReleaseAll(const std::vector<uint8_t>& p, Result& r);
    // Parameter commands.
    void onChgPeq(const std::vector<uint8_t>& p, Result& r);
    void onLimit(const std::vector<uint8_t>& p, Result& r);
    void onBypass(const std::vector<uint8_t>& p, Result& r);
    void onVolume(const std::vector<uint8_t>& p, Result& r);
    void onDelay(const std::vector<uint8_t>& p, Result& r);
    void onHighPass(const std::vector<uint8_t>& p, Result& r);
    void onLowPass(const std::vector<uint8_t>& p, Result& r);
    void applyFilter(const std::vector<uint8_t>& p, Result& r, bool highPass);
    void onMute(const std::vector<uint8_t>& p, Result& r);
    void onPolarity(const std::vector<uint8_t>& p, Result& r);
    void onMixer(const std::vector<uint8_t>& p, Result& r);
    void onDelayUnit(const std::vector<uint8_t>& p, Result& r);
    // Preset memory writes.
    void onStoreState(const std::vector<uint8_t>& p, Result& r);
    void onDownload(const std::vector<uint8_t>& p, Result& r);
    void takeStoreBlock(const std::vector<uint8_t>& p, Result& r, bool makeCurrent);

    void answerBlock(uint8_t code, const std::vector<uint8_t>& p, int lastNumber, Result& r);
    void recallIntoLive(int presetNumber);
    static void decodeInto(LXover& model, const Image& image, bool live);

    uint8_t unitAddress;
    LXover liveState;
    std::array<Image, kUserPresets> memories{};
    std::array<bool, kUserPresets> stored{};
    std::array<Image, kUserPresets> incoming{}; // blocks of a store or download under way
    unsigned meterPhase = 0;
};
