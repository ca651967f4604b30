#pragma once

#include "Clock.h"

#include <QString>
#include <vector>

// A clock for tests: pauses return at once, advance the tick counter and are recorded,
// so a test can assert "a 200 ms wait after this frame" without waiting.
class FakeClock final : public Clock {
public:
    struct Pause {
        enum Kind { Wait, Sleep } kind;
        int ms;
    };

    FakeClock();
    ~FakeClock() override;

    qint64 tickMs() override { return now; }
    void waitMs(int ms) override;
    void sleepMs(int ms) override;

    void advance(qint64 ms) { now += ms; }
    void clear() { pauses.clear(); }

    std::vector<Pause> pauses;
    qint64 now = 0;
};
