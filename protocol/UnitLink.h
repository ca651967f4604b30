#pragma once

#include <functional>

class LCmd;
class QObject;

// The narrow view of the device session that the editor and the preset transfers work
// through: the unit's address, the three send paths, the gates around each exchange and
// the blocking pause. The device session implements it for the program; tests hand in a
// recorder that keeps every frame, pause and gate call in order.
class UnitLink {
  public:
    virtual ~UnitLink() = default;

    // The address of the connected unit; 0 or below when there is none.
    virtual int unit() const = 0;
    // True while a preset transfer owns the link (meter requests stay off).
    virtual bool transferActive() const = 0;

    // Each send path tells whether the frame was handed over to the link. False means it
    // was not: the link is closed or failed, or the socket refused the bytes. A frame that
    // was not handed over never reaches the unit, and neither will the frames after it, so
    // a transfer ends as failed at the first false.
    virtual bool SendCommand(const LCmd& cmd) = 0;
    virtual bool SendCommandLocked(const LCmd& cmd, int pauseMs) = 0;
    virtual bool SendCommandPaced(const LCmd& cmd, bool useSleep, int pauseMs) = 0;

    // The link can carry frames now. A transfer that waits for answers looks at it on each
    // watch tick, so a link that closes under it ends the wait at once.
    virtual bool linkUp() const { return unit() > 0; }

    virtual void SuspendPolling() = 0;
    virtual void ResumePolling() = 0;
    virtual void DisableReception() = 0;
    virtual void EnableReception() = 0;
    virtual void WaitMs(int ms) = 0;

    // The steps queued between beginChange and endChange (gates, one parameter's frame,
    // pauses) are one change of that parameter: while it waits for its turn on the link, a
    // newer change of the same parameter takes its place, so a drag sends its latest value
    // rather than a backlog. Changes of different parameters keep their order.
    virtual void beginChange() {}
    virtual void endChange() {}
    // The same, for a change that must reach the unit before anything already waiting (a
    // protective mute): it goes ahead of every waiting change, drops any waiting change of the
    // same parameters, and leaves the gates as it found them. Ended by endChange.
    virtual void beginUrgentChange() { beginChange(); }
    // Every step queued so far has gone out and its pause is over. A frame sent while this
    // holds goes out before its send path returns, so the answer is what the link did with it.
    virtual bool queueIdle() const { return true; }
    // Calls next once, from the queue's turn, when it is next idle (its last pause has run out,
    // or going off line dropped what waited); not at all once context is gone. Transfers and
    // switches move on from it instead of waiting.
    virtual void whenQueueIdle(QObject* context, std::function<void()> next) {
        (void)context;
        next();
    }
    // False when a frame queued since the last call was not handed over to the link; the mark
    // is cleared.
    virtual bool takeHandedOver() { return true; }

    // Session marks the preset transfers set and clear: a transfer owns the link, a store
    // is running (both keep the paced pause whole), and the liveness watchdog is disarmed
    // during the all-presets transfers and armed again (a full count) when one ends early.
    virtual void setTransferActive(bool) {}
    virtual void setStoringPreset(bool) {}
    virtual void disarmWatchdog() {}
    virtual void armWatchdog() {}
};
