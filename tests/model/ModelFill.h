// A model with every field set to a distinct, non-default value, and the values it holds,
// written out here so the tests compare against numbers that do not come from the model.
#pragma once

#include "Lxover.h"

namespace fill {

// Every value differs from a fresh model's, so a field that a load, copy or undo fails to touch
// shows up as a mismatch.
constexpr int presetNumber = 37;
constexpr int storedCount = 5;
constexpr int gains[8] = {10, 21, 32, 43, 54, 65, 76, 87};
constexpr int mix[6] = {3, 2, 1, 0, 3, 1};
constexpr int mute[6] = {1, 0, 1, 1, 0, 1};
constexpr int polarity[6] = {0, 1, 1, 0, 1, 0};
// 65280 has a high byte of 255 and a low byte of 0, so a delay frame must carry both bytes to
// restore it.
constexpr int inDelay[2] = {1000, 65280};
// Each output's delay splits into a different pair of bytes: 258 is 1 and 2, 2055 is 8 and 7.
constexpr int outDelay[6] = {258, 513, 1027, 2055, 4111, 8223};
// One delay unit per side, inputs first and outputs second, the two set apart.
constexpr int delayUnit[2] = {2, 1};
constexpr char presetName[] = "Stage Left 7";
// Eight names, one per channel: the two inputs, then the six outputs.
const char* const channelNames[8] = {"Vox",   "Guitar", "Sub L",   "Sub R",
                                     "Mid L", "Mid R",  "HiFreqL", "Hi R"};

// Fields in order frequency, gain, Q, type, bypass; the frequency rises by 140 per input, so
// inBand(1, 7) gives 264, which needs two bytes.
inline PeqBand inBand(int i, int b) {
    return PeqBand{5 + 17 * b + 140 * i, 2 + 3 * b + i, 40 + 7 * b + i, uint8_t((b + i) % 3),
                   uint8_t((b * 3 + i) % 2)};
}
// Type cycles through 0 to 2, and bypass is on only when output plus twice the band divides by 3,
// as for outBand(0, 0).
inline PeqBand outBand(int o, int b) {
    return PeqBand{30 + 50 * b + 3 * o, 25 + 4 * b + o, 10 + 15 * b + o, uint8_t((o + b) % 3),
                   uint8_t((o + 2 * b) % 3 == 0 ? 1 : 0)};
}
// Fields in order ratio, attack, release, threshold; the release starts at 300, so every output's
// release needs two bytes in a frame.
inline LimiterParams limiter(int o) {
    return LimiterParams{uint8_t(20 + 13 * o), uint8_t(150 + 7 * o), 300 + 111 * o,
                         uint8_t(100 + 15 * o)};
}
// For every output index 0 to 5 the high-pass (at most 64) stays well below the low-pass (at least
// 235), so the filled model never holds a crossed crossover.
inline XoverParams xover(int o) {
    return XoverParams{19 + 9 * o, 290 - 11 * o, uint8_t(o + 1), uint8_t(20 - o)};
}

// Returns a new model by value each call, so each test can change its copy freely.
inline LXover model() {
    LXover m;
    m.presetNumber = presetNumber;
    m.storedCount = storedCount;
    // Only one preset flag is raised, so a stray flag shows up as a difference.
    m.presetFlags[3] = 1;
    m.bypassAll = 1;
    m.SetPresetName(presetName);
    // Side 0 holds the inputs and side 1 the outputs, for delay units, delays and equaliser bands
    // alike.
    for (int s = 0; s < 2; ++s)
        m.SetDelayUnit(s, delayUnit[s]);
    // Gains and names run over all eight channel indices, inputs included.
    for (int ch = 0; ch < 8; ++ch) {
        m.SetGain(ch, gains[ch]);
        m.SetChannelName(ch, channelNames[ch]);
    }
    for (int i = 0; i < 2; ++i) {
        m.SetDelay(0, i, inDelay[i]);
        // The inputs get eight bands each, the outputs five.
        for (int b = 0; b < 8; ++b)
            m.SetPeq(0, i, b, inBand(i, b));
    }
    for (int o = 0; o < 6; ++o) {
        m.SetMixSource(o, mix[o]);
        m.SetMute(o, mute[o]);
        m.SetPolarity(o, polarity[o]);
        m.SetDelay(1, o, outDelay[o]);
        m.SetLimiter(o, limiter(o));
        m.SetXover(o, xover(o));
        for (int b = 0; b < 5; ++b)
            m.SetPeq(1, o, b, outBand(o, b));
    }
    return m;
}

} // namespace fill
