// A/B compare: two complete sets of the unit's settings, A and B, of which one is active. The
// model always holds the active one, so edits, recalls and file loads change the active one
// and leave the other as it was kept. Switching gives the changes that bring the unit from the
// active settings to the other ones, only those in which they differ. Each of A and B keeps
// its own undo history, since a step of one means nothing on the other.
#pragma once

#include "EditHistory.h"
#include "UnitSettings.h"

#include <QString>

#include <array>
#include <vector>

class ABCompare {
  public:
    enum class Slot { A, B };

    // Starts over from the unit's state: A is active and B is a copy of it, both histories
    // empty.
    void Start(const LXover& model);
    bool Started() const { return started; }
    // Nothing to lose: never switched, and neither history holds a step.
    bool Empty() const;

    Slot Active() const { return active; }
    // "A" or "B".
    QString ActiveName() const;

    // Switches to the other settings: keeps the model as the active one and gives the changes
    // that bring the model to the other one, in an order the unit can take; nothing when
    // they are equal. Before Start, B is taken as a copy of the model and the active history
    // is kept.
    std::vector<SettingChange> Switch(const LXover& model);

    // The settings kept for a slot; the active one as it was at the last switch or start.
    const Settings& Kept(Slot slot) const { return kept[index(slot)]; }

    // The active settings' undo history.
    EditHistory& History() { return histories[index(active)]; }
    const EditHistory& History() const { return histories[index(active)]; }

  private:
    static std::size_t index(Slot s) { return s == Slot::A ? 0 : 1; }

    std::array<Settings, 2> kept;
    std::array<EditHistory, 2> histories;
    Slot active = Slot::A;
    bool started = false;
};
