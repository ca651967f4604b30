#pragma once

#include "Lcmd.h"
#include "UnitLink.h"

#include <QString>

#include <QPointer>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A unit link for tests: nothing goes on a wire. Every call is kept, in order, as one
// event, so a test can check which frames went out, by which path, with which pause, and
// how the gates were switched around them. A test can make the link close at a given frame:
// from then on no send is handed over (each returns false and is not recorded).
class RecordingLink final : public UnitLink {
  public:
    struct Event {
        enum Kind {
            Send,       // SendCommand
            SendLocked, // SendCommandLocked
            SendPaced,  // SendCommandPaced
            SuspendPolling,
            ResumePolling,
            DisableReception,
            EnableReception,
            Wait
        } kind;
        uint8_t deviceId = 0;
        uint8_t code = 0;
        std::vector<uint8_t> payload;
        int pauseMs = 0;      // the pause asked of the send path, or the wait
        bool useSleep = false; // SendCommandPaced only
    };

    int unit() const override { return unitNumber; }
    bool transferActive() const override { return transfer; }

    bool SendCommand(const LCmd& cmd) override;
    bool SendCommandLocked(const LCmd& cmd, int pauseMs) override;
    bool SendCommandPaced(const LCmd& cmd, bool useSleep, int pauseMs) override;
    bool linkUp() const override { return !closed && unitNumber > 0; }
    void SuspendPolling() override { add(Event::SuspendPolling); }
    void ResumePolling() override { add(Event::ResumePolling); }
    void DisableReception() override { add(Event::DisableReception); }
    void EnableReception() override { add(Event::EnableReception); }
    void WaitMs(int ms) override;
    void setTransferActive(bool active) override { transfer = active; }
    void setStoringPreset(bool storing) override { storingPreset = storing; }
    void disarmWatchdog() override { watchdogArmed = false; }
    void armWatchdog() override { watchdogArmed = true; }

    // The queue is idle unless a test holds it: then it is busy again with each call the link
    // records, and whoever waits for it is called by releaseQueue(), one round at a time, as
    // the end of a pause would call them.
    bool queueIdle() const override { return !holdQueue || idleNow; }
    void whenQueueIdle(QObject* context, std::function<void()> next) override;
    // Calls the waiters of this round (the queue's next idle moment); false when none waited.
    bool releaseQueue();
    bool holdQueue = false;

    // The commands sent, by any path, in order.
    std::vector<Event> sends() const;
    // The last command sent, or nullptr when nothing was sent.
    const Event* lastSend() const;
    void clear() {
        events.clear();
        attempts = 0;
    }

    // The link closes at send number closeAtSend (0 for the first send; -1: never). Counted
    // from the last clear().
    int closeAtSend = -1;
    bool closed = false;

    int unitNumber = 1;
    bool transfer = false;
    bool storingPreset = false;
    bool watchdogArmed = true;
    std::vector<Event> events;

  private:
    int attempts = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> idleWaiters;
    // Counts the send and tells whether it is handed over.
    bool handOver();
    void add(Event::Kind kind) { record(Event{kind, 0, 0, {}, 0, false}); }
    void record(Event e) {
        idleNow = false;
        events.push_back(std::move(e));
    }
    bool idleNow = false;
    bool addSend(Event::Kind kind, const LCmd& cmd, int pauseMs, bool useSleep);
};
