/*
 * Runs the steps of each change in turn and pauses on the program's clock between them. add and
 * endChange put changes into pending: a change may replace a waiting one with the same key, and
 * urgent changes go near the front. pump moves pending changes into current and runs their steps
 * until one asks for a pause; the scheduled pauseOver then resumes it. clear() bumps generation so
 * a pause already scheduled is ignored, and idle is emitted once nothing runs, waits or is
 * pending.
 */
#include "SendQueue.h"

#include "Clock.h"

#include <algorithm>

SendQueue::SendQueue(QObject* parent) : QObject(parent) {}

void SendQueue::add(Step step, bool frame, std::optional<uint32_t> key) {
    if (depth > 0) {
        if (frame) {
            ++collecting.frames;
            // The key kept is the last frame's; endChange keeps it only when the change holds
            // exactly one frame.
            collecting.key = key;
            if (key) collecting.frameKeys.push_back(*key);
        }
        collecting.steps.push_back(std::move(step));
        return;
    }
    Change single;
    single.steps.push_back(std::move(step));
    enqueue(std::move(single)); // a lone step is never replaced
}

void SendQueue::beginChange(bool urgent) {
    ++depth;
    if (urgent) collecting.urgent = true;
}

void SendQueue::endChange() {
    if (depth == 0) return;
    if (--depth > 0) return;
    Change change = std::move(collecting);
    collecting = Change{};
    // Only a change of exactly one parameter may stand for a later one.
    if (change.frames != 1) change.key.reset();
    if (change.steps.empty()) return;
    if (change.urgent) {
        enqueueUrgent(std::move(change));
        return;
    }
    if (change.key) {
        const auto same = std::find_if(pending.begin(), pending.end(), [&](const Change& c) {
            return c.key && *c.key == *change.key && !c.urgent;
        });
        if (same != pending.end()) {
            *same = std::move(change); // the latest value takes the waiting one's turn
            return;
        }
    }
    enqueue(std::move(change));
}

void SendQueue::enqueueUrgent(Change change) {
    const auto& keys = change.frameKeys;
    // Waiting non-urgent changes whose key is any parameter the urgent frames set are dropped.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const Change& c) {
                                     return !c.urgent && c.key &&
                                            std::find(keys.begin(), keys.end(), *c.key) !=
                                                keys.end();
                                 }),
                  pending.end());
    const auto behindUrgent = std::find_if(pending.begin(), pending.end(),
                                           [](const Change& c) { return !c.urgent; });
    // Inserting before the first non-urgent change puts it behind the urgent changes already
    // waiting.
    pending.insert(behindUrgent, std::move(change));
    pump();
}

void SendQueue::enqueue(Change change) {
    pending.push_back(std::move(change));
    pump();
}

bool SendQueue::busy() const {
    return waiting || pumping || nextStep < current.steps.size() || !pending.empty();
}

void SendQueue::clear() {
    pending.clear();
    current = Change{};
    nextStep = 0;
    if (waiting) {
        waiting = false;
        // A new generation makes the pauseOver already scheduled for the ended pause return
        // without pumping.
        ++generation;
    }
    // Inside a running step, pump emits idle itself after its loop.
    if (!pumping) emit idle();
}

void SendQueue::pauseOver(quint64 pauseGeneration) {
    if (pauseGeneration != generation) return;
    waiting = false;
    pump();
}

void SendQueue::pump() {
    // A step may add steps or end a pause at once (a test clock does): the loop below picks
    // them up, so steps never run nested inside one another.
    if (pumping) return;
    pumping = true;
    while (!waiting) {
        if (nextStep >= current.steps.size()) {
            if (pending.empty()) break;
            current = std::move(pending.front());
            pending.pop_front();
            nextStep = 0;
            continue;
        }
        // A copy, because the step may call clear(), which would destroy current's steps while one
        // runs.
        const Step step = current.steps[nextStep++];
        const int pauseMs = step();
        if (pauseMs > 0) {
            waiting = true;
            const quint64 g = generation;
            Clock::instance().schedule(pauseMs, this, [this, g] { pauseOver(g); });
        }
    }
    pumping = false;
    if (!busy()) {
        current = Change{};
        nextStep = 0;
        emit idle();
    }
}
