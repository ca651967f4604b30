/*
 * Adapts an LXover to the TransferModel interface the preset transfers use, passing most calls
 * straight through to the referenced model. Recalled blocks go through UnitIntake, which clamps
 * values and returns log lines that are forwarded to the optional log sink. Each refusal check
 * first applies the unit's own ranges from PresetChecks and asks the optional protection only when
 * those pass. The stored-flag methods bounds-check the index against LXover::kUserPresets
 * themselves.
 */
#include "LXoverTransferModel.h"

#include "PresetChecks.h"
#include "UnitIntake.h"

#include <algorithm>

// Starts as Dropped, so acceptance is reported only when the intake sets a different result; the
// log lines are forwarded only when a sink is set.
bool LXoverTransferModel::takeRecallBlock(const std::vector<uint8_t>& payload) {
    BlockIntake taken = BlockIntake::Dropped;
    const QStringList lines = UnitIntake::TakeStateBlock(xover, payload, false, &taken);
    if (log)
        for (const QString& line : lines)
            log(line);
    return taken != BlockIntake::Dropped;
}

QString LXoverTransferModel::singleImageRefusal(const std::vector<uint8_t>& image) const {
    // An empty message means the ranges passed; only then, and only with a protection set, is the
    // image checked a second time.
    const QString range = PresetChecks::CheckSingleImage(image).message;
    if (!range.isEmpty() || protection == nullptr) return range;
    return protection->singleImageRefusal(image);
}

QString LXoverTransferModel::presetSlotsRefusal() const {
    PresetFiles::Slots userSlots;
    // Only the first userSlots.size() slots of the model's images are copied into the fixed-size
    // Slots array the checks take.
    std::copy_n(xover.presetImages.begin(), userSlots.size(), userSlots.begin());
    const QString range = PresetChecks::CheckAllPresets(userSlots).message;
    if (!range.isEmpty() || protection == nullptr) return range;
    return protection->presetSlotsRefusal(userSlots);
}

bool LXoverTransferModel::takeUploadedBlock(const std::vector<uint8_t>& payload) {
    return xover.TakeUploadedBlock(payload) != BlockIntake::Dropped;
}

// An index outside 0..kUserPresets-1 is ignored here, and isStored reports false for it.
void LXoverTransferModel::markStored(int k) {
    if (k >= 0 && k < LXover::kUserPresets) xover.presetFlags[std::size_t(k)] = 1;
}

bool LXoverTransferModel::isStored(int k) const {
    return k >= 0 && k < LXover::kUserPresets && xover.presetFlags[std::size_t(k)] != 0;
}

void LXoverTransferModel::clearStored(int k) {
    if (k >= 0 && k < LXover::kUserPresets) xover.presetFlags[std::size_t(k)] = 0;
}

bool LXoverTransferModel::storePreset(int n, int unit, const StoreSender& send) {
    return xover.StorePreset(n, unit, send);
}

std::vector<TransferModel::FileCommand>
LXoverTransferModel::takeSingleImage(const std::vector<uint8_t>& image, uint8_t unit) {
    xover.DecodeSingleImage(image);
    std::vector<FileCommand> out;
    for (const SingleImageStep& step : xover.SingleImageCommands(unit))
        out.push_back(FileCommand{step.command, step.viaSendLimiter, step.advancesProgress});
    return out;
}
