#pragma once

#include "Lcmd.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// What the preset transfers need of the unit's model: taking the blocks the unit sends,
// handing out the blocks of an all-presets file, keeping the stored marks and count, and
// building the commands of a store and of a single-preset file. The model library adapts
// the parameter model to it, so the transfers stay free of the model's layout.
class TransferModel {
  public:
    // One command of a single-preset file load, in sending order.
    struct FileCommand {
        LCmd command;
        bool limiter = false;          // goes by the limiter sender: bracketed, no pause
        bool advancesProgress = false; // the load's progress advances after it
    };
    // Sends one command; pauseAfterMs is the pause the sender makes after it.
    using StoreSender = std::function<void(const LCmd& command, int pauseAfterMs)>;

    virtual ~TransferModel() = default;

    // A block answer of a recall ([preset, block, 40 bytes]); false when it has no place.
    virtual bool takeRecallBlock(const std::vector<uint8_t>& payload) = 0;
    // A block answer of the all-presets upload; false when it has no place.
    virtual bool takeUploadedBlock(const std::vector<uint8_t>& payload) = 0;
    // Empties every preset image slot before an upload.
    virtual void clearPresetImages() = 0;

    virtual int storedCount() const = 0;
    virtual void setStoredCount(int count) = 0;
    virtual void setPresetNumber(int number) = 0;
    // User preset k (0..59) holds data on the unit.
    virtual void markStored(int k) = 0;
    // Whether user preset k (0..59) is marked stored, and taking a mark back (a store that
    // did not reach the unit).
    virtual bool isStored(int k) const = 0;
    virtual void clearStored(int k) = 0;

    // Slot k (0..59) of the preset images holds a stored preset.
    virtual bool slotHoldsData(int k) const = 0;
    // The 40 bytes of block j of slot k.
    virtual std::vector<uint8_t> slotBlock(int k, int j) const = 0;

    // Marks user preset n (10..69) stored and, for a unit 1..31, hands the ten store blocks
    // to send. False for any other n.
    virtual bool storePreset(int n, int unit, const StoreSender& send) = 0;

    // Takes a single-preset file image into the model and returns the commands that carry
    // it to unit, in sending order.
    virtual std::vector<FileCommand> takeSingleImage(const std::vector<uint8_t>& image,
                                                     uint8_t unit) = 0;

    // The operator message that refuses a single-preset file image holding a value the unit
    // cannot take; empty when the image may be sent.
    virtual QString singleImageRefusal(const std::vector<uint8_t>& image) const = 0;
    // The same for the preset images a download sends (the slots that hold a preset).
    virtual QString presetSlotsRefusal() const = 0;
};
