// The reply handler step by step: each reply of the connect sequence and the request,
// log lines and model changes it leads to, the end of the sequence, and the meter route.
#include "DeviceSession.h"
#include "FakeClock.h"
#include "LoopbackPeer.h"
#include "Lxover.h"
#include "ReplyHandler.h"

#include <QtTest>

#include <memory>

namespace {
// A reply as the unit sends it (source address 1, destination 0).
QByteArray reply(uint8_t code, const Bytes& payload = {}) {
    return qbytes(unitReply(code, payload));
}

Bytes page(uint8_t number, int storedFirst) {
    Bytes p(41, 0);
    p[0] = number;
    for (int i = 1; i <= storedFirst; ++i)
        p[static_cast<size_t>(i)] = 0xFF;
    return p;
}

Bytes block(uint8_t preset, uint8_t s) {
    Bytes p = {preset, s};
    p.resize(42, 0x00);
    return p;
}
} // namespace

class TestReplies : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<DeviceSession> session;
    std::unique_ptr<LXover> model;
    std::unique_ptr<ReplyHandler> replies;
    QStringList log;
    QStringList calls; // shell hooks in the order they ran
    std::vector<Bytes> meters;

    void connectSession() {
        session->msock.connectToHost(QHostAddress::LocalHost, peer->port());
        QVERIFY(peer->accept());
        QTRY_VERIFY(session->isConnected());
        QVERIFY(peer->waitFrames(1)); // the connect handler's 0x05
        peer->buffer.clear();
        peer->frames();
        log.clear();
    }
    // Sends one reply and waits until the handler has seen it (its watchdog reset).
    void deliver(const QByteArray& frame) {
        session->rxWatchdog = 3;
        peer->sock->write(frame);
        QTRY_COMPARE(session->rxWatchdog, DeviceSession::WatchdogTicks);
    }
    // The requests the handler sent, up to a marker frame sent after them.
    // The marker is the frame that ends with the marker's code: frames still on their way
    // when it was sent arrive before it, so nothing is counted until it has arrived.
    std::vector<Bytes> requestsSent() {
        session->sendBare(1, 0x01);
        auto markerArrived = [this] {
            const std::vector<Bytes> got = peer->frames();
            return !got.empty() && got.back().size() > 5 && got.back()[5] == 0x01;
        };
        [&] { QTRY_VERIFY(markerArrived()); }();
        std::vector<Bytes> got = peer->frames();
        got.pop_back();
        return got;
    }

  private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        peer = std::make_unique<Peer>();
        session = std::make_unique<DeviceSession>();
        session->setManualTicks(true);
        model = std::make_unique<LXover>();
        calls.clear();
        meters.clear();
        ReplyHandler::ModelHooks m;
        m.clearStoredCount = [this] { model->storedCount = 0; };
        m.applyPresetFlagsPage = [this](const Bytes& p) { model->ApplyPresetFlagsPage(p); };
        m.setPresetNumber = [this](int n) { model->presetNumber = n; };
        m.takeStateBlock = [this](const Bytes& p) { model->TakeStateBlock(p, true); };
        ReplyHandler::ShellHooks s;
        s.updateMeters = [this](const Bytes& b) { meters.push_back(b); };
        s.showDeviceOnline = [this](int unit) {
            calls << QStringLiteral("online %1 rx %2 poll %3")
                         .arg(unit)
                         .arg(session->rxEnabled)
                         .arg(session->pollActive);
        };
        s.applyToEditor = [this] { calls << QStringLiteral("apply"); };
        replies = std::make_unique<ReplyHandler>(*session, m, s);
        session->setFrameHandler([this](const Bytes& f) { replies->OnRecComplete(f); });
        connect(session.get(), &DeviceSession::logLine, this,
                [this](const QString& line) { log << line; });
        connectSession();
        session->EnableReception();
    }
    void cleanup() {
        replies.reset();
        session.reset();
        model.reset();
        peer.reset();
        clock.reset();
    }

    void followUps_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("request"); // empty: nothing is asked
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("0x05 asks 0x12") << reply(0x05) << qbytes(frameOf(1, 0x12)) << QStringList{};
        QTest::newRow("0x12 asks page 0") << reply(0x12) << qbytes(frameOf(1, 0x13, {0x00}))
                                          << QStringList{"saveflag cmd send over"};
        QTest::newRow("page 0 asks page 1")
            << reply(0x13, page(0, 0)) << qbytes(frameOf(1, 0x13, {0x01}))
            << QStringList{"send save flag 01 over", "send MCS_PRESET_NUMBER"};
        QTest::newRow("page 1 asks the current preset")
            << reply(0x13, page(1, 0)) << qbytes(frameOf(1, 0x03))
            << QStringList{"send MCS_PRESET_NUMBER"};
        QTest::newRow("current preset asks block 0")
            << reply(0x03, {25}) << qbytes(frameOf(1, 0x0E, {0x00}))
            << QStringList{"send mcs nowpreset 0"};
        QTest::newRow("block 0 asks block 1")
            << reply(0x0E, block(25, 0)) << qbytes(frameOf(1, 0x0E, {0x01}))
            << QStringList{"receive iSegment is 0", "send nowerprest segment is :0"};
        QTest::newRow("block 8 asks block 9")
            << reply(0x0E, block(25, 8)) << qbytes(frameOf(1, 0x0E, {0x09}))
            << QStringList{"receive iSegment is 8", "send nowerprest segment is :8"};
        QTest::newRow("block 9 ends the sequence")
            << reply(0x0E, block(25, 9)) << QByteArray()
            << QStringList{"receive iSegment is 9", "finish over to read from device"};
        QTest::newRow("block 12 ends it too")
            << reply(0x0E, block(25, 12)) << QByteArray()
            << QStringList{"receive iSegment is 12", "finish over to read from device"};
        QTest::newRow("sign of life") << reply(0x01) << QByteArray() << QStringList{};
        QTest::newRow("meter reply")
            << reply(0x17, {1, 2, 3, 4, 5, 6, 7}) << QByteArray() << QStringList{};
    }
    void followUps() {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, request);
        QFETCH(QStringList, lines);
        session->currentUnit = 5; // follow-ups go to unit 1 whatever the current unit is
        deliver(frame);
        const std::vector<Bytes> sent = requestsSent();
        if (request.isEmpty()) {
            QVERIFY(sent.empty());
        } else {
            QCOMPARE(sent.size(), size_t(1));
            QCOMPARE(qbytes(sent[0]), request);
        }
        QCOMPARE(log, lines);
    }

    void firstPageMarksStoredPresets() {
        model->storedCount = 7;
        deliver(reply(0x12));
        QCOMPARE(model->storedCount, 0);
        deliver(reply(0x13, page(0, 3)));
        QCOMPARE(model->storedCount, 3);
        for (int k = 0; k < 60; ++k)
            QCOMPARE(model->presetFlags[static_cast<size_t>(k)] != 0, k < 3);
    }

    void currentPresetReplySetsPresetNumber() {
        deliver(reply(0x03, {42}));
        QCOMPARE(model->presetNumber, 42);
    }

    void lastBlockBringsTheUnitOnline() {
        session->pollActive = false;
        deliver(reply(0x0E, block(10, 9)));
        // Reception is off while the online look is shown, polling already running;
        // the editor is filled after pending events, then reception comes back on.
        QCOMPARE(calls, (QStringList{"online 1 rx 0 poll 1", "apply"}));
        QVERIFY(session->rxEnabled);
        QVERIFY(session->pollActive);
    }

    void meterReplyReachesTheEditorWhole() {
        const Bytes payload = {9, 8, 7, 6, 5, 4, 3};
        deliver(reply(0x17, payload));
        QCOMPARE(meters.size(), size_t(1));
        QCOMPARE(meters[0], payload);
    }
};

QTEST_GUILESS_MAIN(TestReplies)
#include "test_replies.moc"
