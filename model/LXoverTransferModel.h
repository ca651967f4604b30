#pragma once

#include "Lxover.h"
#include "OutputProtection.h"
#include "TransferModel.h"

#include <functional>

// The parameter model as the preset transfers see it. Holds a reference: the model belongs
// to whoever created it (the overview window in the program, the tool or test otherwise).
class LXoverTransferModel final : public TransferModel {
  public:
    explicit LXoverTransferModel(LXover& model) : xover(model) {}

    bool takeRecallBlock(const std::vector<uint8_t>& payload) override;
    bool takeUploadedBlock(const std::vector<uint8_t>& payload) override;
    void clearPresetImages() override { xover.ClearPresetImages(); }
    int storedCount() const override { return xover.storedCount; }
    void setStoredCount(int count) override { xover.storedCount = count; }
    void setPresetNumber(int number) override { xover.presetNumber = number; }
    void markStored(int k) override;
    bool isStored(int k) const override;
    void clearStored(int k) override;
    bool slotHoldsData(int k) const override { return xover.SlotHoldsData(k); }
    std::vector<uint8_t> slotBlock(int k, int j) const override { return xover.SlotBlock(k, j); }
    bool storePreset(int n, int unit, const StoreSender& send) override;
    std::vector<FileCommand> takeSingleImage(const std::vector<uint8_t>& image,
                                             uint8_t unit) override;
    QString singleImageRefusal(const std::vector<uint8_t>& image) const override;
    QString presetSlotsRefusal() const override;

    // Receives a line for the program's log for each value of a recalled preset that was out
    // of range and clamped as it entered the model.
    std::function<void(const QString&)> log;
    // The loudspeakers' protection a file load or a download is checked against too, after
    // the unit's ranges; nullptr: none. Not owned.
    const OutputProtection* protection = nullptr;

  private:
    LXover& xover;
};
