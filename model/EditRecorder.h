// The editor's undo and redo, A/B compare, channel copy and channel links, over the one edit
// path. Every change the edit path reports is recorded in the active settings' undo history,
// one step per action: a control, a whole drag (while the button or key is held), an import,
// a copy, a change spread over linked channels. Undo, redo, an A/B switch, a copy and the
// linked copies of a change hand their changes back to the edit path, so they take the same
// queue to the unit as any change and the views follow; what undo, redo and a switch apply is
// not recorded again.
#pragma once

#include "ABCompare.h"
#include "ChannelParts.h"
#include "EditHistory.h"
#include "PresetTransfers.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class UnitEdits;

class EditRecorder : public QObject {
    Q_OBJECT
  public:
    // Hands changes to the edit path, which stores them in the model, queues their commands
    // and reports them back through Record. Returns how many of them went out whole (all of
    // them off line), or -1 when the edit path refused them.
    using Apply = std::function<int(const std::vector<SettingChange>& changes)>;

    EditRecorder(const LXover& model, Apply apply, QObject* parent = nullptr);
    ~EditRecorder() override;

    // Whether the edit path may take changes now; unset: always. While it says no (a preset
    // transfer owns the link), and while the recorder's own changes are still being handed
    // over, undo, redo, an A/B switch and a copy do nothing.
    std::function<bool()> mayApply;
    // Hands an A/B switch's changes to the edit path, each sent once the one before it has
    // gone out, and calls done with how many reached the unit (-1: refused) when the last has
    // gone out or sending stopped; unset: as any other changes, at once.
    using ApplyInTurn = std::function<void(const std::vector<SettingChange>& changes,
                                           std::function<void(int whole)> done)>;
    ApplyInTurn applySwitch;

    // Records what an edit path reports: its changes, and its actions (beginAction and
    // endAction) as one step each; the edit path checks a change with its linked copies.
    void Follow(UnitEdits& edits);

    // The edit path's report of the changes it made, each with its exact old and new value.
    // Spreads them to linked channels first (for the parts their group shares).
    void Record(const std::vector<SettingChange>& changes);

    // Everything recorded between BeginAction and EndAction is one step under the label (an
    // import, a copy). Actions nest; the outermost one names the step.
    void BeginAction(const QString& label);
    void EndAction();

    // A button or key is held on a control: the changes until EndDrag fold into one step,
    // which keeps each value from before the drag.
    void BeginDrag();
    void EndDrag();
    bool Dragging() const { return dragId != 0; }

    // Takes the last step back (redoes the last undone one) through the edit path. False when
    // there is nothing to undo (redo), or when the edit path refused it: the step stays.
    bool Undo();
    bool Redo();

    // The active settings' history, for the Edit menu's words.
    const EditHistory& History() const { return compare.History(); }
    // Empties the active settings' history (the unit's state was replaced as a whole) and says
    // so through historyCleared.
    void Clear(EditHistory::ClearReason reason);
    // A preset transfer ended: a recall, a store or a download that went through, or a file
    // load that reached the model (whole or in part), replaces the unit's state as a whole.
    void TransferFinished(PresetTransfers::Kind kind, PresetTransfers::Outcome outcome);

    // The unit the undo history and A/B belong to: the link's address ("host:port") and the
    // unit address on it; with the settings the editor held when that link went down, this
    // tells a fill from the same unit that did not change from any other.
    struct Unit {
        QString address;
        int unitAddress = 0;
        bool operator==(const Unit& o) const {
            return address == o.address && unitAddress == o.unitAddress;
        }
    };
    // A link is being brought up: until the editor is filled from it, nothing the history or
    // A/B hold may be applied (it would reach a unit it may not have been made on).
    void LinkStarting();
    // The link went down: the settings the editor holds are what the next fill from the same
    // unit is compared with; an edit from now on is an edit of no unit.
    void LinkDown();
    // The editor was filled from a unit (the model holds the state it reported). The history
    // and A/B are kept when they were made on this unit and its state is what the editor held
    // when the link went down; otherwise they start afresh and historyCleared says why.
    // Returns whether they were cleared.
    bool UnitFilled(const Unit& unit);
    // The unit the editing state belongs to; none before the first fill and after an edit
    // made off line.
    const std::optional<Unit>& MadeOn() const { return madeOn; }
    bool OnUnit() const { return link == LinkState::Filled; }

    // Switches A/B: sends only the parameters in which the two settings differ; returns how
    // many changes went to the edit path (0 when they are equal, it may not switch now, or the
    // edit path refused them: then nothing switched). When the link drops part of
    // the way, switchCutShort says how many of them reached the unit.
    int SwitchAB();
    // "A" or "B".
    QString ActiveName() const { return compare.ActiveName(); }
    const ABCompare& Compare() const { return compare; }

    // Copies the ticked parts of a channel to others of its kind as one step, sending only the
    // values in which a target differs. The plan says why a copy was refused.
    ChannelCopyPlan CopyChannel(int source, const std::vector<int>& targets, ChannelParts parts);

    const ChannelLinks& Links() const { return links; }
    void SetLinks(ChannelLinks kept);
    // Links a channel with others of its kind for the given parts, replacing the group it was
    // in; with no others it leaves its group. False, with the reason, when refused.
    bool LinkChannel(int channel, const std::vector<int>& others, ChannelParts parts,
                     QString* error = nullptr);

  signals:
    // The history's steps changed (a record, undo, redo, clear or A/B switch).
    void historyChanged();
    // The history was emptied: the status line's words.
    void historyCleared(const QString& message);
    // A/B switched: "A" or "B".
    void activeChanged(const QString& name);
    // The link dropped during a switch: the status line's words, how many of the differing
    // parameters reached the unit.
    void switchCutShort(const QString& message);
    // The channel links changed.
    void linksChanged();

  private:
    enum class LinkState { Down, Starting, Filled };
    bool mayApplyNow() const;
    void noteLinkLeft();
    void clearAll(EditHistory::ClearReason reason);
    int replay(const std::vector<SettingChange>& changes, const Apply& through);
    // What a switch leaves once its changes are through: the active side named, a switch cut
    // short told; a refused one puts the pair back as it was.
    void switchApplied(ABCompare before, std::size_t differing, int whole);
    void store(const QString& label, const std::vector<SettingChange>& changes);
    static QString labelOf(const std::vector<SettingChange>& changes);

    const LXover& model;
    Apply apply;
    ABCompare compare;
    ChannelLinks links;
    int dragId = 0;
    bool replaying = false;
    bool spreading = false;
    std::vector<SettingChange> spreadChanges; // what the edit path reports while spreading
    int actionDepth = 0;
    QString actionLabel;
    std::vector<SettingChange> actionChanges;
    LinkState link = LinkState::Down;
    std::optional<Unit> madeOn;
    Settings heldAtDrop; // the editor's settings when the link to madeOn went down
    QString refusal; // the edit path's last refusal
    QPointer<UnitEdits> followed;
};
