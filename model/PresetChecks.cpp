/*
 * Checks preset files by decoding their bytes into a model of their own and asking ValueRanges for
 * the fields out of range in preset scope, then phrasing the refusal. A single-preset image is
 * decoded whole with DecodeSingleImage. An all-presets file is checked slot by slot: only slots
 * carrying the stored marker are split into blocks and fed to TakeStateBlock as a unit reply would
 * be. Each message names at most kNamedFields values per preset.
 */
#include "PresetChecks.h"

#include "UnitWords.h"
#include <QStringList>

#include <memory>

namespace {

// Offset within a state image; in a file slot it sits one byte further on (359), past the slot's
// preset-number byte.
constexpr std::size_t kStoredByte = 358; // of a state image: 255 when it holds a preset
constexpr uint8_t kStoredMarker = 255;
constexpr int kFirstUserPreset = 10;

// The first kNamedFields values in words, ", ..." when there are more.
QString firstFields(const std::vector<FieldValue>& fields) {
    QStringList words;
    // Stops after kNamedFields entries: with five fields, three are described and "..." follows.
    for (std::size_t i = 0; i < fields.size() && i < std::size_t(PresetChecks::kNamedFields); ++i)
        words << ValueRanges::Describe(fields[i]);
    if (fields.size() > std::size_t(PresetChecks::kNamedFields)) words << QStringLiteral("...");
    return words.join(QStringLiteral(", "));
}

} // namespace

QString PresetChecks::SingleMessage(const std::vector<FieldValue>& fields) {
    return QStringLiteral("The file holds values the unit cannot take: ") + firstFields(fields) +
           QStringLiteral("; nothing was sent.");
}

PresetChecks::SingleCheck PresetChecks::CheckSingleImage(const std::vector<uint8_t>& image) {
    SingleCheck c;
    // Decodes into a new model of its own, so a refused file leaves every other model as it was.
    const auto decoded = std::make_unique<LXover>();
    decoded->DecodeSingleImage(image);
    c.fields = ValueRanges::OutOfRange(*decoded, ValueRanges::Scope::Preset);
    c.ok = c.fields.empty();
    if (!c.ok) c.message = SingleMessage(c.fields);
    return c;
}

std::unique_ptr<LXover> PresetChecks::DecodeStateImage(const uint8_t* image) {
    // Ten blocks, as the unit's reply of a stored preset brings them.
    auto decoded = std::make_unique<LXover>();
    for (int k = 0; k < LXover::kBlockCount; ++k) {
        // Each block travels as a reply would: preset number kFirstUserPreset, block number k,
        // then the kBlockSize bytes of block k, so image must hold kBlockCount * kBlockSize bytes.
        std::vector<uint8_t> reply{uint8_t(kFirstUserPreset), uint8_t(k)};
        reply.insert(reply.end(), image + LXover::kBlockSize * k,
                     image + LXover::kBlockSize * (k + 1));
        decoded->TakeStateBlock(reply, false);
    }
    return decoded;
}

bool PresetChecks::SlotSent(const LXover::PresetSlot& slot) {
    return slot[1 + kStoredByte] == kStoredMarker; // byte 0 of a slot is its preset number
}

std::vector<FieldValue> PresetChecks::StateImageOutOfRange(const uint8_t* image) {
    return ValueRanges::OutOfRange(*DecodeStateImage(image), ValueRanges::Scope::Preset);
}

QString PresetChecks::PresetWords(int slot) {
    return UnitWords::PresetLabel(slot + LXover::kFactoryPresets);
}

QString PresetChecks::AllMessage(const std::vector<DamagedPreset>& damaged) {
    QStringList presets;
    for (const DamagedPreset& d : damaged)
        presets << PresetWords(d.slot) + QStringLiteral(" (") + firstFields(d.fields) +
                       QLatin1Char(')');
    return QStringLiteral("The file holds presets with values the unit cannot take: ") +
           presets.join(QStringLiteral(", ")) + QStringLiteral("; nothing was sent.");
}

PresetChecks::AllCheck PresetChecks::CheckAllPresets(const PresetFiles::Slots& images) {
    AllCheck c;
    for (std::size_t k = 0; k < images.size(); ++k) {
        if (!SlotSent(images[k])) continue; // not sent, so not checked
        // The + 1 skips the slot's preset-number byte, so the state image starts at the slot's
        // second byte.
        std::vector<FieldValue> fields = StateImageOutOfRange(images[k].data() + 1);
        // The slot's position in the file is kept for the message, in slot order.
        if (!fields.empty()) c.damaged.push_back(DamagedPreset{int(k), std::move(fields)});
    }
    c.ok = c.damaged.empty();
    if (!c.ok) c.message = AllMessage(c.damaged);
    return c;
}
