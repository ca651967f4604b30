// The send queue on the test clock: steps in order, pauses as timers that never hold up the
// caller, and a newer change of one parameter taking the place of one still waiting.
#include "FakeClock.h"
#include "SendQueue.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

namespace {

struct Logged {
    QString what;
    int value;
    qint64 at;
};

// One parameter change as the editor brackets it: polling off (50 ms), reception off
// (50 ms), the frame with its pause, reception and polling back on.
struct Bracket {
    SendQueue& queue;
    FakeClock& clock;
    std::vector<Logged>& log;

    void change(uint32_t parameter, int value, int pauseAfterFrame = 50) {
        auto step = [this](const char* what, int v, int pause) {
            return [this, what, v, pause] {
                log.push_back({QString::fromLatin1(what), v, clock.now});
                return pause;
            };
        };
        queue.beginChange();
        queue.add(step("suspend", 0, 50));
        queue.add(step("disable", 0, 50));
        queue.add(step(parameter == 1 ? "frame A" : "frame B", value, pauseAfterFrame), true,
                  parameter);
        queue.add(step("enable", 0, 0));
        queue.add(step("resume", 0, 0));
        queue.endChange();
    }
};

std::vector<Logged> frames(const std::vector<Logged>& log) {
    std::vector<Logged> out;
    for (const Logged& l : log)
        if (l.what.startsWith(QLatin1String("frame"))) out.push_back(l);
    return out;
}

} // namespace

class TestSendQueue : public QObject {
    Q_OBJECT

  private slots:
    // Sixty moves of one gain within a second: the first goes out, then at each turn the
    // latest value, the last value last, each 150 ms after the one before, as the bracket's
    // pauses add up.
    void dragSendsTheLatestValueAtEachTurn() {
        FakeClock clock;
        clock.holdTimers(true);
        SendQueue queue;
        std::vector<Logged> log;
        Bracket b{queue, clock, log};
        // Moves at 1, 17, 33, ... 945 ms; turns start at 1, 151, 301, ...
        for (int i = 0; i < 60; ++i) {
            clock.advance(1 + 16 * i - clock.now);
            b.change(1, i);
        }
        clock.runAll();
        QVERIFY(!queue.busy());
        const std::vector<Logged> sent = frames(log);
        // The value a turn starting at 1 + 150 k carries is the last move made before it.
        std::vector<int> expected{0};
        for (int k = 1; 1 + 150 * k <= 945; ++k)
            expected.push_back((150 * k - 1) / 16);
        expected.push_back(59);
        QCOMPARE(int(sent.size()), int(expected.size()));
        for (size_t k = 0; k < sent.size(); ++k) {
            QCOMPARE(sent[k].value, expected[k]);
            QCOMPARE(sent[k].at, qint64(1 + 150 * k + 100)); // after the two 50 ms gates
        }
        // Every change kept its whole bracket, in order.
        QCOMPARE(int(log.size()), 5 * int(expected.size()));
        for (size_t i = 0; i < log.size(); i += 5) {
            QCOMPARE(log[i].what, QStringLiteral("suspend"));
            QCOMPARE(log[i + 1].what, QStringLiteral("disable"));
            QCOMPARE(log[i + 3].what, QStringLiteral("enable"));
            QCOMPARE(log[i + 4].what, QStringLiteral("resume"));
        }
    }

    // Two parameters moved in turn: neither replaces the other; each ends on its last value,
    // and the first of each goes out in the order they were first changed.
    void twoParametersKeepBothAndTheirOrder() {
        FakeClock clock;
        clock.holdTimers(true);
        SendQueue queue;
        std::vector<Logged> log;
        Bracket b{queue, clock, log};
        for (int i = 0; i < 10; ++i) {
            b.change(1, i);
            b.change(2, 100 + i);
            clock.advance(10);
        }
        clock.runAll();
        const std::vector<Logged> sent = frames(log);
        QVERIFY(sent.size() >= 3);
        QCOMPARE(sent.front().what, QStringLiteral("frame A"));
        QCOMPARE(sent.front().value, 0);
        QCOMPARE(sent[1].what, QStringLiteral("frame B"));
        std::optional<int> lastA, lastB;
        for (const Logged& l : sent)
            (l.what == QLatin1String("frame A") ? lastA : lastB) = l.value;
        QCOMPARE(lastA, std::optional<int>(9));
        QCOMPARE(lastB, std::optional<int>(109));
        // Each value of a parameter is newer than the one before it.
        for (size_t i = 1; i < sent.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (sent[j].what == sent[i].what) QVERIFY(sent[j].value < sent[i].value);
    }

    // Lone steps (requests, transfer frames, gates outside a change) are never dropped, even
    // when they carry a parameter's frame.
    void loneStepsAreNeverReplaced() {
        FakeClock clock;
        clock.holdTimers(true);
        SendQueue queue;
        std::vector<int> sent;
        for (int i = 0; i < 5; ++i)
            queue.add(
                [&sent, i] {
                    sent.push_back(i);
                    return 100;
                },
                true, 7u);
        QCOMPARE(sent, std::vector<int>{0}); // the first ran at once, the rest wait
        clock.runAll();
        QCOMPARE(sent, (std::vector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(clock.now, qint64(500));
    }

    // A change of two frames stands for no single parameter: a later one is queued after it.
    void aChangeOfTwoFramesIsNotReplaced() {
        FakeClock clock;
        clock.holdTimers(true);
        SendQueue queue;
        std::vector<int> sent;
        auto frame = [&sent](int v) {
            return [&sent, v] {
                sent.push_back(v);
                return 100;
            };
        };
        queue.add([] { return 100; }); // keeps the changes below waiting
        for (int i = 0; i < 2; ++i) {
            queue.beginChange();
            queue.add(frame(10 * i), true, 1u);
            queue.add(frame(10 * i + 1), true, 2u);
            queue.endChange();
        }
        clock.runAll();
        QCOMPARE(sent, (std::vector<int>{0, 1, 10, 11}));
    }

    // An urgent change (a protective mute) goes ahead of every waiting step, behind an urgent
    // change already waiting, and drops a waiting change of a parameter it sets; a later
    // change of that parameter does not take its place.
    void urgentChangeGoesAheadAndDropsItsParameter() {
        FakeClock clock;
        clock.holdTimers(true);
        SendQueue queue;
        std::vector<int> sent;
        auto change = [&](uint32_t key, int v, bool urgent = false) {
            queue.beginChange(urgent);
            queue.add(
                [&sent, v] {
                    sent.push_back(v);
                    return 100;
                },
                true, key);
            queue.endChange();
        };
        change(1, 1);            // runs at once, then pauses
        change(2, 2);            // waits: a gain
        change(3, 3);            // waits: an unmute of the output muted below
        queue.add([&sent] {      // waits: a transfer's lone step
            sent.push_back(4);
            return 100;
        });
        change(3, 30, true);     // the urgent mute
        change(5, 50, true);     // a second urgent change, behind the first
        change(3, 31);           // an unmute after the mute: queued behind, never in its place
        clock.runAll();
        QCOMPARE(sent, (std::vector<int>{1, 30, 50, 2, 4, 31}));
    }

    // No call waits: the steps after a pause run from the clock's timer, never inside the
    // call that queued them, and the queue says when it has nothing left.
    void callsReturnAtOnceAndIdleIsSignalled() {
        FakeClock clock;
        clock.holdTimers(true);
        SendQueue queue;
        QSignalSpy idle(&queue, &SendQueue::idle);
        std::vector<Logged> log;
        Bracket b{queue, clock, log};
        for (int i = 0; i < 20; ++i)
            b.change(1 + i % 2, i, 100);
        QCOMPARE(clock.now, qint64(0));
        QCOMPARE(int(log.size()), 1); // only the first gate of the first change ran
        QVERIFY(queue.busy());
        QVERIFY(idle.isEmpty());
        clock.runAll();
        QVERIFY(!queue.busy());
        QCOMPARE(idle.size(), 1);
    }

    // Clearing drops what waits and ends the pause under way: the next step runs at once,
    // and the old pause's timer starts nothing when it fires.
    void clearDropsWaitingStepsAndThePause() {
        FakeClock clock;
        clock.holdTimers(true);
        SendQueue queue;
        std::vector<int> sent;
        auto step = [&sent](int v) {
            return [&sent, v] {
                sent.push_back(v);
                return 200;
            };
        };
        queue.add(step(1));
        queue.add(step(2));
        queue.clear();
        QVERIFY(!queue.busy());
        queue.add(step(3));
        QCOMPARE(sent, (std::vector<int>{1, 3}));
        clock.runAll();
        QCOMPARE(sent, (std::vector<int>{1, 3}));
    }
};

QTEST_GUILESS_MAIN(TestSendQueue)
#include "test_sendqueue.moc"
