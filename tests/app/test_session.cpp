// The device session against a scripted peer on a loopback port: the poll and its watchdog,
// the pauses of the send paths, the gates, and the reply handler's sign-of-life rule.
#include "DeviceSession.h"
#include "FakeClock.h"
#include "Lcmd.h"
#include "LoopbackPeer.h"
#include "ReplyHandler.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestSession : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<DeviceSession> session;
    std::unique_ptr<ReplyHandler> replies;
    QStringList log;

    // Connects the session to the peer; the connect handler's 0x05 is taken off the wire.
    void connectSession() {
        session->msock.connectToHost(QHostAddress::LocalHost, peer->port());
        QVERIFY(peer->accept());
        QTRY_VERIFY(session->isConnected());
        QVERIFY(peer->waitFrames(1));
        QCOMPARE(peer->frames().front(), frameOf(1, 0x05));
        peer->buffer.clear();
    }
    // The state after a finished connect sequence: polling active, a fresh watchdog.
    void goOnline() {
        session->ResumePolling();
        session->EnableReception();
        session->rxWatchdog = DeviceSession::WatchdogTicks;
    }
    // Answers each request as it arrives, moving the clock stepMs before each answer and
    // checking that the sequence is still alive; stops after the request for block
    // lastBlock (-1: after everything) without answering it.
    void answerSequence(qint64 stepMs, int lastBlock = -1) {
        // The 0x05 that connectSession took off the wire is answered first.
        clock->advance(stepMs);
        session->checkConnectStall();
        QVERIFY(session->isConnected());
        peer->send(sequenceAnswer(frameOf(1, 0x05)));
        size_t answered = 0;
        for (;;) {
            // Socket I/O of both ends runs in the event loop until a request is there.
            QTRY_VERIFY(peer->frames().size() > answered || !session->connectSequenceRunning());
            if (peer->frames().size() <= answered) return;
            const Bytes request = peer->frames()[answered];
            if (request[5] == 0x0E && request[6] == lastBlock) return;
            clock->advance(stepMs);
            session->checkConnectStall();
            QVERIFY(session->isConnected());
            peer->send(sequenceAnswer(request));
            ++answered;
        }
    }
    // Sends a marker frame from the session and returns everything the peer got up to it.
    std::vector<Bytes> framesUpToMarker() {
        session->sendBare(1, 0x01);
        const size_t before = peer->frames().size();
        [&] { QVERIFY(peer->waitFrames(before + 1)); }();
        return peer->frames();
    }

  private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        peer = std::make_unique<Peer>();
        session = std::make_unique<DeviceSession>();
        session->setManualTicks(true);
        replies = std::make_unique<ReplyHandler>(*session, ReplyHandler::ModelHooks{},
                                                 ReplyHandler::ShellHooks{});
        session->setFrameHandler([this](const Bytes& f) { replies->OnRecComplete(f); });
        log.clear();
        connect(session.get(), &DeviceSession::logLine, this,
                [this](const QString& line) { log << line; });
    }
    void cleanup() {
        replies.reset();
        session.reset();
        peer.reset();
        clock.reset();
    }

    // An urgent change (a protective mute) may come between the gates of a transfer: its
    // frame goes out inside its own gates, and it leaves polling and reception as it found
    // them, where an ordinary change switches both back on.
    void urgentChangeLeavesTheGatesAsItFoundThem() {
        connectSession();
        goOnline();
        session->SuspendPolling(); // a transfer under way: polling off, reception off
        session->DisableReception();
        auto change = [this](bool urgent) {
            if (urgent)
                session->beginUrgentChange();
            else
                session->beginChange();
            session->SuspendPolling();
            session->DisableReception();
            session->SendCommand(CM_MCS_MUTE(1, 0, true));
            session->ResumePolling();
            session->EnableReception();
            session->endChange();
        };
        change(true);
        QVERIFY(peer->waitFrames(1));
        QCOMPARE(peer->frames().front(), frameOf(1, 0x0F, {0, 255}));
        QVERIFY(session->pollSuspended);
        QVERIFY(!session->pollActive);
        QVERIFY(!session->rxEnabled);
        change(false);
        QVERIFY(!session->pollSuspended);
        QVERIFY(session->pollActive);
        QVERIFY(session->rxEnabled);
    }

    void connectArmsPollingButLeavesItInactive() {
        connectSession();
        QVERIFY(session->pollTimerEnabled());
        QVERIFY(!session->pollActive);
        QVERIFY(!session->pollSuspended);
        QVERIFY(session->rxEnabled);
        QCOMPARE(session->currentUnit, 1);
        QVERIFY(session->hasConnected);
        QCOMPARE(session->rxWatchdog, DeviceSession::WatchdogDisarmed);
    }

    void silentUnitGoesOfflineOnFourteenthTick() {
        connectSession();
        goOnline();
        for (int tick = 1; tick <= 13; ++tick) {
            session->TimerPollingTimer();
            QVERIFY2(session->isConnected(), qPrintable(QString::number(tick)));
        }
        QVERIFY(!log.contains(QStringLiteral("gooff now..")));
        QVERIFY(peer->waitFrames(13));
        for (const Bytes& f : peer->frames())
            QCOMPARE(f, frameOf(1, 0x06)); // one poll per tick, to the current unit

        clock->clear();
        session->TimerPollingTimer();
        QCOMPARE(log, QStringList{QStringLiteral("gooff now..")});
        QVERIFY(!session->isConnected());
        QCOMPARE(session->currentUnit, -1);
        QCOMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks);
        // The fourteenth poll, then the release-all command, then the socket closes.
        QVERIFY(peer->waitFrames(15));
        QCOMPARE(peer->frames()[13], frameOf(1, 0x06));
        QCOMPARE(peer->frames()[14], frameOf(0xFF, 0x19));
        QVERIFY(peer->waitClosed());
        // The release is paced: 200 ms halved, on a timer.
        QCOMPARE(clock->pauses.size(), size_t(1));
        QCOMPARE(clock->pauses[0].kind, FakeClock::Pause::Timer);
        QCOMPARE(clock->pauses[0].ms, 100);
    }

    void receivedFrameRestartsTheCount() {
        connectSession();
        goOnline();
        for (int tick = 0; tick < 10; ++tick)
            session->TimerPollingTimer();
        peer->send(frameOf(0, 0x01));
        QTRY_COMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks);
        for (int tick = 0; tick < 13; ++tick)
            session->TimerPollingTimer();
        QVERIFY(session->isConnected());
        QVERIFY(log.isEmpty());
        session->TimerPollingTimer();
        QVERIFY(!session->isConnected());
        QCOMPARE(log, QStringList{QStringLiteral("gooff now..")});
    }

    void watchdogCannotTripWhilePollingInactive() {
        connectSession();
        goOnline();
        session->pollActive = false; // armed but not active, as during the connect sequence
        for (int tick = 0; tick < 20; ++tick)
            session->TimerPollingTimer();
        QVERIFY(session->isConnected());
        QCOMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks - 20);
        QVERIFY(log.isEmpty());
        QVERIFY(framesUpToMarker().size() == 1); // no poll was sent either
    }

    void closedSocketReappliesOfflineEveryTick() {
        connectSession();
        goOnline();
        session->msock.abort();
        QSignalSpy offline(session.get(), &DeviceSession::onlineStateRequested);
        for (int tick = 1; tick <= 3; ++tick) {
            session->rxWatchdog = 5;
            session->TimerPollingTimer();
            QCOMPARE(session->rxWatchdog, DeviceSession::WatchdogDisarmed);
            QCOMPARE(offline.count(), tick);
            QCOMPARE(offline.last().at(0).toInt(), 0);
        }
        QVERIFY(!session->isOnline);
    }

    void suspendedPollDoesNothing() {
        connectSession();
        goOnline();
        session->SuspendPolling();
        for (int tick = 0; tick < 20; ++tick)
            session->TimerPollingTimer();
        QCOMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks);
        QVERIFY(session->isConnected());
        QCOMPARE(framesUpToMarker().size(), size_t(1));
    }

    void newConnectionStartsWithAnEmptyFrame() {
        connectSession();
        goOnline();
        // The link drops in the middle of a frame ...
        const Bytes cut = frameOf(0, 0x01, {1, 2, 3, 4, 5, 6});
        peer->send(Bytes(cut.begin(), cut.begin() + 7));
        QVERIFY(session->msock.waitForReadyRead(5000));
        peer->sock->abort();
        QTRY_VERIFY(!session->isConnected());
        // ... and the first reply of the next connection is a frame of its own.
        connectSession();
        peer->send(frameOf(0, 0x05));
        QTRY_VERIFY(!peer->frames().empty()); // runs the event loop for both ends
        QCOMPARE(peer->frames()[0], frameOf(1, 0x12));
    }

    void silentUnitIsGivenUpThreeSecondsAfterTheLastFrame() {
        QSignalSpy reasons(session.get(), &DeviceSession::offlineReason);
        QSignalSpy config(session.get(), &DeviceSession::configEnabledChanged);
        connectSession();
        QVERIFY(session->connectSequenceRunning());
        QCOMPARE(config.last().at(0).toBool(), false); // "config" is off while connecting
        clock->advance(2999);
        session->checkConnectStall();
        QVERIFY(session->isConnected());
        QVERIFY(reasons.isEmpty());

        clock->advance(1);
        session->checkConnectStall();
        QVERIFY(!session->connectSequenceRunning());
        QCOMPARE(reasons.size(), 1);
        QCOMPARE(reasons[0][0].toString(),
                 QStringLiteral("The unit at 127.0.0.1:%1 accepted the connection but stopped "
                                "answering during the connection (step: connect)")
                     .arg(peer->port()));
        // Off line the usual way: the unit is released, the socket closed, "config" back on.
        QVERIFY(peer->waitFrames(1));
        QCOMPARE(peer->frames()[0], frameOf(0xFF, 0x19));
        QVERIFY(peer->waitClosed());
        QCOMPARE(session->currentUnit, -1);
        QCOMPARE(config.last().at(0).toBool(), true);
        session->checkConnectStall(); // given up once
        QCOMPARE(reasons.size(), 1);
    }

    void slowUnitAnsweringEvery300msConnects() {
        QSignalSpy reasons(session.get(), &DeviceSession::offlineReason);
        QSignalSpy progress(session.get(), &DeviceSession::connectProgress);
        connectSession();
        answerSequence(300); // fifteen answers, 4.5 s in all
        QVERIFY(!session->connectSequenceRunning());
        QVERIFY(session->pollActive);
        clock->advance(10000);
        session->checkConnectStall();
        QVERIFY(session->isConnected());
        QVERIFY(reasons.isEmpty());
        // One progress report per step, in order, each out of fifteen.
        QCOMPARE(progress.size(), DeviceSession::ConnectSteps);
        for (int step = 0; step < DeviceSession::ConnectSteps; ++step) {
            QCOMPARE(progress[step][0].toInt(), step);
            QCOMPARE(progress[step][1].toInt(), 15);
        }
        QVERIFY(progress[8][2].toString().endsWith(QStringLiteral("step 9 of 15, preset block 3")));
    }

    void blockOfWrongLengthCountsAsNoAnswer_data() {
        QTest::addColumn<int>("blockBytes");
        QTest::newRow("one byte long") << 41;
        QTest::newRow("one byte short") << 39;
    }
    void blockOfWrongLengthCountsAsNoAnswer() {
        QFETCH(int, blockBytes);
        QSignalSpy reasons(session.get(), &DeviceSession::offlineReason);
        connectSession();
        answerSequence(100, 3);
        const size_t asked = peer->frames().size();
        QVERIFY(asked > 0);
        QCOMPARE(peer->frames().back(), frameOf(1, 0x0E, {3}));
        peer->send(sequenceAnswer(frameOf(1, 0x0E, {3}), static_cast<size_t>(blockBytes)));
        QTRY_COMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks); // it did arrive
        QCOMPARE(framesUpToMarker().size(), asked + 1); // and asked for nothing
        clock->advance(3000);
        session->checkConnectStall();
        QCOMPARE(reasons.size(), 1);
        QVERIFY(reasons[0][0].toString().endsWith(QStringLiteral("(step: preset block 3)")));
        QVERIFY(!session->isConnected());
    }

    void connectStepNames_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("name");
        QTest::newRow("0x05") << 0 << "connect";
        QTest::newRow("0x12") << 1 << "preset list";
        QTest::newRow("page 0") << 2 << "preset list page 0";
        QTest::newRow("page 1") << 3 << "preset list page 1";
        QTest::newRow("0x03") << 4 << "current preset";
        QTest::newRow("block 0") << 5 << "preset block 0";
        QTest::newRow("block 9") << 14 << "preset block 9";
    }
    void connectStepNames() {
        QFETCH(int, step);
        QFETCH(QString, name);
        QCOMPARE(DeviceSession::connectStepName(step), name);
    }

    void pacedPause_data() {
        QTest::addColumn<bool>("recall");
        QTest::addColumn<bool>("storing");
        QTest::addColumn<bool>("fullPauseOs");
        QTest::addColumn<bool>("useSleep");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("expected");
        QTest::newRow("recall 100") << true << false << false << false << 100 << 100;
        QTest::newRow("store 100") << false << true << false << false << 100 << 100;
        QTest::newRow("full-pause OS 100") << false << false << true << false << 100 << 100;
        QTest::newRow("plain 100") << false << false << false << false << 100 << 50;
        QTest::newRow("plain 50") << false << false << false << false << 50 << 25;
        QTest::newRow("plain 1 rounds to 0") << false << false << false << false << 1 << 0;
        QTest::newRow("plain 201 rounds down") << false << false << false << false << 201 << 100;
        QTest::newRow("file send 132 sleeps") << true << false << false << true << 132 << 132;
        QTest::newRow("plain 132 sleeps") << false << false << false << true << 132 << 66;
    }
    void pacedPause() {
        QFETCH(bool, recall);
        QFETCH(bool, storing);
        QFETCH(bool, fullPauseOs);
        QFETCH(bool, useSleep);
        QFETCH(int, pauseMs);
        QFETCH(int, expected);
        connectSession();
        session->presetTransferActive = recall;
        session->storingPreset = storing;
        session->fullPauseOs = fullPauseOs;
        clock->clear();
        session->SendCommandPaced(LCmd(1, 0x0B), useSleep, pauseMs);
        // Either kind of paced pause is a timer now; a pause of 0 is none.
        QCOMPARE(clock->pauses.size(), size_t(expected > 0 ? 1 : 0));
        if (expected > 0) {
            QCOMPARE(clock->pauses[0].kind, FakeClock::Pause::Timer);
            QCOMPARE(clock->pauses[0].ms, expected);
        }
        QVERIFY(peer->waitFrames(1));
        QCOMPARE(peer->frames()[0], frameOf(1, 0x0B));
    }

    void sendsSkipClosedSocketAndEmptyFrames_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("payloadBytes");
        QTest::newRow("closed socket") << false << 0;
        QTest::newRow("payload too long for a frame") << true << 255;
    }
    void sendsSkipClosedSocketAndEmptyFrames() {
        QFETCH(bool, connected);
        QFETCH(int, payloadBytes);
        if (connected) connectSession();
        LCmd cmd(1, 0x0B);
        cmd.payload.assign(static_cast<size_t>(payloadBytes), 0x55);
        clock->clear();
        session->txLength = 7;
        // Each path says the frame was not handed over.
        QVERIFY(!session->SendCommand(cmd));
        QVERIFY(!session->SendCommandLocked(cmd, 210));
        QVERIFY(!session->SendCommandPaced(cmd, false, 100));
        QVERIFY(!session->SendCommandPaced(cmd, true, 132));
        QVERIFY(clock->pauses.empty()); // nothing sent, so no pause either
        QCOMPARE(session->txLength, 7);
        if (connected) QCOMPARE(framesUpToMarker().size(), size_t(1));
    }

    // Once the unit has closed the link, no send path reports a frame as handed over.
    void sendsReportALinkTheUnitClosed() {
        connectSession();
        QVERIFY(session->linkUp());
        QVERIFY(session->SendCommand(LCmd(1, 0x0B)));
        peer->sock->close();
        QTRY_VERIFY(!session->isConnected());
        QVERIFY(!session->linkUp());
        QVERIFY(!session->SendCommand(LCmd(1, 0x0B)));
        QVERIFY(!session->SendCommandLocked(LCmd(1, 0x21), 210));
        QVERIFY(!session->SendCommandPaced(LCmd(1, 0x0B), true, 132));
    }

    void sendCommandLockedSleepsAfterFrame() {
        connectSession();
        clock->clear();
        QVERIFY(session->SendCommandLocked(LCmd(1, 0x04), 210));
        QCOMPARE(clock->pauses.size(), size_t(1));
        QCOMPARE(clock->pauses[0].kind, FakeClock::Pause::Timer);
        QCOMPARE(clock->pauses[0].ms, 210);
        QCOMPARE(session->txLength, 9);
        QCOMPARE(Bytes(session->txBuffer.begin(), session->txBuffer.begin() + 9), frameOf(1, 0x04));
        QCOMPARE(session->txBuffer[9], uint8_t(0));
    }

    // A gain dragged for a second (60 moves, each in the editor's bracket) against a peer:
    // no call waits, the wire gets the first value, then the latest at each turn, the final
    // value last, with the bracket's pauses (50 ms gates, the paced 100 ms halved) between.
    void draggedGainSendsLatestValueAtEachTurn() {
        connectSession();
        goOnline();
        clock->holdTimers(true);
        clock->clear();
        const qint64 start = clock->now;
        for (int i = 0; i < 60; ++i) {
            clock->advance(start + 1 + 16 * i - clock->now);
            const qint64 before = clock->now;
            session->beginChange();
            session->SuspendPolling();
            session->DisableReception();
            QVERIFY(session->SendCommandPaced(CM_MCS_VOLUME(1, 4, uint8_t(i)), false, 100));
            session->EnableReception();
            session->ResumePolling();
            session->endChange();
            QCOMPARE(clock->now, before);
        }
        clock->runAll();
        QVERIFY(!session->sending());
        // Turns start every 150 ms from the first move; each carries the last move before it.
        std::vector<int> expected{0};
        for (int k = 1; 1 + 150 * k <= 1 + 16 * 59; ++k)
            expected.push_back((150 * k - 1) / 16);
        expected.push_back(59);
        QVERIFY(peer->waitFrames(expected.size()));
        QCOMPARE(peer->frames().size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            QCOMPARE(peer->frames()[k], frameOf(1, 0x0B, {4, uint8_t(expected[k])}));
        QCOMPARE(clock->pauses.size(), 3 * expected.size());
        for (const auto& p : clock->pauses) {
            QCOMPARE(p.kind, FakeClock::Pause::Timer);
            QCOMPARE(p.ms, 50);
        }
        QVERIFY(session->pollActive);
        QVERIFY(session->rxEnabled);
    }

    // Going off line drops what waits: the release goes out at once, not after the queue.
    void goingOfflineDropsWaitingChanges() {
        connectSession();
        goOnline();
        clock->holdTimers(true);
        for (int i = 0; i < 3; ++i) {
            session->beginChange();
            session->SuspendPolling();
            session->SendCommandPaced(CM_MCS_VOLUME(1, uint8_t(i), 10), false, 100);
            session->ResumePolling();
            session->endChange();
        }
        // The first change is in its first gate's pause: none of the gains went out yet.
        QVERIFY(session->takeHandedOver()); // frames that wait count as handed over
        session->GoOffline();
        clock->runAll();
        QVERIFY(peer->waitClosed());
        QCOMPARE(peer->frames().size(), size_t(1));
        QCOMPARE(peer->frames()[0], frameOf(0xFF, 0x19));
        // ... until they are dropped: whoever waited for them learns they never went out.
        QVERIFY(!session->takeHandedOver());
    }

    void gatesPauseFiftyMs() {
        clock->clear();
        session->DisableReception();
        session->SuspendPolling();
        session->EnableReception();
        session->ResumePolling();
        QCOMPARE(clock->pauses.size(), size_t(2));
        QCOMPARE(clock->pauses[0].ms, 50);
        QCOMPARE(clock->pauses[1].ms, 50);
        QVERIFY(session->rxEnabled);
        QVERIFY(session->pollActive);
        QVERIFY(!session->pollSuspended);
    }

    void bytesWhileReceptionOffAreLost() {
        connectSession();
        goOnline();
        session->DisableReception();
        session->rxWatchdog = 3;
        // The first half of a frame arrives while reception is off ...
        const Bytes f = frameOf(0, 0x01);
        peer->send(Bytes(f.begin(), f.begin() + 4));
        QVERIFY(session->msock.waitForReadyRead(5000)); // read and dropped by the session
        session->EnableReception();
        // ... so the second half alone makes no frame; a whole frame after it does.
        peer->send(Bytes(f.begin() + 4, f.end()));
        peer->send(frameOf(0, 0x7F));
        QTRY_COMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks);
    }

    void everyFrameResetsTheWatchdog_data() {
        QTest::addColumn<QByteArray>("frame");
        Bytes badCheck = frameOf(0, 0x01);
        badCheck.back() ^= 0x5A;
        Bytes badMarks = frameOf(0, 0x01);
        badMarks[badMarks.size() - 2] = 0x04;
        QTest::newRow("sign of life") << qbytes(frameOf(0, 0x01));
        QTest::newRow("wrong check byte") << qbytes(badCheck);
        QTest::newRow("unknown code") << qbytes(frameOf(0, 0x7F, {1, 2, 3}));
        QTest::newRow("end marks missing") << qbytes(badMarks);
        QTest::newRow("meter reply") << qbytes(frameOf(0, 0x17, {0, 0, 0, 0, 0, 0, 0}));
    }
    void everyFrameResetsTheWatchdog() {
        QFETCH(QByteArray, frame);
        connectSession();
        goOnline();
        session->rxWatchdog = 2;
        peer->sock->write(frame);
        QTRY_COMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks);
    }

    void shortRepliesAreDropped_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("current preset without its number") << qbytes(frameOf(0, 0x03));
        QTest::newRow("state block without block bytes") << qbytes(frameOf(0, 0x0E, {0, 3}));
        QTest::newRow("state block one byte short") << qbytes(frameOf(0, 0x0E, Bytes(41, 0)));
        QTest::newRow("preset list page without entries") << qbytes(frameOf(0, 0x13, {0}));
    }
    void shortRepliesAreDropped() {
        QFETCH(QByteArray, frame);
        connectSession();
        goOnline();
        session->rxWatchdog = 2;
        peer->sock->write(frame);
        QTRY_COMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks);
        QVERIFY(log.isEmpty());
        QCOMPARE(framesUpToMarker().size(), size_t(1)); // no follow-up request
    }

    void requestMeters_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("sends");
        QTest::newRow("no unit") << 0 << false;
        QTest::newRow("after going off line") << -1 << false;
        QTest::newRow("unit 1") << 1 << true;
        QTest::newRow("unit 7") << 7 << true;
    }
    void requestMeters() {
        QFETCH(int, unit);
        QFETCH(bool, sends);
        connectSession();
        goOnline();
        session->currentUnit = unit;
        replies->RequestMeters();
        const std::vector<Bytes> got = framesUpToMarker();
        if (sends) {
            QCOMPARE(got.size(), size_t(2));
            QCOMPARE(got[0], frameOf(static_cast<uint8_t>(unit), 0x17));
            QVERIFY(session->pollActive); // resumed after the request
        } else {
            QCOMPARE(got.size(), size_t(1));
        }
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
