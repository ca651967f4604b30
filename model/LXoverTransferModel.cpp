#include "LXoverTransferModel.h"

bool LXoverTransferModel::takeRecallBlock(const std::vector<uint8_t>& payload) {
    return xover.TakeStateBlock(payload, false) != BlockIntake::Dropped;
}

bool LXoverTransferModel::takeUploadedBlock(const std::vector<uint8_t>& payload) {
    return xover.TakeUploadedBlock(payload) != BlockIntake::Dropped;
}

void LXoverTransferModel::markStored(int k) {
    if (k >= 0 && k < LXover::kUserPresets) xover.presetFlags[std::size_t(k)] = 1;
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
