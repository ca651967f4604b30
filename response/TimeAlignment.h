// Time alignment of two ways fed by the same input: the delay and polarity of the second that
// make their sum flattest over the octave around the frequency where their predicted levels
// cross.
#pragma once

#include "MeasuredResponse.h"

#include <QString>

class TimeAlignment {
  public:
    static constexpr int kMaxShift = 480; // samples: 10 ms at 48 kHz

    struct Result {
        bool ok = false;
        QString message;          // why nothing was found
        double crossoverHz = 0.0; // where the levels cross
        int delay = 0;            // the second output's new delay in samples
        bool inverted = false;    // the second output's new polarity
        double spreadDb = 0.0;    // how far the aligned sum strays over the octave
    };

    // first and second are the predictions of the two outputs with their present settings;
    // the second has delay currentDelay and polarity currentInverted. The new delay stays
    // within currentDelay +- 10 ms and within 0..maxDelay.
    static Result Find(const GridResponse& first, const GridResponse& second, int currentDelay,
                       bool currentInverted, int maxDelay = 65280);

    // The grid point where the levels of two responses cross: of the crossings over the
    // points both cover, the one at the highest level; -1 when they do not cross.
    static int CrossingPoint(const GridResponse& a, const GridResponse& b);
};
