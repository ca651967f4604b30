#include "EditorCopy.h"

#include "ChannelEditor.h"
#include "DelaysEditor.h"
#include "FXoverM418.h"
#include "GainsEditor.h"
#include "LimitersEditor.h"
#include "Lxover.h"
#include "PresetStrip.h"
#include "SwitchPanel.h"

#include <algorithm>

namespace {
// Channels as the editor's pages number them: inputs 0..1, outputs 2..7.
constexpr int kFirstInput = 0, kLastInput = LXover::kInputs - 1;
constexpr int kFirstOutput = LXover::kInputs, kLastOutput = LXover::kChannels - 1;
} // namespace

// --- model → editor ------------------------------------------------------------------------

void EditorCopy::applyMixer() {
    form.gains->LoadMixer(xover);
}

void EditorCopy::applyGains() {
    form.gains->LoadGains(xover);
}

void EditorCopy::applyDelays() {
    form.delays->LoadDelays(xover);
}

// One band of every equaliser of a range of channels.
void EditorCopy::applyEqualiserBand(int firstChannel, int lastChannel, int band) {
    for (int c = firstChannel; c <= lastChannel; ++c)
        if (!form.channels[size_t(c)]->LoadBand(xover, band)) return;
}

void EditorCopy::applyInputEqualisers() {
    // A load sends nothing, so nothing needs pacing: the bands are shown one after the other.
    for (int band = 0; band < LXover::kInBands; ++band)
        applyEqualiserBand(kFirstInput, kLastInput, band);
}

void EditorCopy::applyOutputEqualisers() {
    for (int band = 0; band < LXover::kOutBands; ++band)
        applyEqualiserBand(kFirstOutput, kLastOutput, band);
}

void EditorCopy::applyLimiters() {
    form.limiters->LoadLimiters(xover);
}

void EditorCopy::applyPolarity() {
    form.gains->LoadPolarity(xover);
}

void EditorCopy::applyMute() {
    form.gains->LoadMute(xover);
}

void EditorCopy::applyCrossovers() {
    for (int c = kFirstOutput; c <= kLastOutput; ++c)
        if (!form.channels[size_t(c)]->LoadCrossovers(xover)) return;
}

void EditorCopy::applyBypass() {
    form.bypassActive = xover.bypassAll != 0;
    if (form.strip != nullptr) form.strip->bypassPanel()->setLowered(form.bypassActive);
}
