#pragma once

class LCmd;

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

    virtual void SendCommand(const LCmd& cmd) = 0;
    virtual void SendCommandLocked(const LCmd& cmd, int pauseMs) = 0;
    virtual void SendCommandPaced(const LCmd& cmd, bool useSleep, int pauseMs) = 0;

    virtual void SuspendPolling() = 0;
    virtual void ResumePolling() = 0;
    virtual void DisableReception() = 0;
    virtual void EnableReception() = 0;
    virtual void WaitMs(int ms) = 0;

    // Session marks the preset transfers set and clear: a transfer owns the link, a store
    // is running (both keep the paced pause whole), and the liveness watchdog is disarmed
    // during the all-presets transfers and armed again (a full count) when one ends early.
    virtual void setTransferActive(bool) {}
    virtual void setStoringPreset(bool) {}
    virtual void disarmWatchdog() {}
    virtual void armWatchdog() {}
};
