/*
 * Maps each setting kind to the channel part it belongs to, and maps parts to and from their
 * command words. It then builds change lists from a Live snapshot: PlanChannelCopy copies a source
 * channel's ticked parts onto targets of the same kind, and ChannelLinks keeps groups whose edits
 * SpreadChanges repeats on every member. Both find the matching setting on another channel through
 * PlaceOn, which keeps a setting's kind and band and swaps only the channel. Crossover frequencies
 * get special handling: the copy plan is reordered by EditHistory::OrderForApply, and spread
 * copies that would put a high-pass above its low-pass are skipped.
 */
#include "ChannelParts.h"

#include "EditLabels.h"
#include "UnitWords.h"

#include <algorithm>
#include <array>

namespace {

using SK = SettingKind;

struct PartWord {
    ChannelPart part;
    const char* word;
};
// The order here fixes the order in which Words lists parts, and each word is what FromWords
// matches.
constexpr std::array<PartWord, 8> kPartWords = {{
    {ChannelPart::Equaliser, "eq"},
    {ChannelPart::Crossovers, "xover"},
    {ChannelPart::Limiter, "limiter"},
    {ChannelPart::Gain, "gain"},
    {ChannelPart::Delay, "delay"},
    {ChannelPart::Polarity, "polarity"},
    {ChannelPart::Source, "source"},
    {ChannelPart::Mute, "mute"},
}};

// Channels below LXover::kInputs are inputs and the rest outputs, as SameKind and the output index
// (channel - kInputs) rely on.
bool validChannel(int c) {
    return c >= 0 && c < LXover::kChannels;
}

// Indexes UnitSettings::Paths() without a bound check, so callers must pass a place already
// checked with validPlace or taken from a snapshot.
const SettingPath& pathAt(int place) {
    return UnitSettings::Paths()[std::size_t(place)];
}

bool validPlace(int place) {
    return place >= 0 && place < int(UnitSettings::Paths().size());
}

} // namespace

namespace ChannelPartWords {

// Kinds not listed, such as unit-wide values and names, give no part, so a mask test against any
// parts fails and copy and spread pass over them.
ChannelParts PartOf(SettingKind kind) {
    switch (kind) {
    case SK::BandType:
    case SK::BandFreq:
    case SK::BandGain:
    case SK::BandQ:
    case SK::BandBypass:
        return ChannelPart::Equaliser;
    case SK::HighPassSlope:
    case SK::HighPassFreq:
    case SK::LowPassSlope:
    case SK::LowPassFreq:
        return ChannelPart::Crossovers;
    case SK::Threshold:
    case SK::Ratio:
    case SK::Attack:
    case SK::Release:
        return ChannelPart::Limiter;
    case SK::Gain:
        return ChannelPart::Gain;
    case SK::Delay:
        return ChannelPart::Delay;
    case SK::Polarity:
        return ChannelPart::Polarity;
    case SK::Source:
        return ChannelPart::Source;
    case SK::Mute:
        return ChannelPart::Mute;
    default:
        return {};
    }
}

// Source and Mute are left out of what a copy offers, though Words and FromWords know them.
ChannelParts CopyParts() {
    return ChannelPart::Equaliser | ChannelPart::Crossovers | ChannelPart::Limiter |
           ChannelPart::Gain | ChannelPart::Delay | ChannelPart::Polarity;
}

ChannelParts DefaultLinkParts() {
    return ChannelPart::Equaliser | ChannelPart::Crossovers | ChannelPart::Gain |
           ChannelPart::Limiter;
}

// Example: Gain|Equaliser gives {"eq", "gain"}, in table order whatever the order of the flags.
QStringList Words(ChannelParts parts) {
    QStringList out;
    for (const PartWord& w : kPartWords)
        if (parts.testFlag(w.part)) out << QString::fromLatin1(w.word);
    return out;
}

// Each word is trimmed and compared case-insensitively, so " Limiter" and "LIMITER" both give
// Limiter. A repeated word sets the same flag again, and an empty list gives no parts.
ChannelParts FromWords(const QStringList& words) {
    ChannelParts parts;
    for (const QString& word : words)
        for (const PartWord& w : kPartWords)
            if (word.trimmed().compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
                parts |= w.part;
    return parts;
}

bool SameKind(int a, int b) {
    return validChannel(a) && validChannel(b) && (a < LXover::kInputs) == (b < LXover::kInputs);
}

// Returns -1 for an invalid place; otherwise it returns whatever UnitSettings::Place gives for the
// same kind and band on the other channel.
int PlaceOn(int place, int channel) {
    if (!validPlace(place)) return -1;
    const SettingPath& p = pathAt(place);
    return UnitSettings::Place(p.kind, channel, p.band);
}

} // namespace ChannelPartWords

ChannelCopyPlan PlanChannelCopy(const LXover& model, int source, const std::vector<int>& targets,
                                ChannelParts parts) {
    ChannelCopyPlan plan;
    // The checks run in order and stop at the first failure, leaving ok false and changes empty. A
    // target equal to the source, or of the other kind, refuses the whole copy.
    if (!validChannel(source)) {
        plan.error = QStringLiteral("There is no channel %1 to copy.").arg(source);
        return plan;
    }
    if (targets.empty()) {
        plan.error = QStringLiteral("Tick at least one channel to copy %1 to.")
                         .arg(UnitWords::ChannelWords(source));
        return plan;
    }
    for (int t : targets) {
        if (t == source || !ChannelPartWords::SameKind(source, t)) {
            plan.error = QStringLiteral("%1 can be copied only to another %2.")
                             .arg(UnitWords::ChannelWords(source), source < LXover::kInputs
                                                                       ? QStringLiteral("input")
                                                                       : QStringLiteral("output"));
            return plan;
        }
    }
    // One snapshot supplies both the source values and the targets' old values. Changes are only
    // collected, not stored, so no target sees another's copy.
    const Settings now = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
    for (int t : targets) {
        // Values already equal are dropped, so copying onto an identical channel gives no changes
        // but still sets ok.
        for (const auto& [place, value] : now) {
            const SettingPath& p = pathAt(place);
            if (p.channel != source || !(ChannelPartWords::PartOf(p.kind) & parts)) continue;
            const int there = ChannelPartWords::PlaceOn(place, t);
            if (there < 0) continue;
            const SettingValue& old = now.at(there);
            if (old != value) plan.changes.push_back({there, old, value});
        }
    }
    // Reordered so that, where the other filter's pending change crosses nothing, it goes first,
    // ahead of a crossover frequency change that would cross it.
    plan.changes = EditHistory::OrderForApply(model, std::move(plan.changes));
    plan.label = EditLabels::Copy(source, targets);
    plan.ok = true;
    return plan;
}

// Channels are sorted and deduplicated first, so {3, 2, 3} becomes {2, 3}. Because they are
// sorted, testing front and back with SameKind covers every channel between them.
bool ChannelLinks::Link(std::vector<int> channels, ChannelParts parts, QString* error) {
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    auto refuse = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (channels.size() < 2) return refuse(QStringLiteral("Tick at least two channels to link."));
    for (int c : channels)
        if (!validChannel(c)) return refuse(QStringLiteral("There is no channel %1.").arg(c));
    if (!ChannelPartWords::SameKind(channels.front(), channels.back()))
        return refuse(QStringLiteral("Inputs can be linked only with inputs, outputs only with "
                                     "outputs."));
    // Each channel leaves its old group before the new group is added, so a channel stays in at
    // most one group. Unlink drops an old group that is left with one channel.
    for (int c : channels)
        Unlink(c);
    groups.push_back(Group{std::move(channels), parts});
    // Groups stay sorted by their lowest channel. The new group's parts replace whatever the
    // channels shared in their old groups.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.channels.front() < b.channels.front();
    });
    return true;
}

// Stops at the first group holding the channel, which is enough because a channel is in at most
// one group; the return right after the erase keeps the loop off the erased iterator.
void ChannelLinks::Unlink(int channel) {
    for (auto g = groups.begin(); g != groups.end(); ++g) {
        auto it = std::find(g->channels.begin(), g->channels.end(), channel);
        if (it == g->channels.end()) continue;
        g->channels.erase(it);
        if (g->channels.size() < 2) groups.erase(g);
        return;
    }
}

const ChannelLinks::Group* ChannelLinks::GroupOf(int channel) const {
    for (const Group& g : groups)
        if (std::find(g.channels.begin(), g.channels.end(), channel) != g.channels.end()) return &g;
    return nullptr;
}

// Keeps the group's ascending order and leaves out the channel itself; an unlinked channel gives
// an empty list.
std::vector<int> ChannelLinks::LinkedWith(int channel) const {
    std::vector<int> out;
    if (const Group* g = GroupOf(channel))
        for (int c : g->channels)
            if (c != channel) out.push_back(c);
    return out;
}

QString ChannelLinks::Caption(int channel) const {
    const std::vector<int> others = LinkedWith(channel);
    if (others.empty()) return QString();
    QStringList names;
    for (int c : others)
        names << UnitWords::ChannelShortName(c);
    return QStringLiteral("Linked with ") + names.join(QStringLiteral(", "));
}

// Works on a copy of the model, storing each original change and each copy, so later checks and
// from values see the list's earlier changes.
ChannelLinks::Spread ChannelLinks::SpreadChanges(const LXover& model,
                                                 const std::vector<SettingChange>& changes) const {
    Spread out;
    LXover now = model;
    auto apply = [&now, &out](const SettingChange& c) {
        UnitSettings::Store(now, c.place, c.to);
        out.changes.push_back(c);
    };
    for (const SettingChange& c : changes) {
        // Changes with an invalid place are dropped altogether, not passed through.
        if (!validPlace(c.place)) continue;
        apply(c);
        const SettingPath& p = pathAt(c.place);
        const Group* g = GroupOf(p.channel);
        // Only parts the channel's own group shares are spread; a change on an unlinked channel
        // goes through alone.
        if (!g || !(ChannelPartWords::PartOf(p.kind) & g->parts)) continue;
        for (int other : g->channels) {
            const int there = ChannelPartWords::PlaceOn(c.place, other);
            if (other == p.channel || there < 0) continue;
            // The from value is read from the running copy. A copy whose target already holds the
            // new value is left out.
            const SettingValue from = UnitSettings::Value(now, there);
            if (from == c.to) continue;
            // This is checked against the other output's filters as they stand in the running
            // copy. Example: with its low-pass at step 40, a high-pass copy to step 45 is skipped
            // and reported, while step 40 is allowed.
            if (p.kind == SK::HighPassFreq || p.kind == SK::LowPassFreq) {
                const XoverParams x = now.GetXover(other - LXover::kInputs);
                const bool crosses = p.kind == SK::HighPassFreq ? c.to.step > x.lpFreqIndex
                                                                : c.to.step < x.hpFreqIndex;
                if (crosses) {
                    out.skipped << QStringLiteral("%1 not changed: its high-pass would lie above "
                                                  "its low-pass")
                                       .arg(UnitSettings::PathText(there));
                    continue;
                }
            }
            apply(SettingChange{there, from, c.to});
        }
    }
    return out;
}
