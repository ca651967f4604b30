#pragma once

#include "Clock.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

// A clock for tests that never waits. Every pause is recorded, so a test can assert "a 200 ms
// pause after this frame" without waiting: a scheduled step (the send queue's pauses) runs at
// once, the tick counter moved on by its pause, unless the test holds the timers: then it runs
// when advance() reaches its time, so a test can look at the queue in the middle of a pause.
class FakeClock final : public Clock {
public:
    struct Pause {
        enum Kind { Timer } kind; // every pause is a scheduled step; none blocks the caller
        int ms;
    };

    FakeClock();
    ~FakeClock() override;

    qint64 tickMs() override { return now; }
    void schedule(int ms, QObject* context, std::function<void()> fn) override;

    // Held timers run from advance() at their time, in the order of their times.
    void holdTimers(bool hold) { held = hold; }
    // Moves the tick counter on by ms, running the held timers that fall due on the way.
    void advance(qint64 ms);
    // Runs every held timer, however far ahead, moving the tick counter to each in turn.
    void runAll();
    void clear() { pauses.clear(); }

    std::vector<Pause> pauses;
    qint64 now = 0;

private:
    struct Due {
        qint64 at;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    bool runNextDue(qint64 until);

    bool held = false;
    quint64 scheduled = 0;
    std::vector<Due> timers;
};
