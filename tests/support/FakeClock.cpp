/*
 * Test clock that records every scheduled pause and either runs each step at once or, while timers
 * are held, keeps it in a list ordered by due time and scheduling order. advance() and runAll()
 * then move the tick counter to each step as it fires.
 */
#include "FakeClock.h"

#include <algorithm>
#include <limits>

// Installs itself as the program's clock for its lifetime.
FakeClock::FakeClock() { Clock::setInstance(this); }

FakeClock::~FakeClock() { Clock::setInstance(nullptr); }

void FakeClock::schedule(int ms, QObject* context, std::function<void()> fn) {
    pauses.push_back({Pause::Timer, ms});
    if (!held) {
        now += ms;
        fn();
        return;
    }
    // The sequence number breaks ties, so timers due on the same tick run in the order they were
    // scheduled.
    timers.push_back({now + ms, scheduled++, QPointer<QObject>(context), std::move(fn)});
}

bool FakeClock::runNextDue(qint64 until) {
    const auto next = std::min_element(timers.begin(), timers.end(), [](const Due& a, const Due& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    if (next == timers.end() || next->at > until) return false;
    Due due = std::move(*next);
    timers.erase(next);
    now = std::max(now, due.at);
    if (due.context) due.fn(); // a timer dies with its context, as a Qt timer does
    return true;
}

void FakeClock::advance(qint64 ms) {
    const qint64 until = now + ms;
    while (runNextDue(until)) {
    }
    // Ends at until even when nothing fell due: advance(200) from 0 with one timer at 50 runs it
    // at 50 and leaves now at 200.
    now = until;
}

void FakeClock::runAll() {
    while (runNextDue(std::numeric_limits<qint64>::max())) {
    }
}
