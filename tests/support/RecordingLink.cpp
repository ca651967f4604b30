/*
 * Fake unit link that records each call as an event. Every send first passes handOver(), which
 * counts attempts and closes the link once the count reaches closeAtSend; after that, sends return
 * false and are not recorded. Idle waiters wait while holdQueue is set and run from
 * releaseQueue().
 */
#include "RecordingLink.h"

bool RecordingLink::handOver() {
    // With closeAtSend 2, sends 0 and 1 go through and every later one fails. closed stays set,
    // since clear() resets only the count.
    if (closeAtSend >= 0 && attempts >= closeAtSend) closed = true;
    ++attempts;
    return !closed;
}

bool RecordingLink::addSend(Event::Kind kind, const LCmd& cmd, int pauseMs, bool useSleep) {
    if (!handOver()) return false;
    record(Event{kind, cmd.deviceId, cmd.code, cmd.payload, pauseMs, useSleep});
    return true;
}

bool RecordingLink::SendCommand(const LCmd& cmd) {
    return addSend(Event::Send, cmd, 0, false);
}

bool RecordingLink::SendCommandLocked(const LCmd& cmd, int pauseMs) {
    return addSend(Event::SendLocked, cmd, pauseMs, false);
}

bool RecordingLink::SendCommandPaced(const LCmd& cmd, bool useSleep, int pauseMs) {
    return addSend(Event::SendPaced, cmd, pauseMs, useSleep);
}

void RecordingLink::WaitMs(int ms) {
    record(Event{Event::Wait, 0, 0, {}, ms, false});
}

std::vector<RecordingLink::Event> RecordingLink::sends() const {
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.kind == Event::Send || e.kind == Event::SendLocked || e.kind == Event::SendPaced)
            out.push_back(e);
    return out;
}

const RecordingLink::Event* RecordingLink::lastSend() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == Event::Send || it->kind == Event::SendLocked ||
            it->kind == Event::SendPaced)
            return &*it;
    return nullptr;
}

void RecordingLink::whenQueueIdle(QObject* context, std::function<void()> next) {
    if (!holdQueue) {
        next();
        return;
    }
    idleWaiters.emplace_back(context, std::move(next));
}

bool RecordingLink::releaseQueue() {
    // The waiters are moved out first, so a waiter that calls whenQueueIdle again joins the next
    // round. A waiter whose context is gone is skipped but still makes the result true.
    auto waiters = std::move(idleWaiters);
    idleWaiters.clear();
    idleNow = true;
    for (auto& [context, next] : waiters)
        if (context) next();
    return !waiters.empty();
}
