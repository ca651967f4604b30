// What the benchmarks of widgets share: a unit link that takes every command at once, and
// the program's main (an off-screen application unless a platform is chosen).
#pragma once

#include "Lcmd.h"
#include "UnitLink.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// A connected unit that takes every command and never pauses.
class SilentLink final : public UnitLink {
  public:
    int unit() const override { return 1; }
    bool transferActive() const override { return false; }
    bool SendCommand(const LCmd&) override { return true; }
    bool SendCommandLocked(const LCmd&, int) override { return true; }
    bool SendCommandPaced(const LCmd&, bool, int) override { return true; }
    void SuspendPolling() override {}
    void ResumePolling() override {}
    void DisableReception() override {}
    void EnableReception() override {}
    void WaitMs(int) override {}
};

inline int runWidgetBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
