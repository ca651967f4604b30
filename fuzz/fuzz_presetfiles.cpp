// Feeds arbitrary bytes to the preset file readers, the file-image decoder and the intake of
// preset blocks and preset list pages.
#include "Lxover.h"
#include "PresetFiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void readFiles(LXover& m, const QByteArray& bytes) {
    const PresetFiles::SingleRead s = PresetFiles::ParseSingleFile(bytes, bytes.size());
    if (s.ok)
        m.ApplySingleImage(s.image, 1,
                           [](const SingleImageStep& step) { (void)step.command.ToFrame(); });
    const PresetFiles::AllRead a = PresetFiles::ParseAllPresetsFile(bytes, bytes.size());
    if (a.ok) PresetFiles::TakeAllPresets(m, a.images);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    LXover m;
    readFiles(m, bytes);
    // The same bytes behind each header, so the checks past the header are reached too.
    readFiles(m, QByteArray(PresetFiles::kSingleHeader) + bytes);
    readFiles(m, QByteArray(PresetFiles::kAllHeader) + bytes);
    m.DecodeSingleImage(std::vector<uint8_t>(data, data + size));

    // The bytes as a run of replies, each led by its length byte.
    std::size_t i = 0;
    while (i < size) {
        std::size_t n = data[i++];
        if (n > size - i) n = size - i;
        const std::vector<uint8_t> payload(data + i, data + i + n);
        i += n;
        m.TakeStateBlock(payload, (n & 1) != 0);
        m.TakeUploadedBlock(payload);
        m.ApplyPresetFlagsPage(payload);
    }
    for (int k = 0; k < LXover::kSlotCount; ++k)
        (void)m.SlotBlock(k, k % 10);
    (void)PresetFiles::SingleFileBytes(m);
    (void)PresetFiles::AllPresetsFileBytes(m);
    return 0;
}
