#pragma once

#include <QObject>

#include <functional>

class UnitLink;

// Runs a sequence of steps for the unit, each once everything queued before it has gone out
// and its pause is over: at once while the link's queue is idle, otherwise from the queue's
// turn. So a transfer or a switch is a small state machine that the queue moves on, and no
// one waits for the unit in an event loop of its own. A step returns false when the sequence
// is over; steps never run inside one another.
class LinkTurns : public QObject {
    Q_OBJECT
  public:
    using Step = std::function<bool()>;

    explicit LinkTurns(QObject* parent = nullptr);

    // Starts running step over link, replacing any sequence under way.
    void start(UnitLink& link, Step step);
    // Ends the sequence: its step is not run again.
    void stop();
    bool running() const { return bool(step); }

  private:
    void run();

    UnitLink* link = nullptr;
    Step step;
    bool inRun = false;
    quint64 generation = 0; // a wake-up for a stopped or replaced sequence is ignored
};
