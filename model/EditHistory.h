// The undo history of the editor: each step is the list of parameter changes one action made
// (a control, a whole drag, an import, a copy, a change spread over linked channels), with
// the words the Edit menu shows for it. Undo gives the changes that take a step back, redo the
// changes that make it again; the caller applies them through the edit path like any change.
#pragma once

#include "UnitSettings.h"

#include <QString>

#include <vector>

using SettingChange = UnitSettings::Change;

struct EditStep {
    QString label;
    std::vector<SettingChange> changes; // in the order they were applied
    int mergeId = 0;                    // the drag the step was recorded in; 0 for none
};

class EditHistory {
  public:
    // Why the history was emptied: the unit's state was replaced as a whole, or the editor
    // was filled from a unit the history was not made on (another unit, the same unit whose
    // settings changed while the link was down, or after edits made off line).
    enum class ClearReason { Recall, Store, FileLoad, Download, AnotherUnit, UnitChanged, OffLine };

    // The oldest steps are dropped beyond this many.
    static constexpr int kMaxSteps = 1000;

    // Records the changes of one action. Changes that set a value to what it was are left
    // out; an action without any change records nothing. Recording drops the steps that
    // were undone. With a merge id other than 0, the changes fold into the last step when
    // that step was recorded with the same id and nothing was undone or redone since: each
    // parameter keeps the value from before the first change and takes the latest value, and
    // the step takes the latest label (a drag while the button is held is one step).
    void Record(const QString& label, std::vector<SettingChange> changes, int mergeId = 0);
    // A fresh merge id for one drag.
    int NewMergeId() { return ++lastMergeId; }
    // The button was released: the next change starts a step of its own.
    void EndMerge() { mergeOpen = false; }

    bool CanUndo() const { return cursor > 0; }
    bool CanRedo() const { return cursor < int(steps.size()); }
    QString UndoLabel() const;
    QString RedoLabel() const;
    // The Edit menu's items: "Undo Output 3 gain −6.0 dB", "Redo …"; "Undo" and "Redo"
    // alone when there is nothing to undo or redo.
    QString UndoText() const;
    QString RedoText() const;

    // The changes that take the last step back (each from its new value to its old one, the
    // last change first); empty when there is nothing to undo.
    std::vector<SettingChange> Undo();
    // The changes that make the last undone step again, in their first order; empty when
    // there is nothing to redo.
    std::vector<SettingChange> Redo();

    // Empties the history, remembering why.
    void Clear(ClearReason reason);
    // The status line's words for a cleared history.
    static QString ClearedMessage(ClearReason reason);

    int UndoCount() const { return cursor; }
    int RedoCount() const { return int(steps.size()) - cursor; }

    // The changes in an order in which the unit never holds a high-pass above its low-pass:
    // on an output whose high-pass moves above its present low-pass, the low-pass change
    // goes first (and the other way round). The order is otherwise kept.
    static std::vector<SettingChange> OrderForApply(const LXover& model,
                                                    std::vector<SettingChange> changes);

  private:
    bool mergeInto(EditStep& step, const QString& label, const std::vector<SettingChange>& add);

    std::vector<EditStep> steps;
    int cursor = 0; // steps before it are done, from it on undone
    int lastMergeId = 0;
    bool mergeOpen = false;
};
