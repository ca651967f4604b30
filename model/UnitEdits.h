// The one way a parameter of the unit changes. A change of any family (gain, mute, polarity,
// source, delay, delay unit, equaliser band, crossover, limiter, whole-unit bypass) is checked
// against the range table, skipped when the model already holds it, stored into the model,
// handed to the link as the command(s) that carry it (with the gates and the pause the editor
// has always used for that family), and announced: changed() with the exact values before and
// after (what undo and A/B build on), modelChanged() for each value a view shows.
//
// A change that would break the loudspeakers' protection (OutputProtection) is refused like a
// value out of range: nothing of it is stored or sent, and the views are told to show the
// model's value again.
//
// Without a link (or with a link to no unit) a change is still checked, stored and announced;
// nothing is sent. A load (a recall, a file) fills the model quietly through load(): views are
// told, nothing is sent and nothing is announced as an edit.
#pragma once

#include "LinkTurns.h"
#include "UnitSettings.h"

#include <QObject>
#include <QStringList>
#include <QString>

#include <functional>
#include <vector>

class LXover;
class OutputProtection;
class UnitLink;

class UnitEdits : public QObject {
    Q_OBJECT
  public:
    using Change = UnitSettings::Change;

    // The gates around a change's frame: suspend polling and disable reception before, resume
    // and enable after (Both); polling alone (the limiters); none (the whole-unit bypass and
    // the polarity box of an output's own page).
    enum class Gates { Both, PollingOnly, None };
    // How a change goes on the wire: its gates and the pause after its frame (0: the frame
    // goes out without a paced pause).
    struct Route {
        Gates gates = Gates::Both;
        int pauseMs = 0;
        bool operator==(const Route& o) const { return gates == o.gates && pauseMs == o.pauseMs; }
    };
    // How the editor's pages send a kind of value: gains and delays paced 100 ms, equaliser
    // bands 50 ms, the limiters with the polling gate only, the bypass without gates, the
    // others bracketed without a pause.
    static Route PageRoute(SettingKind kind);
    // How a planned set of changes is carried out (a settings file, the command-line tool):
    // every command bracketed by both gates, with the editor's pause of its kind after it.
    static Route PlanRoute(SettingKind kind);
    // Which of the two an apply() uses for each of its changes.
    enum class Routing { Page, Plan };

    UnitEdits(LXover* model, UnitLink* link, QObject* parent = nullptr);

    void setModel(LXover* model) { xover = model; }
    LXover* model() const { return xover; }
    // nullptr: off line, the model and the views change, nothing is sent.
    void setLink(UnitLink* link) { linkTo = link; }
    UnitLink* link() const { return linkTo; }
    // Whether the link is free for an edit: false while something else owns it (a preset
    // transfer). Not set: always free. While the link is not free, or an applyInTurn is under
    // way, a change that would be sent is refused and its controls show the model again: its
    // frames would go out between the other action's.
    std::function<bool()> linkFree;

    // The protection every change is checked against; nullptr: none. Not owned.
    void setProtection(const OutputProtection* protection) { guard = protection; }
    const OutputProtection* protection() const { return guard; }

    // The changes that follow the given ones on other channels (the channels linked with
    // theirs), the given ones first, in the order they are made: the protection checks them
    // together, so a change one of whose linked copies it refuses is refused whole. Unset: the
    // given changes alone.
    std::function<std::vector<Change>(const std::vector<Change>&)> companions;
    // Asked before an action raises a channel's gain or a band's gain more than
    // OutputProtection::kJumpDb at once, with one question per gain ("Raise Output 3 gain by
    // 18 dB?"); false leaves everything as it was and sends nothing. Unset: not asked.
    std::function<bool(const QStringList& questions)> confirmRises;

    // One value changed, sent as the pages send it (or by the route given). send false keeps
    // the change off the wire (the editor's send rule said no) but stores and announces it.
    // False when the value is refused (reason in lastError(), nothing changed), or when the
    // change was stored but its frame was not handed over to the link.
    bool set(int place, const SettingValue& value, bool send = true);
    bool set(int place, const SettingValue& value, Route route, bool send = true);

    // Several changes as one action (an import, a copy, an undo step, a settings file): every
    // value is checked first and a single refusal changes nothing; then each change that
    // differs is stored and sent in the order given, and changed() carries them all at once.
    // Each change sends its command; sending stops at the first command that is not handed
    // over.
    struct ApplyOptions {
        Routing routing = Routing::Page;
        bool send = true;           // false: the model and the views only
        bool sendUnchanged = false; // the commands of values the model holds go out too
        bool together = false;      // consecutive changes one command carries (a band's
                                    // fields, a crossover side's, a limiter's) go out as
                                    // that one command, as a page sends a whole band
    };
    // Returns how many commands went out whole (one per change unless together), or would
    // have off line; -1 when refused. A command still waiting in the link's queue counts as
    // gone out while the link is up.
    int apply(const std::vector<Change>& changes, const ApplyOptions& options);
    int apply(const std::vector<Change>& changes, Routing routing = Routing::Page,
              bool send = true);
    // The same, each change stored and sent only once the commands before it have gone out,
    // so that how many reached the link is known per command (an A/B switch, a settings
    // file): done(whole) is called when the last one has gone out or sending stopped, with
    // -1 at once when refused. A change not sent is not stored. One action at a time; another
    // call meanwhile is refused.
    void applyInTurn(const std::vector<Change>& changes, const ApplyOptions& options,
                     std::function<void(int whole)> done);
    // An applyInTurn is under way.
    bool applyingInTurn() const { return turns.running(); }

    // Typed entries of the families, in the unit's numbering: channel 0..7 (Input A, Input B,
    // Output 1..6), output 0..5, band 0-based, side 0 inputs and 1 outputs.
    bool setGain(int channel, int step, bool send = true);
    bool setMute(int output, bool muted, bool send = true);
    bool setPolarity(int output, bool inverted, Route route, bool send = true);
    bool setSource(int output, int source, bool send = true);
    bool setDelay(int channel, int samples, bool send = true);
    bool setDelayUnit(int side, int unit, bool send = true);
    bool setBypass(bool on, bool send = true);
    // A whole band: one command carries it.
    bool setBand(int channel, int band, const PeqBand& value, Route route, bool send = true);
    // One side of an output's crossover (frequency step and slope code): one command.
    bool setCrossover(int output, bool highPass, int freqStep, int slope, Route route,
                      bool send = true);
    // An output's whole limiter: one command.
    bool setLimiter(int output, const LimiterParams& value, bool send = true);

    // A quiet fill (a recall, a file, the unit's own state): stores the values unchecked
    // against the current model, tells the views, sends and announces nothing.
    void load(int place, const SettingValue& value);

    // Mutes outputs (0..5) at once: their mutes go to the link ahead of everything waiting
    // for it, in one change that drops any waiting change of those mutes (an unmute among
    // them). The model and the views follow; it is the program's protective act, not an
    // edit of the operator's, so nothing is announced to the undo history. False when the
    // frames were not handed over (true off line: the model alone is muted).
    bool muteAhead(const std::vector<int>& outputs);

    // Why the last change was refused; empty when it was not.
    const QString& lastError() const { return error; }

    // The changes made until endAction are one action of the operator's, named with these
    // words (an import, an alignment): the undo history makes them one step.
    void beginAction(const QString& label) { emit actionBegun(label); }
    void endAction() { emit actionEnded(); }

  signals:
    // An edit: every value it changed, each with its value before and after, in order.
    void changed(const std::vector<UnitSettings::Change>& changes);
    // A value the views show changed (by an edit or a load).
    void modelChanged(int place);
    // A change was refused; nothing changed.
    void refused(const QString& reason);
    // beginAction and endAction.
    void actionBegun(const QString& label);
    void actionEnded();

  private:
    // An action being applied: its changes, how far it got, what it stored.
    struct Applying {
        Applying(std::vector<Change> c, const ApplyOptions& o, bool on)
            : changes(std::move(c)), options(o), online(on) {}
        std::vector<Change> changes;
        ApplyOptions options;
        bool online = false;
        std::size_t next = 0;
        std::vector<Change> done;
        int whole = 0;
    };
    enum class GroupOutcome { Skipped, Counted, Queued, Lost };
    // Checks every change; false (refused, the reason given) when one may not go.
    bool mayApply(const std::vector<Change>& changes);
    // Stores the next change, or run of changes one command carries, and queues its command.
    GroupOutcome applyGroup(Applying& a);
    // Tells the views and the history what an action stored.
    void announce(const std::vector<Change>& done);

    // Checks one value against the range table; the reason when it is refused.
    static QString problemOf(int place, const SettingValue& value);
    // Checks, stores and sends a group of values that one command carries (the fields of a
    // band, of a crossover side, of a limiter, or one value).
    bool commit(const std::vector<Change>& group, Route route, bool send);
    // Sends the frames of one change within its gates and the link's change bracket.
    bool sendFrames(const std::vector<LCmd>& commands, Route route, bool urgent = false);
    // Refuses changes the protection does not allow, and leaves them when a rise they make is
    // not confirmed; true when they may go.
    bool protectionAllows(const std::vector<Change>& changes);
    // The views show the model's values of changes that were not made.
    void showAgain(const std::vector<Change>& changes);
    bool refuse(const QString& reason);
    bool mayReachUnit() const;
    // Refuses a change to be sent while another action owns the link; true when none does.
    bool linkAvailable(const std::vector<Change>& changes);

    LXover* xover = nullptr;
    UnitLink* linkTo = nullptr;
    const OutputProtection* guard = nullptr;
    QString error;
    LinkTurns turns{this};
    int depth = 0; // changes being made within changes (a linked copy within its change)
};
