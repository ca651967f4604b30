// Feeds arbitrary bytes to the preset file readers and their range checks, the file-image
// decoder and the intake of preset blocks and preset list pages. Whatever passes the checks
// must only ever send values within the unit's ranges, and whatever the unit reports must
// leave the model within them.
#include "Lxover.h"
#include "PresetChecks.h"
#include "PresetFiles.h"
#include "UnitIntake.h"
#include "ValueRanges.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "range check broken: %s\n", what);
    std::abort();
}

// Every command a load of this model sends lies within the range table.
void requireCommandsInRange(const LXover& m) {
    for (const SingleImageStep& step : m.SingleImageCommands(1))
        require(ValueRanges::CommandOutOfRange(step.command).isEmpty(), "command out of range");
}

void checkSingle(LXover& m, const PresetFiles::SingleRead& s) {
    const PresetChecks::SingleCheck c = PresetChecks::CheckSingleImage(s.image);
    require(c.ok == c.fields.empty(), "single check verdict");
    if (!c.ok) return; // refused: nothing is decoded or sent
    m.ApplySingleImage(s.image, 1, [](const SingleImageStep& step) {
        require(ValueRanges::CommandOutOfRange(step.command).isEmpty(), "sent out of range");
        (void)step.command.ToFrame();
    });
}

void checkAll(LXover& m, const PresetFiles::AllRead& a) {
    const PresetChecks::AllCheck c = PresetChecks::CheckAllPresets(a.images);
    require(c.ok == c.damaged.empty(), "all-presets check verdict");
    if (!c.ok) return;
    PresetFiles::TakeAllPresets(m, a.images);
    // Each slot a download sends, decoded as the unit would take it, holds only values in range.
    for (int k = 0; k < PresetFiles::kAllSlots; ++k) {
        if (!m.SlotHoldsData(k)) continue;
        const auto decoded = std::make_unique<LXover>();
        for (int j = 0; j < LXover::kBlockCount; ++j) {
            std::vector<uint8_t> reply{uint8_t(k + 10), uint8_t(j)};
            const std::vector<uint8_t> block = m.SlotBlock(k, j);
            reply.insert(reply.end(), block.begin(), block.end());
            decoded->TakeStateBlock(reply, false);
        }
        requireCommandsInRange(*decoded);
    }
}

void readFiles(LXover& m, const QByteArray& bytes) {
    const PresetFiles::SingleRead s = PresetFiles::ParseSingleFile(bytes, bytes.size());
    if (s.ok) checkSingle(m, s);
    const PresetFiles::AllRead a = PresetFiles::ParseAllPresetsFile(bytes, bytes.size());
    if (a.ok) checkAll(m, a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto m = std::make_unique<LXover>();
    readFiles(*m, bytes);
    // The same bytes behind each header, so the checks past the header are reached too.
    readFiles(*m, QByteArray(PresetFiles::kSingleHeader) + bytes);
    readFiles(*m, QByteArray(PresetFiles::kAllHeader) + bytes);
    // An all-presets file is read only at its whole length: the bytes repeated to fill one.
    if (!bytes.isEmpty()) {
        QByteArray whole(PresetFiles::kAllHeader);
        while (whole.size() < PresetFiles::kAllFileSize)
            whole += bytes;
        readFiles(*m, whole.left(PresetFiles::kAllFileSize - qsizetype(size % 3)));
    }
    m->DecodeSingleImage(std::vector<uint8_t>(data, data + size));

    // The bytes as a run of replies, each led by its length byte.
    std::size_t i = 0;
    while (i < size) {
        std::size_t n = data[i++];
        if (n > size - i) n = size - i;
        const std::vector<uint8_t> payload(data + i, data + i + n);
        i += n;
        const bool live = (n & 1) != 0;
        BlockIntake taken = BlockIntake::Dropped;
        (void)UnitIntake::TakeStateBlock(*m, payload, live, &taken);
        require(ValueRanges::Holds(FieldKind::PresetNumber, m->presetNumber), "preset number");
        if (taken == BlockIntake::Completed) {
            const auto scope = live ? ValueRanges::Scope::Live : ValueRanges::Scope::Preset;
            require(ValueRanges::OutOfRange(*m, scope).empty(), "unit state out of range");
        }
        m->TakeUploadedBlock(payload);
        m->ApplyPresetFlagsPage(payload);
        if (!payload.empty()) (void)UnitIntake::TakePresetNumber(*m, payload[0]);
    }
    for (int k = 0; k < LXover::kSlotCount; ++k)
        (void)m->SlotBlock(k, k % 10);
    (void)PresetFiles::SingleFileBytes(*m);
    (void)PresetFiles::AllPresetsFileBytes(*m);
    return 0;
}
