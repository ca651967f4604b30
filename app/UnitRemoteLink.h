#pragma once

#include "DeviceSession.h"
#include "RemoteLink.h"

#include <functional>
#include <utility>

// What the connection dialog needs, taken from the unit owner's device session: its socket,
// gates, going off line and its log. Lowering the device overview is the one window call,
// handed in by whoever shows that window.
class UnitRemoteLink final : public RemoteLink {
  public:
    UnitRemoteLink(DeviceSession& session, std::function<void()> lowerOverview)
        : session(session), lowerOverview(std::move(lowerOverview)) {}

    QTcpSocket& socket() override { return session.msock; }
    void SuspendPolling() override { session.SuspendPolling(); }
    void DisableReception() override { session.DisableReception(); }
    void GoOffline() override { session.GoOffline(); }
    void AddLog(const QString& line) override { session.log(line); }
    bool hasConnected() const override { return session.hasConnected; }
    void LowerOverviewWindow() override {
        if (lowerOverview) lowerOverview();
    }
    void OpenLink(const QString& host, quint16 port) override { session.openLink(host, port); }

  private:
    DeviceSession& session;
    std::function<void()> lowerOverview;
};
