// The loudspeakers' protection of a two-way whose compression driver is on Output 1: high-pass
// at least 1.5 kHz, gain at most 0 dB, no band boosting more than 3 dB, limiter threshold at
// most -6 dB. The profile the protection tests hold every path to.
#pragma once

#include "OutputProtection.h"

inline OutputProtection tweeterOnOutput1() {
    OutputProtection p;
    p.outputs[0].kind = QStringLiteral("high");
    p.outputs[0].highpassMinHz = 1500;
    p.outputs[0].gainMaxDb = 0;
    p.outputs[0].boostMaxDb = 3;
    p.outputs[0].thresholdMaxDb = -6;
    return p;
}
