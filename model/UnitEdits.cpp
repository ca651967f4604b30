/*
 * Stores edits of the unit's settings in the model and sends the matching commands when a link
 * with a unit number above 0 is free. Every edit passes the same checks before anything is stored:
 * the place and its range (problemOf), the protection guard, and, for the outermost call only, a
 * confirmation of gain rises. commit handles a single group of values and sends the commands built
 * for its last stored value. apply walks a list group by group, and applyInTurn does the same but
 * waits for each queued group to be handed over before building the next. depth counts nested
 * calls, so linked copies made while the signals run are not expanded or asked about again.
 */
#include "UnitEdits.h"

#include "Lxover.h"
#include "OutputProtection.h"
#include "UnitLink.h"
#include "ValueRanges.h"

#include <QScopedValueRollback>

#include <tuple>

namespace {

using SK = SettingKind;

// Null for a place outside the path table; callers turn this into a refusal.
const SettingPath* pathOf(int place) {
    if (place < 0 || place >= int(UnitSettings::Paths().size())) return nullptr;
    return &UnitSettings::Paths()[std::size_t(place)];
}

// No bounds check: it is reached only with places that problemOf has already accepted.
SK kindOf(int place) {
    return UnitSettings::Paths()[std::size_t(place)].kind;
}

// A DelayUnit value packs both sides as input unit * 3 + output unit; for example, input 1 and
// output 2 give 5.
constexpr int kDelayUnits = 3;

// Which command carries a value: the values of one band, of one side of a crossover or of one
// limiter share one; every other value has its own.
std::tuple<int, int, int> commandOf(int place) {
    const SettingPath& p = UnitSettings::Paths()[std::size_t(place)];
    switch (p.kind) {
    case SK::BandType:
    case SK::BandFreq:
    case SK::BandGain:
    case SK::BandQ:
    case SK::BandBypass:
        return {int(SK::BandFreq), p.channel, p.band};
    case SK::HighPassSlope:
    case SK::HighPassFreq:
        return {int(SK::HighPassFreq), p.channel, -1};
    case SK::LowPassSlope:
    case SK::LowPassFreq:
        return {int(SK::LowPassFreq), p.channel, -1};
    case SK::Threshold:
    case SK::Ratio:
    case SK::Attack:
    case SK::Release:
        return {int(SK::Threshold), p.channel, -1};
    default:
        return {-1, place, -1};
    }
}

} // namespace

UnitEdits::UnitEdits(LXover* model, UnitLink* link, QObject* parent)
    : QObject(parent), xover(model), linkTo(link) {}

// --- routes ----------------------------------------------------------------------------------

UnitEdits::Route UnitEdits::PageRoute(SettingKind kind) {
    // Limiter values only pause polling and need no pacing, bypass touches neither gate, and every
    // other kind closes both gates and waits its kind's pause after each frame.
    switch (kind) {
    case SK::Threshold:
    case SK::Ratio:
    case SK::Attack:
    case SK::Release:
        return {Gates::PollingOnly, 0};
    case SK::Bypass:
        return {Gates::None, 0};
    default:
        return {Gates::Both, UnitSettings::PauseAfterMs(kind)};
    }
}

// Plans always close both gates, whatever the kind.
UnitEdits::Route UnitEdits::PlanRoute(SettingKind kind) {
    return {Gates::Both, UnitSettings::PauseAfterMs(kind)};
}

// --- checks ----------------------------------------------------------------------------------

QString UnitEdits::problemOf(int place, const SettingValue& value) {
    // An empty text means the value may be stored; otherwise the text names the parameter and why
    // it is refused.
    const SettingPath* p = pathOf(place);
    if (p == nullptr) return QStringLiteral("no such parameter (%1)").arg(place);
    const QString path = UnitSettings::PathText(place);
    if (!UnitSettings::Settable(p->kind))
        return path + QStringLiteral(": the unit takes no change of this value");
    const FieldKind range = UnitSettings::RangeKind(p->kind);
    const FieldRange r = ValueRanges::Range(range);
    auto outOfRange = [&](int step) {
        return path + QStringLiteral(": step %1 is out of range (%2 .. %3)")
                          .arg(step)
                          .arg(r.low)
                          .arg(r.high);
    };
    if (!UnitSettings::InRange(p->kind, value)) return outOfRange(value.step);
    return QString();
}

// Records the reason and signals it, then returns false so callers can return it directly.
bool UnitEdits::refuse(const QString& reason) {
    error = reason;
    emit refused(reason);
    return false;
}

bool UnitEdits::mayReachUnit() const {
    // A unit number of 0 or below counts as no unit, so edits stay in the model.
    return linkTo != nullptr && linkTo->unit() > 0;
}

bool UnitEdits::linkAvailable(const std::vector<Change>& changes) {
    // An unset linkFree counts as free. When busy, nothing was stored, so the views are told to
    // show the model's values again.
    if (!turns.running() && (!linkFree || linkFree())) return true;
    refuse(QStringLiteral("another action is being sent to the unit; try again once it has "
                          "gone out"));
    for (const Change& c : changes)
        emit modelChanged(c.place);
    return false;
}

// --- the edit path ---------------------------------------------------------------------------

void UnitEdits::showAgain(const std::vector<Change>& changes) {
    for (const Change& c : changes)
        emit modelChanged(c.place);
}

// Returns false both for a guard refusal and for a declined rise. Only a guard refusal emits
// refused; a declined rise leaves just error.
bool UnitEdits::protectionAllows(const std::vector<Change>& changes) {
    // Linked copies are checked and asked about with the change they copy, the outermost one.
    const bool outermost = depth == 1;
    const std::vector<Change> all = outermost && companions ? companions(changes) : changes;
    // Without a guard no change is refused.
    const QString why = guard != nullptr ? guard->refusal(*xover, all) : QString();
    if (!why.isEmpty()) {
        refuse(why);
        // A control moved past a limit goes back to the value the unit keeps.
        showAgain(changes);
        return false;
    }
    if (!outermost || !confirmRises) return true;
    const std::vector<GainJump> jumps = OutputProtection::jumps(*xover, all);
    if (jumps.empty()) return true;
    QStringList questions, declined;
    for (const GainJump& j : jumps) {
        questions << j.question;
        // Example: a 6 dB rise declined gives "<what> not raised by 6 dB", joined by "; " with the
        // others.
        declined << QStringLiteral("%1 not raised by %2 dB").arg(j.what).arg(j.riseDb);
    }
    if (confirmRises(questions)) return true;
    error = declined.join(QStringLiteral("; "));
    showAgain(changes);
    return false;
}

// Frames go out one by one and stop at the first one the link does not take. The gates and the
// change bracket are undone in every case.
bool UnitEdits::sendFrames(const std::vector<LCmd>& commands, Route route, bool urgent) {
    UnitLink& link = *linkTo;
    if (urgent)
        link.beginUrgentChange();
    else
        link.beginChange();
    if (route.gates != Gates::None) link.SuspendPolling();
    if (route.gates == Gates::Both) link.DisableReception();
    bool sent = true;
    for (const LCmd& cmd : commands) {
        if (!sent) break;
        sent = route.pauseMs > 0 ? link.SendCommandPaced(cmd, false, route.pauseMs)
                                 : link.SendCommand(cmd);
    }
    if (route.gates != Gates::None) link.ResumePolling();
    if (route.gates == Gates::Both) link.EnableReception();
    link.endChange();
    return sent;
}

bool UnitEdits::commit(const std::vector<Change>& group, Route route, bool send) {
    // depth goes back to its old value on every return below.
    const QScopedValueRollback<int> nested(depth, depth + 1);
    error.clear();
    if (xover == nullptr) return refuse(QStringLiteral("there is no model of the unit"));
    // Every value is checked before any is stored, so a refusal leaves the model untouched.
    for (const Change& c : group) {
        const QString problem = problemOf(c.place, c.to);
        if (!problem.isEmpty()) return refuse(problem);
    }
    if (!protectionAllows(group)) return false;
    // The link is checked before storing as well, so a busy link changes nothing.
    if (send && mayReachUnit() && !linkAvailable(group)) return false;
    std::vector<Change> done;
    // Values equal to the model's are left out; done keeps each stored value with its old one.
    for (const Change& c : group) {
        const SettingValue from = UnitSettings::Value(*xover, c.place);
        if (from == c.to) continue;
        UnitSettings::Store(*xover, c.place, c.to);
        done.push_back({c.place, from, c.to});
    }
    // Nothing changed means success with no frames and no signals.
    if (done.empty()) return true;
    bool sent = true;
    // The values a caller passes here share one command (a band, a crossover side, a limiter), so
    // the commands built for the last stored value carry them all.
    if (send && mayReachUnit())
        sent = sendFrames(UnitSettings::Commands(done.back().from, *xover, done.back().place,
                                                 uint8_t(linkTo->unit())),
                          route);
    // The model keeps the values and the views hear of them even when sending failed; only the
    // result tells of the loss.
    for (const Change& c : done)
        emit modelChanged(c.place);
    emit changed(done);
    return sent;
}

bool UnitEdits::set(int place, const SettingValue& value, bool send) {
    const SettingPath* p = pathOf(place);
    if (p == nullptr) return refuse(QStringLiteral("no such parameter (%1)").arg(place));
    // The route follows the kind of the value, as on a settings page.
    return commit({{place, {}, value}}, PageRoute(p->kind), send);
}

bool UnitEdits::set(int place, const SettingValue& value, Route route, bool send) {
    return commit({{place, {}, value}}, route, send);
}

int UnitEdits::apply(const std::vector<Change>& changes, Routing routing, bool send) {
    return apply(changes, ApplyOptions{routing, send, false, false});
}

// Runs the same checks as commit without storing, so a whole list is refused before its first
// group.
bool UnitEdits::mayApply(const std::vector<Change>& changes) {
    error.clear();
    if (xover == nullptr) return refuse(QStringLiteral("there is no model of the unit"));
    for (const Change& c : changes) {
        const QString problem = problemOf(c.place, c.to);
        if (!problem.isEmpty()) return refuse(problem);
    }
    return protectionAllows(changes);
}

UnitEdits::GroupOutcome UnitEdits::applyGroup(Applying& a) {
    const std::vector<Change>& changes = a.changes;
    // Without "together" each change is its own group. With it, a run of consecutive changes that
    // share commandOf goes as one; for example, [freq ch2 b1, gain ch2 b1, mute out0] splits into
    // {0, 1} and {2}.
    std::size_t end = a.next + 1;
    if (a.options.together)
        while (end < changes.size() &&
               commandOf(changes[end].place) == commandOf(changes[a.next].place))
            ++end;
    // The last value's own before: what its commands compare with (no copy of the model).
    const int last = changes[end - 1].place;
    // Read before the loop stores anything, so the commands compare with the value the unit holds
    // now.
    const SettingValue lastFrom = UnitSettings::Value(*xover, last);
    int stored = 0;
    for (std::size_t i = a.next; i < end; ++i) {
        const Change& c = changes[i];
        const SettingValue from = UnitSettings::Value(*xover, c.place);
        if (from == c.to) continue;
        UnitSettings::Store(*xover, c.place, c.to);
        a.done.push_back({c.place, from, c.to});
        ++stored;
    }
    a.next = end;
    // A group where nothing changed sends nothing and is not counted, unless the options ask for
    // unchanged values to be sent.
    if (stored == 0 && !a.options.sendUnchanged) return GroupOutcome::Skipped;
    if (!a.online) return GroupOutcome::Counted; // off line the model alone takes the values
    const SK kind = kindOf(last);
    const Route route = a.options.routing == Routing::Plan ? PlanRoute(kind) : PageRoute(kind);
    const std::vector<LCmd> commands =
        UnitSettings::Commands(lastFrom, *xover, last, uint8_t(linkTo->unit()));
    if (commands.empty()) return GroupOutcome::Counted; // nothing the unit needs to hear
    // Queued means the link took the frames; Lost stops the list.
    return sendFrames(commands, route) ? GroupOutcome::Queued : GroupOutcome::Lost;
}

void UnitEdits::announce(const std::vector<Change>& done) {
    // What the views and the undo recorder do about the changes (a linked copy) is within them.
    const QScopedValueRollback<int> nested(depth, depth + 1);
    for (const Change& c : done)
        emit modelChanged(c.place);
    if (!done.empty()) emit changed(done);
}

// Returns -1 when refused; otherwise the number of groups stored or sent. A lost group is not
// counted, though its values stay stored and are announced.
int UnitEdits::apply(const std::vector<Change>& changes, const ApplyOptions& options) {
    const QScopedValueRollback<int> nested(depth, depth + 1);
    if (!mayApply(changes)) return -1;
    if (options.send && mayReachUnit() && !linkAvailable(changes)) return -1;
    // Whether the unit is reached is fixed once for the whole list.
    Applying a(changes, options, options.send && mayReachUnit());
    while (a.next < a.changes.size()) {
        const GroupOutcome outcome = applyGroup(a);
        // The frames after one that was not handed over would never reach the unit: the
        // model keeps what was stored up to here, and nothing more is changed.
        if (outcome == GroupOutcome::Lost) break;
        if (outcome != GroupOutcome::Skipped) ++a.whole;
    }
    announce(a.done);
    return a.whole;
}

void UnitEdits::applyInTurn(const std::vector<Change>& changes, const ApplyOptions& options,
                            std::function<void(int whole)> done) {
    const QScopedValueRollback<int> nested(depth, depth + 1);
    // Only one action in turns runs at a time; done still hears -1 so the caller is not left
    // waiting.
    if (turns.running()) {
        refuse(QStringLiteral("another action is still being sent"));
        done(-1);
        return;
    }
    if (!mayApply(changes) ||
        (options.send && mayReachUnit() && !linkAvailable(changes))) {
        done(-1);
        return;
    }
    auto a = std::make_shared<Applying>(changes, options, options.send && mayReachUnit());
    // With no unit to reach, everything is stored at once. Inside apply, depth is 2, so the guard
    // runs without companions and no rise is asked again.
    if (!a->online) {
        const int whole = apply(changes, options);
        done(whole);
        return;
    }
    linkTo->takeHandedOver(); // what was lost before this action is not its loss
    auto awaiting = std::make_shared<bool>(false); // a command waits to be confirmed
    // Each call handles the confirmation of the last queued group, then works through groups until
    // one is queued. Returning true waits for the next turn; false ends the action.
    turns.start(*linkTo, [this, a, awaiting, done = std::move(done)] {
        bool stop = false;
        if (*awaiting) {
            *awaiting = false;
            // A queued group counts only once the link reports it handed over; otherwise the
            // action stops there.
            if (linkTo != nullptr && linkTo->takeHandedOver())
                ++a->whole;
            else
                stop = true;
        }
        while (!stop && a->next < a->changes.size()) {
            const GroupOutcome outcome = applyGroup(*a);
            if (outcome == GroupOutcome::Lost) stop = true;
            if (outcome == GroupOutcome::Counted) ++a->whole;
            if (outcome == GroupOutcome::Queued) {
                *awaiting = true;
                return true; // confirmed once it has gone out
            }
        }
        announce(a->done);
        // Stopped before done runs, so done may start another action at once.
        turns.stop(); // over: what done() starts is free to send
        done(a->whole);
        return false;
    });
}

// Mutes bypass every check and the guard: the model is muted first, out-of-range outputs are
// skipped, and the frames go out urgently. Only modelChanged is emitted, not changed. With no unit
// to reach, the result is true.
bool UnitEdits::muteAhead(const std::vector<int>& outputs) {
    if (xover == nullptr) return refuse(QStringLiteral("there is no model of the unit"));
    std::vector<LCmd> mutes;
    std::vector<int> places;
    for (const int o : outputs) {
        if (o < 0 || o >= LXover::kOutputs) continue;
        xover->SetMute(o, 1);
        // Outputs follow the inputs in channel numbering, so output o is channel kInputs + o.
        places.push_back(UnitSettings::Place(SK::Mute, LXover::kInputs + o));
        if (mayReachUnit()) mutes.push_back(CM_MCS_MUTE(uint8_t(linkTo->unit()), uint8_t(o), true));
    }
    const bool sent = mutes.empty() || sendFrames(mutes, PageRoute(SK::Mute), true);
    for (const int place : places)
        emit modelChanged(place);
    return sent;
}

// Puts a value into the model unchecked and unsent, and emits no changed signal.
void UnitEdits::load(int place, const SettingValue& value) {
    if (xover == nullptr || pathOf(place) == nullptr) return;
    UnitSettings::Store(*xover, place, value);
    emit modelChanged(place);
}

// --- the families ----------------------------------------------------------------------------

bool UnitEdits::setGain(int channel, int step, bool send) {
    return set(UnitSettings::Place(SK::Gain, channel), {step, {}}, send);
}

bool UnitEdits::setMute(int output, bool muted, bool send) {
    return set(UnitSettings::Place(SK::Mute, LXover::kInputs + output), {muted ? 1 : 0, {}},
               send);
}

bool UnitEdits::setPolarity(int output, bool inverted, Route route, bool send) {
    return set(UnitSettings::Place(SK::Polarity, LXover::kInputs + output),
               {inverted ? 1 : 0, {}}, route, send);
}

bool UnitEdits::setSource(int output, int source, bool send) {
    return set(UnitSettings::Place(SK::Source, LXover::kInputs + output), {source, {}}, send);
}

bool UnitEdits::setDelay(int channel, int samples, bool send) {
    return set(UnitSettings::Place(SK::Delay, channel), {samples, {}}, send);
}

bool UnitEdits::setDelayUnit(int side, int unit, bool send) {
    if (xover == nullptr) return refuse(QStringLiteral("there is no model of the unit"));
    if (side != 0 && side != 1) return refuse(QStringLiteral("no such delay side (%1)").arg(side));
    if (!ValueRanges::Holds(FieldKind::DelayUnit, unit))
        return refuse(UnitSettings::PathText(UnitSettings::Place(SK::DelayUnit)) +
                      QStringLiteral(": unit %1 is out of range (0 .. 2)").arg(unit));
    // The side not being set keeps the unit the model holds now. For example, setting side 0 to 2
    // while the output holds 1 stores 2 * 3 + 1 = 7.
    const int in = side == 0 ? unit : xover->GetDelayUnit(0);
    const int out = side == 1 ? unit : xover->GetDelayUnit(1);
    return set(UnitSettings::Place(SK::DelayUnit), {in * kDelayUnits + out, {}}, send);
}

bool UnitEdits::setBypass(bool on, bool send) {
    return set(UnitSettings::Place(SK::Bypass), {on ? 1 : 0, {}}, send);
}

bool UnitEdits::setBand(int channel, int band, const PeqBand& value, Route route, bool send) {
    std::vector<Change> changes = UnitSettings::BandChanges(channel, band, value);
    // An empty change list means the channel or band does not exist.
    if (changes.empty())
        return refuse(QStringLiteral("no such band (channel %1, band %2)").arg(channel).arg(band));
    return commit(std::move(changes), route, send);
}

bool UnitEdits::setCrossover(int output, bool highPass, int freqStep, int slope, Route route,
                             bool send) {
    const int channel = LXover::kInputs + output;
    const SK freq = highPass ? SK::HighPassFreq : SK::LowPassFreq;
    const SK slopeKind = highPass ? SK::HighPassSlope : SK::LowPassSlope;
    // A negative place means the output does not exist.
    if (UnitSettings::Place(freq, channel) < 0)
        return refuse(QStringLiteral("no such output (%1)").arg(output));
    // The slope comes first and the frequency last, so the commands are built from the frequency's
    // place.
    return commit({{UnitSettings::Place(slopeKind, channel), {}, {slope, {}}},
                   {UnitSettings::Place(freq, channel), {}, {freqStep, {}}}},
                  route, send);
}

bool UnitEdits::setLimiter(int output, const LimiterParams& value, bool send) {
    const int channel = LXover::kInputs + output;
    if (UnitSettings::Place(SK::Threshold, channel) < 0)
        return refuse(QStringLiteral("no such output (%1)").arg(output));
    const auto at = [&](SK kind, int step) {
        return Change{UnitSettings::Place(kind, channel), {}, {step, {}}};
    };
    // All four values share one command and go out on the limiter's route, which only pauses
    // polling.
    return commit({at(SK::Threshold, value.threshold), at(SK::Ratio, value.ratio),
                   at(SK::Attack, value.attack), at(SK::Release, value.release)},
                  PageRoute(SK::Threshold), send);
}
