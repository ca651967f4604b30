#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

// Every pause, wait and tick of the device session goes through one clock object.
// The program uses SystemClock; tests hand in a recording clock and never wait.
class Clock {
public:
    virtual ~Clock() = default;

    // Millisecond tick counter (monotonic, arbitrary origin).
    virtual qint64 tickMs() = 0;
    // Runs fn once, ms milliseconds from now, from the event loop of context's thread; the
    // call returns at once. Nothing runs when context is gone by then.
    virtual void schedule(int ms, QObject* context, std::function<void()> fn) = 0;

    // The clock of the running program; replaced in tests with setInstance().
    static Clock& instance();
    static void setInstance(Clock* clock); // nullptr restores the system clock
};

class SystemClock final : public Clock {
public:
    qint64 tickMs() override;
    void schedule(int ms, QObject* context, std::function<void()> fn) override;
};
