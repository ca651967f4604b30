#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class DeviceSession;
class LCmd;

// Acts on each complete frame the session delivers: counts it as a sign of life and drives
// the connect sequence (reading the unit's stored-preset table, its current preset and its
// full state into the model), and routes meter replies. Follow-up requests all go to unit 1.
class ReplyHandler {
  public:
    // What the handler does to the model of the unit.
    struct ModelHooks {
        std::function<void()> clearStoredCount;
        std::function<void(const std::vector<uint8_t>&)> applyPresetFlagsPage;
        std::function<void(int)> setPresetNumber;
        std::function<void(const std::vector<uint8_t>&)> takeStateBlock;
    };
    // What the handler asks of the windows.
    struct ShellHooks {
        std::function<void(const std::vector<uint8_t>&)> updateMeters;
        std::function<void(int)> showDeviceOnline;
        std::function<void()> applyToEditor;
        // Blocks of a preset recall (0x04) and of the all-presets upload (0x20).
        std::function<void(const LCmd&)> recallBlock;
        std::function<void(const LCmd&)> uploadBlock;
    };

    static constexpr int BlockBytes = 40;
    static constexpr int LastBlock = 9;
    static constexpr int FlagsPageBytes = 41; // page number + one entry per preset
    // Steps of the connect sequence, as the session counts them (0 is the 0x05 request).
    static constexpr int StepPresetList = 1;
    static constexpr int StepCurrentPreset = 4;
    static constexpr int StepFirstBlock = 5;

    ReplyHandler(DeviceSession& session, ModelHooks model, ShellHooks shell);

    // Handles one complete received frame.
    void OnRecComplete(const std::vector<uint8_t>& frame);
    // The editor's meter poll: asks the current unit for its indicators.
    void RequestMeters();

  private:
    void presetFlagsPage(const std::vector<uint8_t>& payload);
    void currentPreset(const std::vector<uint8_t>& payload);
    void currentPresetBlock(const std::vector<uint8_t>& payload);
    void finishConnect();
    void send(uint8_t code, std::vector<uint8_t> payload = {});
    void sendStep(uint8_t code, std::vector<uint8_t> payload, int step);

    DeviceSession& session;
    ModelHooks model;
    ShellHooks shell;
};
