#include "FakeClock.h"

// Installs itself as the program's clock for its lifetime.
FakeClock::FakeClock() { Clock::setInstance(this); }

FakeClock::~FakeClock() { Clock::setInstance(nullptr); }

void FakeClock::waitMs(int ms) {
    pauses.push_back({Pause::Wait, ms});
    now += ms;
}

void FakeClock::sleepMs(int ms) {
    pauses.push_back({Pause::Sleep, ms});
    now += ms;
}
