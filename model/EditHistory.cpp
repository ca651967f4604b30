/*
 * Keeps undo steps as lists of setting changes, with a cursor that separates done steps from those
 * that can be redone. Record trims the redo tail, drops changes whose from equals to, caps the
 * list at kMaxSteps, and can fold a run of records with the same nonzero mergeId into one step.
 * Undo and Redo move the cursor, return the changes to apply, and close any merge run.
 * OrderForApply reorders a change list so that a crossover change that would cross its output's
 * other filter can wait for that filter's own pending change.
 */
#include "EditHistory.h"

#include <algorithm>

namespace {

std::vector<SettingChange> withoutNoChange(std::vector<SettingChange> changes) {
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [](const SettingChange& c) { return c.from == c.to; }),
                  changes.end());
    return changes;
}

} // namespace

void EditHistory::Record(const QString& label, std::vector<SettingChange> changes, int mergeId) {
    // Merging needs an open run with the same id, the cursor at the end, and a last step to fold
    // into. Example: three drag records with mergeId 7 become one step whose from is the value
    // before the drag.
    const bool merging = mergeId != 0 && mergeOpen && cursor == int(steps.size()) &&
                         !steps.empty() && steps.back().mergeId == mergeId;
    if (merging) { // at the end of the steps: nothing to redo
        // A merged step that lost all its changes is removed, and the cursor is set to the new
        // end.
        if (!mergeInto(steps.back(), label, changes)) steps.pop_back();
        cursor = int(steps.size());
        return;
    }
    changes = withoutNoChange(std::move(changes));
    // A record with id 0 closes any merge run; a nonzero id opens one, even when it records
    // nothing.
    mergeOpen = mergeId != 0;
    // A record of no change (an action the edit path refused, a value set to what it was)
    // leaves the steps that can be redone as they are.
    if (changes.empty()) return;
    // Recording after an undo discards the steps that could have been redone.
    steps.erase(steps.begin() + cursor, steps.end());
    steps.push_back(EditStep{label, std::move(changes), mergeId});
    // At most one step over the cap can exist here, so dropping the oldest keeps the size at
    // kMaxSteps.
    if (int(steps.size()) > kMaxSteps) steps.erase(steps.begin());
    cursor = int(steps.size());
}

// Folds changes into a step; false when the step is left without any change (a drag that
// came back to where it started).
bool EditHistory::mergeInto(EditStep& step, const QString& label,
                            const std::vector<SettingChange>& add) {
    // A place already in the step keeps its first from and takes the new to; new places are
    // appended, so the step's order follows the order in which places were first touched.
    for (const SettingChange& c : add) {
        auto it = std::find_if(step.changes.begin(), step.changes.end(),
                               [&c](const SettingChange& s) { return s.place == c.place; });
        if (it != step.changes.end())
            it->to = c.to;
        else
            step.changes.push_back(c);
    }
    step.changes = withoutNoChange(std::move(step.changes));
    step.label = label;
    return !step.changes.empty();
}

QString EditHistory::UndoLabel() const {
    return CanUndo() ? steps[std::size_t(cursor - 1)].label : QString();
}

QString EditHistory::RedoLabel() const {
    return CanRedo() ? steps[std::size_t(cursor)].label : QString();
}

QString EditHistory::UndoText() const {
    return CanUndo() ? QStringLiteral("Undo ") + UndoLabel() : QStringLiteral("Undo");
}

QString EditHistory::RedoText() const {
    return CanRedo() ? QStringLiteral("Redo ") + RedoLabel() : QStringLiteral("Redo");
}

// Changes are returned in reverse order with from and to swapped, so a step's last change is
// undone first.
std::vector<SettingChange> EditHistory::Undo() {
    mergeOpen = false;
    if (!CanUndo()) return {};
    const EditStep& step = steps[std::size_t(--cursor)];
    std::vector<SettingChange> back;
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it)
        back.push_back(SettingChange{it->place, it->to, it->from});
    return back;
}

std::vector<SettingChange> EditHistory::Redo() {
    mergeOpen = false;
    if (!CanRedo()) return {};
    // Redo returns the stored changes in their recorded order.
    return steps[std::size_t(cursor++)].changes;
}

// The reason does not affect what is cleared here; it only selects the text ClearedMessage gives.
void EditHistory::Clear(ClearReason) {
    steps.clear();
    cursor = 0;
    mergeOpen = false;
}

QString EditHistory::ClearedMessage(ClearReason reason) {
    switch (reason) {
    case ClearReason::Recall:
        return QStringLiteral("Undo history cleared: a preset was recalled");
    case ClearReason::Store:
        return QStringLiteral("Undo history cleared: the preset was stored");
    case ClearReason::FileLoad:
        return QStringLiteral("Undo history cleared: a preset file was loaded");
    case ClearReason::Download:
        return QStringLiteral("Undo history cleared: presets were downloaded to the unit");
    case ClearReason::AnotherUnit:
        return QStringLiteral("Undo history and A/B cleared: another unit");
    case ClearReason::UnitChanged:
        return QStringLiteral(
            "Undo history and A/B cleared: the unit's settings changed while the link was down");
    case ClearReason::OffLine:
        return QStringLiteral("Undo history and A/B cleared: the edits were made off line");
    }
    return QString();
}

std::vector<SettingChange> EditHistory::OrderForApply(const LXover& model,
                                                      std::vector<SettingChange> changes) {
    // Each emitted change is stored into this copy, so later checks see each output's crossover as
    // it will be on the unit.
    LXover now = model;
    std::vector<SettingChange> out;
    out.reserve(changes.size());
    // Takes each change in turn; a crossover frequency change that would cross the other
    // filter of its output lets that output's pending change of the other filter go first
    // when that one crosses nothing.
    while (!changes.empty()) {
        SettingChange c = changes.front();
        changes.erase(changes.begin());
        // Changes with an invalid place are dropped from the result.
        if (c.place < 0 || c.place >= int(UnitSettings::Paths().size())) continue;
        const SettingPath& p = UnitSettings::Paths()[std::size_t(c.place)];
        const bool hp = p.kind == SettingKind::HighPassFreq;
        if (hp || p.kind == SettingKind::LowPassFreq) {
            const XoverParams x = now.GetXover(p.channel - LXover::kInputs);
            // Example: low-pass at step 40, high-pass at 20, a high-pass change to 50 and a
            // pending low-pass change to 60. The high-pass crosses, and the low-pass change is
            // safe because 60 >= 20. So the low-pass change goes first, and the high-pass change
            // is put back at the front to be taken next.
            const bool crosses = hp ? c.to.step > x.lpFreqIndex : c.to.step < x.hpFreqIndex;
            const int other = UnitSettings::Place(
                hp ? SettingKind::LowPassFreq : SettingKind::HighPassFreq, p.channel);
            auto it = std::find_if(changes.begin(), changes.end(),
                                   [other](const SettingChange& s) { return s.place == other; });
            if (crosses && it != changes.end()) {
                const SettingChange first = *it;
                const bool safe =
                    hp ? first.to.step >= x.hpFreqIndex : first.to.step <= x.lpFreqIndex;
                if (safe) {
                    changes.erase(it);
                    changes.insert(changes.begin(), c);
                    c = first;
                }
            }
        }
        UnitSettings::Store(now, c.place, c.to);
        out.push_back(c);
    }
    return out;
}
