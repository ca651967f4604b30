#include "Clock.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QTimer>

namespace {
SystemClock systemClock;
Clock* current = &systemClock;
} // namespace

Clock& Clock::instance() { return *current; }

void Clock::setInstance(Clock* clock) { current = clock ? clock : &systemClock; }

qint64 SystemClock::tickMs() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

void SystemClock::schedule(int ms, QObject* context, std::function<void()> fn) {
    // Precise: the unit's pauses are a few tens of ms, and a coarse timer may fire 5 % early.
    QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, context, std::move(fn));
}
