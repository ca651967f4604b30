#pragma once

#include "DeviceSession.h"
#include "LXoverTransferModel.h"
#include "Lxover.h"
#include "PresetTransfers.h"
#include "ReplyHandler.h"
#include "UnitEdits.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The one owner of a unit's state, free of windows: the model of the unit, the device
// session (socket, send paths, gates, poll), the reply handling that fills the model from
// the unit's answers, and the preset transfers over that session and model. The editor
// program creates one at start and hands it by reference to its windows; zendrio-cli
// creates one for its command. Nothing else keeps a copy of the unit's state.
//
// What the reply handling asks of the windows comes out as signals; they are connected
// directly and so run before the emitting call returns, in the order of the reply steps.
class UnitOwner : public QObject {
    Q_OBJECT
  public:
    explicit UnitOwner(QObject* parent = nullptr);
    ~UnitOwner() override;

    UnitOwner(const UnitOwner&) = delete;
    UnitOwner& operator=(const UnitOwner&) = delete;

    DeviceSession& session() { return link; }
    const DeviceSession& session() const { return link; }
    ReplyHandler& replies() { return *handler; }
    PresetTransfers& transfers() { return engine; }
    // The one edit path of the unit's parameters: over this model and this session.
    UnitEdits& edits() { return editPath; }
    // The model as the transfers see it (its checks of preset images before they are sent).
    TransferModel& transferModel() { return presetModel; }

    // The model of the unit. Valid until FreeModel.
    LXover& model() { return *xover; }
    const LXover& model() const { return *xover; }
    bool hasModel() const { return xover != nullptr; }
    // Frees the model once, at the end of the program; answers that arrive afterwards (state
    // blocks, preset lists, recall and upload blocks) are ignored.
    void FreeModel();

    // Runs at the end of the connect sequence, before the model is copied to the views (the
    // editor program lets pending window events through there). Unset: nothing.
    std::function<void()> processPendingEvents;

  signals:
    // The unit's meter reply (level, limit and clip indicators).
    void metersReceived(const std::vector<uint8_t>& payload);
    // The connect sequence reached its last block: show the unit on line.
    void deviceOnline(int unit);
    // The connect sequence filled the model: the views load it.
    void stateLoaded();

  private:
    std::unique_ptr<LXover> xover = std::make_unique<LXover>();
    DeviceSession link;
    LXoverTransferModel presetModel{*xover};
    PresetTransfers engine{link, presetModel};
    std::unique_ptr<ReplyHandler> handler;
    UnitEdits editPath{xover.get(), &link};
};
