// Takes what the unit reports into the model without trusting it: every value is held to its
// range as it enters (ValueRanges), and each value that had to be moved gives a log line that
// names it. Preset images uploaded for an all-presets file are not taken through here: they
// are kept in their slots as the unit sent them, and checked when such a file is read back.
#pragma once

#include "Lxover.h"
#include "ValueRanges.h"

#include <QStringList>

#include <cstdint>
#include <vector>

class UnitIntake {
  public:
    // One block reply of the unit's state: of its current state (live, the connect sequence)
    // or of a recalled preset (not live). Taken as LXover::TakeStateBlock takes it; when the
    // image is complete, every value out of range is clamped into it. A preset number outside
    // 0..69 is not taken: the model keeps the number it had. Returns the log lines, one per
    // clamped value and one for a refused preset number (with the last block).
    static QStringList TakeStateBlock(LXover& model, const std::vector<uint8_t>& payload, bool live,
                                      BlockIntake* intake = nullptr);
    // The unit's current preset number (reply to code 0x03): taken when it is 0..69; any other
    // number leaves the model's as it was and gives a log line.
    static QStringList TakePresetNumber(LXover& model, int number);

    static QString ClampedLine(const FieldValue& field);
    static QString RefusedPresetLine(int number);
};
