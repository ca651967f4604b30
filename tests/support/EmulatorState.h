// The emulator's memories for end-to-end tests: presets to store before it starts, written as
// its state file, and the unit read back from that file once it has ended (it writes the
// file on each store and on the way out). For tests that link the emulator's library.
#pragma once

#include "Lxover.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QFile>
#include <QString>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>

// A preset with settings of its own: factory template t, then a few values moved, all within
// the unit's ranges, and the name.
inline LXover presetWithSettings(int t, const QString& name) {
    LXover m;
    m.LoadFactoryPreset(t);
    m.SetGain(0, 60 + t);
    m.SetGain(5, 70 - t);
    m.SetMixSource(2, t % 4);
    m.SetDelay(1, 3, 100 * t + 7);
    PeqBand out = m.GetPeq(1, 4, 2);
    out.freqIndex = 120 + t;
    out.gainIndex = 30;
    out.qIndex = 40 + t;
    m.SetPeq(1, 4, 2, out);
    PeqBand in = m.GetPeq(0, 1, 6);
    in.freqIndex = 200 - t;
    in.gainIndex = 12 + t;
    m.SetPeq(0, 1, 6, in);
    m.SetLimiter(1, LimiterParams{uint8_t(3 + t), uint8_t(20 + t), 300 + t, uint8_t(150 - t)});
    m.SetPresetName(name);
    return m;
}

// The model's state image as the unit stores it.
inline UnitCore::Image stateImageOf(const LXover& m) {
    const auto img = m.BuildStateImage();
    UnitCore::Image out{};
    std::copy(img.begin(), img.end(), out.begin());
    return out;
}

// Writes a state file in which exactly the given user presets are stored, with current as
// the current preset and liveName, when given, as the live state's preset name.
inline bool writeEmulatorState(const QString& path, const std::map<int, LXover>& presets,
                               int current = 0, const QString& liveName = QString()) {
    UnitCore core;
    for (const auto& [n, m] : presets)
        core.storeUserPreset(n, stateImageOf(m));
    core.live().presetNumber = current;
    if (!liveName.isEmpty()) core.live().SetPresetName(liveName);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(core.saveState()) > 0;
}

// Ends the emulator and reads its state file back; nullptr when it cannot be read.
inline std::unique_ptr<UnitCore> emulatorAfterStop(SimProcess& sim, const QString& path) {
    sim.stop();
    auto core = std::make_unique<UnitCore>();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !core->loadState(f.readAll(), nullptr)) return nullptr;
    return core;
}

// Exactly the given user presets are stored in the unit, each with the image of its model.
inline void compareStoredPresets(const UnitCore& unit, const std::map<int, LXover>& presets) {
    for (int n = UnitCore::kFirstUserPreset; n <= UnitCore::kLastUserPreset; ++n) {
        const auto it = presets.find(n);
        QCOMPARE(unit.isStored(n), it != presets.end());
        if (it != presets.end()) QCOMPARE(unit.presetImage(n), stateImageOf(it->second));
    }
}

// The unit's live state holds every parameter a single-preset file carries: gains, sources,
// delays, limiters, crossovers, polarity and each band's frequency, gain, Q and type (a band
// command carries no bypass of its own).
inline void compareFileParameters(const LXover& live, const LXover& file) {
    for (int ch = 0; ch < LXover::kChannels; ++ch)
        QCOMPARE(live.GetGain(ch), file.GetGain(ch));
    auto sameBand = [](const PeqBand& got, const PeqBand& want) {
        QCOMPARE(got.freqIndex, want.freqIndex);
        QCOMPARE(got.gainIndex, want.gainIndex);
        QCOMPARE(got.qIndex, want.qIndex);
        QCOMPARE(got.type, want.type);
    };
    for (int o = 0; o < LXover::kOutputs; ++o) {
        QCOMPARE(live.GetMixSource(o), file.GetMixSource(o));
        QCOMPARE(live.GetDelay(1, o), file.GetDelay(1, o));
        QCOMPARE(live.GetLimiter(o), file.GetLimiter(o));
        QCOMPARE(live.GetXover(o), file.GetXover(o));
        QCOMPARE(live.GetPolarity(o), file.GetPolarity(o));
        for (int b = 0; b < LXover::kOutBands; ++b)
            sameBand(live.GetPeq(1, o, b), file.GetPeq(1, o, b));
    }
    for (int i = 0; i < LXover::kInputs; ++i) {
        QCOMPARE(live.GetDelay(0, i), file.GetDelay(0, i));
        for (int b = 0; b < LXover::kInBands; ++b)
            sameBand(live.GetPeq(0, i, b), file.GetPeq(0, i, b));
    }
}
