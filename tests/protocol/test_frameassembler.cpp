// Assembling received bytes into frames: resynchronising, lengths, the skipped poll code.
#include "FrameAssembler.h"

#include <QByteArray>
#include <QList>
#include <QtTest>

namespace {
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Valid frames used below (check bytes worked out by hand).
const char* const kConnect = "100200010105100304";      // code 05, unit 1
const char* const kReadState0 = "10020001020E0010030C"; // code 0E, payload 00
const char* const kPoll = "100200010106100307";         // code 06: 01^00^01^01^06 = 07
} // namespace

class TestFrameAssembler : public QObject {
    Q_OBJECT

private slots:
    void assemble_data();
    void assemble();
    void resetDropsPartialFrame();
    void callbackMayFeedMoreBytes();
    void pollFramesDeliveredWhenAsked();
};

void TestFrameAssembler::assemble_data() {
    // Each read is fed byte by byte; after each read the number of frames delivered so far
    // is compared, and at the end every delivered frame in order.
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<int>>("deliveredAfterRead");
    QTest::addColumn<QList<QByteArray>>("frames");

    const QByteArray connect = hex(kConnect);
    const QByteArray read0 = hex(kReadState0);
    const QByteArray poll = hex(kPoll);

    QTest::newRow("55 10 10 02 ...")
        << QList<QByteArray>{hex("551010") + connect.mid(1)} << QList<int>{1}
        << QList<QByteArray>{connect};
    QTest::newRow("lone 10 keeps its place over a stray byte")
        << QList<QByteArray>{hex("1055") + connect.mid(1)} << QList<int>{1}
        << QList<QByteArray>{connect};
    QTest::newRow("frame split over three reads")
        << QList<QByteArray>{read0.left(3), read0.mid(3, 5), read0.mid(8)}
        << QList<int>{0, 0, 1} << QList<QByteArray>{read0};
    QTest::newRow("frame split before its last byte")
        << QList<QByteArray>{read0.left(read0.size() - 1), read0.right(1)} << QList<int>{0, 1}
        << QList<QByteArray>{read0};
    QTest::newRow("two frames in one read")
        << QList<QByteArray>{connect + read0} << QList<int>{2}
        << QList<QByteArray>{connect, read0};
    QTest::newRow("length byte 0 completes at 8 bytes")
        << QList<QByteArray>{hex("1002000100" "0E1003"), connect} << QList<int>{1, 2}
        << QList<QByteArray>{hex("10020001000E1003"), connect};
    QTest::newRow("payload with 10 03 does not end the frame")
        << QList<QByteArray>{hex("10020001040E100310100309")} << QList<int>{1}
        << QList<QByteArray>{hex("10020001040E100310100309")};
    QTest::newRow("poll frame skipped, next delivered")
        << QList<QByteArray>{poll, connect} << QList<int>{0, 1} << QList<QByteArray>{connect};
    QTest::newRow("poll frame with payload skipped in the same read")
        << QList<QByteArray>{hex("1002000103" "06AABB1003FF") + read0} << QList<int>{1}
        << QList<QByteArray>{read0};
    // A length byte too small ends the frame early; the rest is dropped until the next
    // start pair.
    QTest::newRow("short length byte, then resync")
        << QList<QByteArray>{hex("100200010005100304") + connect} << QList<int>{2}
        << QList<QByteArray>{hex("1002000100051003"), connect};
    QTest::newRow("garbage only") << QList<QByteArray>{hex("0203FF5510")} << QList<int>{0}
                                  << QList<QByteArray>{};
    QTest::newRow("largest frame")
        << QList<QByteArray>{hex("10020001FF0E") + QByteArray(254, char(0x10)) + hex("100300")}
        << QList<int>{1}
        << QList<QByteArray>{hex("10020001FF0E") + QByteArray(254, char(0x10)) + hex("100300")};
}

void TestFrameAssembler::assemble() {
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<int>, deliveredAfterRead);
    QFETCH(QList<QByteArray>, frames);

    QList<QByteArray> got;
    FrameAssembler assembler([&got](const std::vector<uint8_t>& f) {
        got.append(QByteArray(reinterpret_cast<const char*>(f.data()), int(f.size())));
    });
    for (int i = 0; i < reads.size(); ++i) {
        for (char c : reads[i])
            assembler.AssembleByte(static_cast<uint8_t>(c));
        QCOMPARE(got.size(), deliveredAfterRead[i]);
    }
    QCOMPARE(got, frames);
}

void TestFrameAssembler::resetDropsPartialFrame() {
    QList<QByteArray> got;
    FrameAssembler assembler([&got](const std::vector<uint8_t>& f) {
        got.append(QByteArray(reinterpret_cast<const char*>(f.data()), int(f.size())));
    });
    const QByteArray read0 = hex(kReadState0);
    for (char c : read0.left(6))
        assembler.AssembleByte(static_cast<uint8_t>(c));
    assembler.reset();
    QVERIFY(assembler.pending().empty());
    const QByteArray connect = hex(kConnect);
    for (char c : connect)
        assembler.AssembleByte(static_cast<uint8_t>(c));
    QCOMPARE(got, QList<QByteArray>{connect});
}

void TestFrameAssembler::callbackMayFeedMoreBytes() {
    // A reply handler may itself cause bytes to be assembled (a loopback peer answering at
    // once); the frame it was handed stays intact and the next frame assembles cleanly.
    QList<QByteArray> got;
    const QByteArray connect = hex(kConnect);
    FrameAssembler* self = nullptr;
    FrameAssembler assembler([&](const std::vector<uint8_t>& f) {
        const QByteArray bytes(reinterpret_cast<const char*>(f.data()), int(f.size()));
        got.append(bytes);
        if (got.size() == 1)
            for (char c : connect)
                self->AssembleByte(static_cast<uint8_t>(c));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.data()), int(f.size())), bytes);
    });
    self = &assembler;
    const QByteArray read0 = hex(kReadState0);
    for (char c : read0)
        assembler.AssembleByte(static_cast<uint8_t>(c));
    QCOMPARE(got, (QList<QByteArray>{read0, connect}));
}

void TestFrameAssembler::pollFramesDeliveredWhenAsked() {
    // The unit's side answers polls, so it asks for poll frames to be delivered too.
    QList<QByteArray> got;
    FrameAssembler assembler([&got](const std::vector<uint8_t>& f) {
        got.append(QByteArray(reinterpret_cast<const char*>(f.data()), int(f.size())));
    });
    assembler.setSkipPollFrames(false);
    const QByteArray input = hex(kPoll) + hex(kConnect);
    assembler.AssembleBytes(reinterpret_cast<const uint8_t*>(input.constData()),
                            std::size_t(input.size()));
    QCOMPARE(got, (QList<QByteArray>{hex(kPoll), hex(kConnect)}));
}

QTEST_GUILESS_MAIN(TestFrameAssembler)
#include "test_frameassembler.moc"
