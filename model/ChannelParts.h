// Copying a channel to others of its kind and linking channels in groups. Both work on the
// parts of a channel the installer ticks (equaliser bands, crossovers, limiter, gain, delay,
// polarity, source, mute) and give plain parameter changes, which go through the edit path and
// into the undo history as one step.
#pragma once

#include "EditHistory.h"
#include "UnitSettings.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <vector>

enum class ChannelPart : uint16_t {
    Equaliser = 0x01,
    Crossovers = 0x02,
    Limiter = 0x04,
    Gain = 0x08,
    Delay = 0x10,
    Polarity = 0x20,
    Source = 0x40,
    Mute = 0x80,
};
Q_DECLARE_FLAGS(ChannelParts, ChannelPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(ChannelParts)

namespace ChannelPartWords {
// The part a parameter kind belongs to; none (0) for unit-wide values and names.
ChannelParts PartOf(SettingKind kind);
// The parts a copy offers, all ticked at first.
ChannelParts CopyParts();
// The parts ticked when linking, unless the installer ticks others.
ChannelParts DefaultLinkParts();
// "eq", "xover", "limiter", "gain", "delay", "polarity", "source", "mute".
QStringList Words(ChannelParts parts);
// The parts of words; unknown words are left out.
ChannelParts FromWords(const QStringList& words);
// Whether two channels are of one kind (both inputs or both outputs).
bool SameKind(int a, int b);
// The place of the same parameter on another channel; -1 when that channel has none.
int PlaceOn(int place, int channel);
} // namespace ChannelPartWords

struct ChannelCopyPlan {
    bool ok = false;
    QString error;
    QString label;                      // "Copy Output 1 to Output 2, Output 3"
    std::vector<SettingChange> changes; // only the values in which a target differs
};

// The changes that copy the ticked parts of one channel to others of its kind.
ChannelCopyPlan PlanChannelCopy(const LXover& model, int source, const std::vector<int>& targets,
                                ChannelParts parts);

// Groups of linked channels. A channel is in at most one group; a group holds two or more
// channels of one kind and the parts its changes are shared in.
class ChannelLinks {
  public:
    struct Group {
        std::vector<int> channels; // ascending
        ChannelParts parts;
    };

    // Links the channels (taking them out of any group they were in). Refused, with the
    // reason, for fewer than two channels, unknown channels, or inputs with outputs.
    bool Link(std::vector<int> channels, ChannelParts parts, QString* error = nullptr);
    // Takes a channel out of its group; a group left with one channel ends.
    void Unlink(int channel);
    void Clear() { groups.clear(); }

    const std::vector<Group>& Groups() const { return groups; }
    const Group* GroupOf(int channel) const;
    // The other channels of a channel's group, ascending.
    std::vector<int> LinkedWith(int channel) const;
    // "Linked with Out 2" ("Linked with Out 2, Out 3"); empty when the channel is not linked.
    QString Caption(int channel) const;

    struct Spread {
        std::vector<SettingChange> changes; // the given ones, each followed by its copies
        QStringList skipped;                // copies left out, with the reason
    };
    // The given changes, each followed by the same change on every channel linked with its
    // channel when its part is shared. A copy that would change nothing is left out, and so is
    // a crossover copy that would put that channel's high-pass above its low-pass.
    Spread SpreadChanges(const LXover& model, const std::vector<SettingChange>& changes) const;

  private:
    std::vector<Group> groups;
};
