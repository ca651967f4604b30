#include "EditorCopy.h"

#include "Clock.h"
#include "ColorTrackBar.h"
#include "DelaysEditor.h"
#include "FXoverM418.h"
#include "GainsEditor.h"
#include "Lxover.h"
#include "PEQControl.h"
#include "PeqSteps.h"
#include "PresetStrip.h"
#include "RadioGroup.h"
#include "SwitchPanel.h"
#include "UnitWords.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kOutputs = 6;
constexpr int kChannels = 8;
constexpr int kLowestFreqStep = PeqFreqOneKhzIndex; // steppers count from the 1 kHz step
} // namespace

// --- editor → model ------------------------------------------------------------------------

void EditorCopy::collect() {
    collectMixer();
    collectGains();
    collectDelays();
    collectEqualisers(0);
    collectEqualisers(1);
    collectPolarity();
    collectMute();
    collectCrossovers();
    collectStoredMarks();
    collectLimiters();
}

void EditorCopy::collectMixer() {
    for (int n = 1; n <= kOutputs; ++n) {
        auto* mix = form.control<QComboBox>(QStringLiteral("cbMix"), n);
        if (mix == nullptr) return;
        xover.SetMixSource(n - 1, mix->currentIndex());
    }
}

void EditorCopy::collectGains() {
    for (int N = 1; N <= kChannels; ++N) {
        auto* bar = form.control<TColorTrackBar>(QStringLiteral("Ltrb"), N);
        if (bar == nullptr) return;
        xover.SetGain(N - 1, 80 - bar->value());
    }
}

// side 0: LMyPeq1..2, eight bands each; side 1: LMyPeq3..8, five bands each.
void EditorCopy::collectDelays() {
    for (int side = 0; side < 2; ++side) {
        auto* units = form.control<LRadioGroup>(QStringLiteral("rdInOuUnit"), side);
        if (units == nullptr) return;
        xover.SetDelayUnit(side, units->itemIndex());
    }
    for (int N = 1; N <= kChannels; ++N) {
        auto* bar = form.control<TColorTrackBar>(QStringLiteral("ldbar"), N);
        if (bar == nullptr) return;
        if (N <= 2)
            xover.SetDelay(0, N - 1, -bar->value());
        else
            xover.SetDelay(1, N - 3, -bar->value());
    }
}

void EditorCopy::collectEqualisers(int side) {
    const int first = side == 0 ? 1 : 3, last = side == 0 ? 2 : 8;
    const int bands = side == 0 ? LXover::kInBands : LXover::kOutBands;
    for (int N = first; N <= last; ++N) {
        auto* peq = form.control<LMyPeq>(QStringLiteral("LMyPeq"), N);
        if (peq == nullptr) return;
        for (int b = 0; b < bands; ++b) {
            PeqBand band;
            band.freqIndex = frequencyStep(peq->GetFreqValue(b));
            band.gainIndex = BandGainIndex(peq->GetGainValue(b));
            band.qIndex = NearestQIndex(peq->GetQValue(b));
            band.type = uint8_t(std::max(peq->GetTypeIndex(b) - 1, 0));
            band.bypass = peq->GetBypassValue(b) ? 1 : 0;
            xover.SetPeq(side, N - first, b, band);
        }
    }
}

void EditorCopy::collectPolarity() {
    for (int n = 1; n <= kOutputs; ++n) {
        auto* box = form.control<QCheckBox>(QStringLiteral("cbPola"), n);
        if (box == nullptr) return;
        xover.SetPolarity(n - 1, box->isChecked() ? 1 : 0);
    }
}

void EditorCopy::collectMute() {
    for (int n = 1; n <= kOutputs; ++n) {
        auto* panel = form.control<SwitchPanel>(QStringLiteral("mute"), n);
        if (panel == nullptr) return;
        xover.SetMute(n - 1, panel->isLowered() ? 1 : 0);
    }
}

void EditorCopy::collectCrossovers() {
    for (int n = 1; n <= kOutputs; ++n) {
        auto* hp = form.control<QComboBox>(QStringLiteral("cbHPSlop"), n);
        auto* lp = form.control<QComboBox>(QStringLiteral("cbLPSlop"), n);
        if (hp == nullptr || lp == nullptr) return;
        XoverParams x;
        x.hpSlope = uint8_t(std::max(hp->currentIndex(), 0));
        x.lpSlope = uint8_t(std::max(lp->currentIndex(), 0));
        x.hpFreqIndex = frequencyStep(form.GetXoverFreq(n - 1, 0));
        x.lpFreqIndex = frequencyStep(form.GetXoverFreq(n - 1, 1));
        xover.SetXover(n - 1, x);
    }
}

// A lime user cell is a stored preset; the count follows the marks.
void EditorCopy::collectStoredMarks() {
    if (form.strip == nullptr) return;
    int stored = 0;
    for (int k = 0; k < LXover::kUserPresets; ++k) {
        if (form.strip->cell(k + PresetStrip::FactoryCells) == nullptr) return;
        const bool lime =
            form.strip->cellColour(k + PresetStrip::FactoryCells) == PresetStrip::storedColour();
        xover.presetFlags[size_t(k)] = lime ? 1 : 0;
        stored += lime;
    }
    xover.storedCount = stored;
}

void EditorCopy::collectLimiters() {
    for (int o = 0; o < kOutputs; ++o) {
        const TfmXover418Form::LimiterSetting& s = form.limiterShadow[size_t(o)];
        LimiterParams l;
        l.ratio = s.ratio;
        l.attack = s.attack;
        l.release = s.release;
        l.threshold = s.threshold;
        xover.SetLimiter(o, l);
    }
}

// --- model → editor ------------------------------------------------------------------------

void EditorCopy::applyMixer() {
    for (int n = 1; n <= kOutputs; ++n) {
        auto* mix = form.control<QComboBox>(QStringLiteral("cbMix"), n);
        if (mix == nullptr) return;
        mix->setCurrentIndex(xover.GetMixSource(n - 1));
        form.gains->cbMix1Select(mix);
    }
}

void EditorCopy::applyGains() {
    for (int N = 1; N <= kChannels; ++N) {
        auto* bar = form.control<TColorTrackBar>(QStringLiteral("Ltrb"), N);
        if (bar == nullptr) return;
        bar->setValue(80 - xover.GetGain(N - 1));
        form.gains->Ltrb1Change(bar);
    }
}

void EditorCopy::applyDelays() {
    for (int side = 0; side < 2; ++side) {
        auto* units = form.control<LRadioGroup>(QStringLiteral("rdInOuUnit"), side);
        if (units == nullptr) return;
        units->setItemIndex(xover.GetDelayUnit(side));
        form.delays->rdInOuUnit1Click(units);
    }
    for (int N = 1; N <= kChannels; ++N) {
        auto* bar = form.control<TColorTrackBar>(QStringLiteral("ldbar"), N);
        if (bar == nullptr) return;
        const int delay = N <= 2 ? xover.GetDelay(0, N - 1) : xover.GetDelay(1, N - 3);
        bar->setValue(-delay);
        form.delays->ldbar1Change(bar);
    }
}

// One band of every equaliser of a side, in the control's order of setters.
void EditorCopy::applyEqualiserBand(int side, int band) {
    const int first = side == 0 ? 1 : 3, last = side == 0 ? 2 : 8;
    for (int N = first; N <= last; ++N) {
        auto* peq = form.control<LMyPeq>(QStringLiteral("LMyPeq"), N);
        if (peq == nullptr) return;
        const PeqBand b = xover.GetPeq(side, N - first, band);
        peq->SetGainValue(band, b.bypass != 0 ? 0.0 : StepGainDb(b.gainIndex));
        peq->SetFreqValue(band, StepFrequency(b.freqIndex));
        peq->SetQValue(band, StepQ(b.qIndex));
        peq->setTypeValue(band, b.type);
        peq->SetBypassValue(band, b.bypass != 0);
    }
}

void EditorCopy::applyInputEqualisers() {
    for (int band = 0; band < LXover::kInBands; ++band) {
        Clock::instance().waitMs(BandPauseMs);
        applyEqualiserBand(0, band);
    }
}

void EditorCopy::applyOutputEqualisers() {
    for (int band = 0; band < LXover::kOutBands; ++band)
        applyEqualiserBand(1, band);
}

void EditorCopy::applyLimiters() {
    for (int n = 1; n <= kOutputs; ++n) {
        auto* ratio = form.control<LUpDown>(QStringLiteral("udRatio"), n);
        auto* attack = form.control<LUpDown>(QStringLiteral("udAttach"), n);
        auto* release = form.control<LUpDown>(QStringLiteral("udRelease"), n);
        auto* threshold = form.control<LUpDown>(QStringLiteral("udthreshold"), n);
        auto* edRatio = form.control<QLineEdit>(QStringLiteral("edRatio"), n);
        auto* edAttach = form.control<QLineEdit>(QStringLiteral("edAttach"), n);
        auto* edRelease = form.control<QLineEdit>(QStringLiteral("edRelease"), n);
        auto* edThreshold = form.control<QLineEdit>(QStringLiteral("edthreshold"), n);
        if (!ratio || !attack || !release || !threshold || !edRatio || !edAttach || !edRelease ||
            !edThreshold)
            return;
        const LimiterParams l = xover.GetLimiter(n - 1);
        ratio->SetPosition(l.ratio);
        attack->SetPosition(l.attack);
        release->SetPosition(l.release);
        threshold->SetPosition(l.threshold);
        TfmXover418Form::LimiterSetting& s = form.limiterShadow[size_t(n - 1)];
        s.ratio = l.ratio;
        s.attack = l.attack;
        s.release = uint16_t(std::clamp(l.release, 0, 0xFFFF));
        s.threshold = l.threshold;
        edAttach->setText(UnitWords::MillisecondsText(l.attack));
        edRelease->setText(UnitWords::MillisecondsText(l.release));
        edRatio->setText(UnitWords::RatioText(std::min<int>(l.ratio, ratio->Max())));
        edThreshold->setText(UnitWords::ThresholdText(l.threshold));
    }
}

void EditorCopy::applyPolarity() {
    for (int n = 1; n <= kOutputs; ++n) {
        auto* box = form.control<QCheckBox>(QStringLiteral("cbPola"), n);
        if (box == nullptr) return;
        box->setChecked(xover.GetPolarity(n - 1) != 0);
        form.gains->cbPola1Click(box);
    }
}

// The panel is set to the opposite state; its click handler toggles it to the model's.
void EditorCopy::applyMute() {
    for (int n = 1; n <= kOutputs; ++n) {
        auto* panel = form.control<SwitchPanel>(QStringLiteral("mute"), n);
        if (panel == nullptr) return;
        panel->setLowered(xover.GetMute(n - 1) == 0);
        form.gains->mute1Click(panel);
    }
}

void EditorCopy::applyCrossovers() {
    const bool factoryCodes =
        UnitWords::FactorySlopesRaised(!form.firstFillPending, xover.presetNumber);
    for (int n = 1; n <= kOutputs; ++n) {
        auto* hpSlopes = form.control<QComboBox>(QStringLiteral("cbHPSlop"), n);
        auto* lpSlopes = form.control<QComboBox>(QStringLiteral("cbLPSlop"), n);
        auto* hpStepper = form.control<LUpDown>(QStringLiteral("OutUDHP"), n);
        auto* lpStepper = form.control<LUpDown>(QStringLiteral("OutUDLP"), n);
        auto* hpBox = form.control<QLineEdit>(QStringLiteral("edHpOut"), n);
        auto* lpBox = form.control<QLineEdit>(QStringLiteral("edLpOut"), n);
        if (!hpSlopes || !lpSlopes || !hpStepper || !lpStepper || !hpBox || !lpBox) return;
        const XoverParams x = xover.GetXover(n - 1);
        hpSlopes->setCurrentIndex(UnitWords::ShownSlope(x.hpSlope, factoryCodes));
        lpSlopes->setCurrentIndex(UnitWords::ShownSlope(x.lpSlope, factoryCodes));
        const int hp = std::clamp(x.hpFreqIndex, 0, 300), lp = std::clamp(x.lpFreqIndex, 0, 300);
        form.ApplyXoverFreq(hpStepper, hpBox, 0, hp - kLowestFreqStep, StepFrequency(hp));
        form.ApplyXoverFreq(lpStepper, lpBox, 1, lp - kLowestFreqStep, StepFrequency(lp));
    }
}

void EditorCopy::applyBypass() {
    form.bypassActive = xover.bypassAll != 0;
    if (form.strip != nullptr) form.strip->bypassPanel()->setLowered(form.bypassActive);
}
