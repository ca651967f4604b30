#include "Clock.h"

#include <QElapsedTimer>
#include <QThread>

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

void SystemClock::waitMs(int ms) {
    if (ms <= 0)
        return;
    // A busy-free wait on the tick counter: sleep in small steps until the time is up.
    const qint64 end = tickMs() + ms;
    for (qint64 now = tickMs(); now < end; now = tickMs())
        QThread::msleep(static_cast<unsigned long>(end - now));
}

void SystemClock::sleepMs(int ms) {
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}
