#pragma once

#include "DeviceSession.h"
#include "LXoverTransferModel.h"
#include "Lxover.h"
#include "OutputProtection.h"
#include "PresetTransfers.h"
#include "ProtectionStore.h"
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

    // The loudspeakers' protection of the unit: every change of the edit path, every file
    // load and download is checked against it. It is read from the store for the link's
    // address each time a link opens (a store that cannot be read is reported through
    // protectionProblem, and the protection is left as it was).
    const OutputProtection& protection() const { return guard; }
    void setProtection(const OutputProtection& protection) { guard = protection; }
    // Where the protection and the kept mutes are read and written; tests give their own.
    ProtectionStore& protectionStore() { return store; }
    void setProtectionStore(const ProtectionStore& kept) { store = kept; }
    // Reads the protection kept for a unit address ("host:port"). False, with the reason,
    // when the store cannot be read; the protection is then left as it was.
    bool loadProtection(const QString& unitAddress, QString* error = nullptr);
    // The model's present values that break the protection.
    std::vector<ProtectionBreach> protectionBreaches() const;

    // Panic: keeps the outputs' mutes as they are for the link's address (unless all six are
    // muted already and earlier mutes are kept), then mutes all six ahead of everything
    // waiting for the link, dropping any waiting unmute. False, with the reason, when the
    // mutes could not be kept; the outputs are muted all the same.
    bool muteAll(QString* error = nullptr);
    struct Restore {
        bool ok = false;    // every kept mute is back
        int changed = 0;    // outputs whose mute changed
        QStringList refused; // unmutes the protection refused
        QString error;       // nothing kept, or the store could not be read or written
    };
    // Puts back the mutes kept by the last muteAll through the edit path, output by output;
    // an unmute the protection refuses leaves that output muted and is named. The kept mutes
    // are forgotten once all of them are back.
    Restore restoreMutes();

  signals:
    // The unit's meter reply (level, limit and clip indicators).
    void metersReceived(const std::vector<uint8_t>& payload);
    // The connect sequence reached its last block: show the unit on line.
    void deviceOnline(int unit);
    // The connect sequence filled the model: the views load it.
    void stateLoaded();
    // A recalled preset broke the protection: the outputs named were muted ahead of
    // everything waiting. One line per limit broken ("Out1 muted: high-pass ...").
    void protectionMuted(const QStringList& reasons);
    // The protection kept for the unit could not be read.
    void protectionProblem(const QString& reason);

  private:
    // After a recall: mutes the outputs whose values break the protection.
    void guardRecall();
    ProtectionStore::Mutes mutesNow() const;

    std::unique_ptr<LXover> xover = std::make_unique<LXover>();
    DeviceSession link;
    LXoverTransferModel presetModel{*xover};
    PresetTransfers engine{link, presetModel};
    std::unique_ptr<ReplyHandler> handler;
    UnitEdits editPath{xover.get(), &link};
    OutputProtection guard;
    ProtectionStore store;
};
