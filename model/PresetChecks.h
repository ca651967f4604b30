// The checks a preset file passes before anything of it reaches the model or the unit: every
// value it holds must lie within the unit's ranges (ValueRanges). Pure functions: they read
// the bytes a file read gave and say whether the file may be used, with the operator message
// when it may not.
#pragma once

#include "PresetFiles.h"
#include "ValueRanges.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class PresetChecks {
  public:
    // Values named in a message; more are shown as "...".
    static constexpr int kNamedFields = 3;

    struct SingleCheck {
        bool ok = false;
        QString message;                // the operator message when refused
        std::vector<FieldValue> fields; // every value out of range, in file order
    };
    // The image of a single-preset file (what PresetFiles::ReadSingleFile gives), decoded as a
    // load decodes it. Refused when any value is out of range, with the message
    // "The file holds values the unit cannot take: <first fields>, ...; nothing was sent."
    static SingleCheck CheckSingleImage(const std::vector<uint8_t>& image);
    static QString SingleMessage(const std::vector<FieldValue>& fields);

    struct DamagedPreset {
        int slot = 0; // 0..59, user preset U00..U59
        std::vector<FieldValue> fields;
    };
    struct AllCheck {
        bool ok = false;
        QString message;
        std::vector<DamagedPreset> damaged; // in slot order
    };
    // The slots of an all-presets file (what PresetFiles::ReadAllPresetsFile gives). Only the
    // slots the file marks as holding a preset (those a download sends) are decoded and checked;
    // any damaged one refuses the whole file with a message naming the presets.
    static AllCheck CheckAllPresets(const PresetFiles::Slots& images);
    static QString AllMessage(const std::vector<DamagedPreset>& damaged);

    // The values of one state image (a stored preset's 400 bytes) out of range.
    static std::vector<FieldValue> StateImageOutOfRange(const uint8_t* image);
    // A stored preset's 400 bytes decoded as the unit's reply of it would be, without live
    // values.
    static std::unique_ptr<LXover> DecodeStateImage(const uint8_t* image);
    // Whether a slot of an all-presets file holds a preset (the slots a download sends).
    static bool SlotSent(const LXover::PresetSlot& slot);
    // "U00".."U59" for slot 0..59.
    static QString PresetWords(int slot);
};
