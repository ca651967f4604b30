#include "LinkTurns.h"

#include "UnitLink.h"

LinkTurns::LinkTurns(QObject* parent) : QObject(parent) {}

void LinkTurns::start(UnitLink& on, Step next) {
    ++generation;
    link = &on;
    step = std::move(next);
    run();
}

void LinkTurns::stop() {
    ++generation;
    step = nullptr;
}

void LinkTurns::run() {
    // A step started from inside a step carries on in the loop below.
    if (inRun) return;
    inRun = true;
    while (step) {
        if (!link->queueIdle()) {
            const quint64 g = generation;
            link->whenQueueIdle(this, [this, g] {
                if (g == generation) run();
            });
            break;
        }
        const quint64 g = generation;
        const Step current = step; // the step may replace or stop the sequence
        if (!current() && g == generation) step = nullptr;
    }
    inRun = false;
}
