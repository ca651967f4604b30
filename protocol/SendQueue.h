#pragma once

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The order in which everything meant for the unit happens: frames, the gates that switch
// reception and polling around them, and the pauses the unit needs between them. Steps run
// in the order they were added; a step that asks for a pause makes the next one wait that
// long on the program's clock, with a timer, so the caller and the window go on at once.
//
// Steps added between beginChange and endChange are one change. A change that holds one
// parameter's frame (it has a key) and has not started yet is replaced by a newer change of
// the same parameter, keeping its place: while a pause runs, a drag's moves leave only their
// latest value waiting. Changes of different parameters, and steps outside a change, are never
// dropped and keep their order.
//
// An urgent change (a protective mute) goes ahead of every waiting step, behind the urgent
// changes already waiting, and drops the waiting changes of the parameters its frames set; no
// later change takes its place.
class SendQueue : public QObject {
    Q_OBJECT
  public:
    // Runs one step; returns the pause in ms the next step waits for (0 for none).
    using Step = std::function<int()>;

    explicit SendQueue(QObject* parent = nullptr);

    // Adds a step; it runs before this returns when nothing is running, waiting or being
    // collected. frame tells a step that puts a frame on the wire; key names the parameter
    // that frame sets (none for requests and transfers).
    void add(Step step, bool frame = false, std::optional<uint32_t> key = std::nullopt);

    // Collects the steps added until the matching endChange into one change (nesting counts);
    // urgent when any of the nested calls says so.
    void beginChange(bool urgent = false);
    // An urgent change is being collected.
    bool collectingUrgent() const { return depth > 0 && collecting.urgent; }
    void endChange();

    // Steps are waiting, running or in a pause.
    bool busy() const;
    // Drops every step not yet run and ends the pause under way: the next step runs at once.
    void clear();

  signals:
    // The last step ran and its pause is over: nothing is left to do.
    void idle();

  private:
    struct Change {
        std::vector<Step> steps;
        std::optional<uint32_t> key;
        int frames = 0;                  // frame steps collected
        std::vector<uint32_t> frameKeys; // the parameters its frames set
        bool urgent = false;
    };
    void enqueueUrgent(Change change);

    void pump();
    void enqueue(Change change);
    void pauseOver(quint64 pauseGeneration);

    std::deque<Change> pending;
    Change current;
    std::size_t nextStep = 0;
    Change collecting;
    int depth = 0;
    bool waiting = false;
    bool pumping = false;
    quint64 generation = 0; // a pause ended by clear() must not restart the steps
};
