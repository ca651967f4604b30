// The unit emulator driven through a real loopback socket with the project's own commands.
#include "Lcmd.h"
#include "FrameAssembler.h"
#include "Lxover.h"
#include "SimProcess.h"
#include "UnitEmulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using Image = std::array<uint8_t, 400>;

// Copies the bytes of a frame or payload into a QByteArray so that QCOMPARE can show both sides
// when they differ.
QByteArray bytesOf(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// The PC's side of the link: a socket, the project's assembler, the replies in order.
class Client : public QObject {
public:
    // Every complete frame the assembler finishes is kept raw in frames and decoded in replies, at
    // the same index in both. When a waitReplies loop is running and enough replies have come in,
    // the loop is stopped at once rather than left to its 5 s timer.
    Client()
        : assembler([this](const std::vector<uint8_t>& f) {
              frames.push_back(f);
              replies.push_back(LCmd::FromFrame(f));
              // waiting is only non-null while waitReplies runs its loop, so frames that arrive
              // outside a wait are stored without touching a loop that no longer exists.
              if (waiting != nullptr && replies.size() >= wanted)
                  waiting->quit();
          }) {
        // Bytes reach the assembler one at a time in arrival order, so a frame split across
        // several TCP reads is still put back together.
        connect(&socket, &QTcpSocket::readyRead, this, [this]() {
            const QByteArray data = socket.readAll();
            for (char c : data)
                assembler.AssembleByte(uint8_t(c));
        });
    }

    bool open(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Blocks for up to 5 s. A false result makes Rig::start and the program tests fail early
        // instead of sending into an unconnected socket.
        return socket.waitForConnected(5000);
    }
    void sendRaw(const QByteArray& bytes) { socket.write(bytes); }
    void send(const LCmd& cmd) { sendRaw(bytesOf(cmd.ToFrame())); }
    // Runs the event loop until n replies are in (or 5 s have passed without them).
    bool waitReplies(std::size_t n) {
        // Replies already in cannot trigger the assembler callback again, so without this check
        // the loop would wait the full 5 s for them.
        if (replies.size() >= n)
            return true;
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // The pointer and the target count are set before exec so the assembler callback, which
        // runs inside exec, can quit this loop.
        waiting = &loop;
        wanted = n;
        loop.exec();
        // Cleared before the local loop goes out of scope, so a later frame cannot quit a
        // destroyed loop.
        waiting = nullptr;
        return replies.size() >= n;
    }
    // Sends one request and returns its answer (code 0 and no payload when none came).
    LCmd request(const LCmd& cmd) {
        // The answer is expected at index n. This only holds if no other reply arrives between the
        // send and the answer, so frames that draw no reply may come before it, but unanswered
        // requests may not.
        const std::size_t n = replies.size();
        send(cmd);
        if (!waitReplies(n + 1))
            return LCmd();
        return replies[n];
    }
    // Wraps the code and payload as a command to unit 1, the same unit number every test here
    // talks to.
    LCmd request(uint8_t code, std::vector<uint8_t> payload = {}) {
        return request(CM_MCS_CMD(1, code, std::move(payload)));
    }
    // Reads a whole image with ten block requests of the given code; prefix bytes go first.
    bool readImage(uint8_t code, std::vector<uint8_t> prefix, Image& image,
                   int* presetNumber = nullptr) {
        // Block s covers image bytes 40*s to 40*s+39, so ten blocks fill all 400 bytes. For
        // example, block 6 lands at bytes 240..279.
        for (int s = 0; s < 10; ++s) {
            std::vector<uint8_t> p = prefix;
            p.push_back(uint8_t(s));
            const LCmd r = request(code, p);
            // A reply must echo the request code and carry 42 bytes: the preset number, the block
            // index, and 40 image bytes. A wrong code, a wrong length or an answer for another
            // block aborts the read and leaves the image partly filled.
            if (r.code != code || r.payload.size() != 42 || r.payload[1] != s)
                return false;
            // Set from every block, so the caller sees the number from the last block.
            if (presetNumber)
                *presetNumber = r.payload[0];
            // Skips the two header bytes and copies the remaining 40 into place.
            std::copy(r.payload.begin() + 2, r.payload.end(), image.begin() + 40 * s);
        }
        return true;
    }
    // Reads the live state with no prefix byte, so each request payload is just the block index.
    bool readLive(Image& image) { return readImage(McsCode::ReadState, {}, image); }

    QTcpSocket socket;
    // Declared after socket and before frames and replies. Its callback only touches those vectors
    // once bytes arrive, by which time every member is built.
    FrameAssembler assembler;
    std::vector<std::vector<uint8_t>> frames;
    // Kept for the whole connection and never cleared, so indexes into it count every reply since
    // connect.
    std::vector<LCmd> replies;
    // Points at the QEventLoop of an active waitReplies call, and is null otherwise.
    QEventLoop* waiting = nullptr;
    std::size_t wanted = 0;
};

// An emulator on a free loopback port with one connected client.
struct Rig {
    // Options are moved into the emulator. A default Rig uses EmulatorOptions{} with no silence,
    // close, ignore or delay set.
    explicit Rig(EmulatorOptions o = {}) : emulator(std::move(o)) {}
    bool start() {
        // Each step runs only if the previous one succeeded. Port 0 lets the system choose a free
        // port, serverPort then tells the client where to connect, and the final wait makes sure
        // the emulator has taken the client before any test sends.
        return emulator.prepare() && emulator.listen(QHostAddress::LocalHost, 0) &&
               client.open(emulator.serverPort()) &&
               QTest::qWaitFor([this]() { return emulator.hasClient(); }, 5000);
    }
    UnitEmulator emulator;
    Client client;
};

// Pads with spaces to 12 bytes and cuts longer text to 12, matching how user preset names appear
// in the image. Factory names in the tests are padded with zero bytes instead.
QByteArray name12(const char* text) { return QByteArray(text).leftJustified(12, ' ', true); }

// No bounds check: from + count must stay within the 400 image bytes.
QByteArray slice(const Image& image, int from, int count) {
    return QByteArray(reinterpret_cast<const char*>(image.data()) + from, count);
}

} // namespace

// Lets LCmd be used as a column type in QTest::addColumn and QFETCH in parameterCommands.
Q_DECLARE_METATYPE(LCmd)

class TestEmulator : public QObject {
    Q_OBJECT

private slots:
    void connectSequence();
    void liveImageDecodesToEmulatorState();
    void pollAnsweredWithSignOfLife();
    void metersMoveOverTime();

    void recallAnswers_data();
    void recallAnswers();
    void recallMakesPresetCurrent();
    void uploadAnswers_data();
    void uploadAnswers();

    void parameterCommands_data();
    void parameterCommands();
    void refusedInput_data();
    void refusedInput();

    void storeReadBack_data();
    void storeReadBack();
    void storeWithoutMarkIsNotStored();
    void storeSavesStateFile();

    void silentAfter();
    void closeAfterAndStateSurvivesReconnect();
    void ignoreCodes();
    void replyDelay();
    void randomBurstThenValidFrame();
    void socketFreeDriving();

    // The zendrio-sim program itself.
    void programAnswersOnPrintedPort();
    void programSavesStateOnExit();
    void programRefusesBadArguments_data();
    void programRefusesBadArguments();
    void programRefusesDamagedStateFile();
};

// Walks the opening exchange a PC makes: the two connect codes, both preset list pages, the
// current preset number, then the full live image.
void TestEmulator::connectSequence() {
    Rig rig;
    QVERIFY(rig.start());
    Client& c = rig.client;

    const LCmd r5 = c.request(McsCode::Connect);
    QCOMPARE(int(r5.code), 0x05);
    QVERIFY(r5.payload.empty());
    const LCmd r12 = c.request(McsCode::ConnectNext);
    QCOMPARE(int(r12.code), 0x12);
    QVERIFY(r12.payload.empty());

    // Page 0: entries for U00..U39. The unit starts with U00, U01, U02 and U05 stored.
    const LCmd page0 = c.request(McsCode::PresetList, {0});
    QCOMPARE(int(page0.code), 0x13);
    // One page byte followed by one byte per preset on that page, with 0xFF marking a stored
    // preset and 0 an empty one.
    QCOMPARE(page0.payload.size(), std::size_t(41));
    QCOMPARE(int(page0.payload[0]), 0);
    QByteArray expected0(40, '\0');
    // Entries 0, 1, 2 and 5 stand for U00, U01, U02 and U05. Page 0 byte i + 1 is preset U(i).
    for (int i : {0, 1, 2, 5})
        expected0[i] = char(0xFF);
    QCOMPARE(bytesOf(page0.payload).mid(1), expected0);

    const LCmd page1 = c.request(McsCode::PresetList, {1});
    QCOMPARE(int(page1.code), 0x13);
    QCOMPARE(bytesOf(page1.payload), QByteArray(1, '\1') + QByteArray(40, '\0'));

    const LCmd current = c.request(McsCode::CurrentPreset);
    QCOMPARE(int(current.code), 0x03);
    QCOMPARE(current.payload.size(), std::size_t(1));
    // Preset number 10 is U00. User presets are numbered from 10 on, as the later rows show (11 is
    // U01, 20 is U10, 69 is U59).
    QCOMPARE(int(current.payload[0]), 10);

    Image image{};
    int number = -1;
    // Also checks that every block of the live image reports preset number 10.
    QVERIFY(c.readImage(McsCode::ReadState, {}, image, &number));
    QCOMPARE(number, 10);
    // Every reply comes from unit 1 to the PC.
    for (const auto& f : c.frames) {
        QCOMPARE(int(f[2]), 1);
        QCOMPARE(int(f[3]), 0);
    }
    // U00 "Club Main": stored mark, its name, and Input A gain step 84 (byte 64).
    QCOMPARE(int(image[358]), 255);
    QCOMPARE(slice(image, 361, 12), name12("Club Main"));
    QCOMPARE(int(image[64]), 84);
    QCOMPARE(slice(image, 375, 25), QByteArray(25, '\0'));
}

// Decodes the ten live blocks with the project's own LXover and compares every field with the
// emulator's live model. The commands are sent without waiting, and the ReadState requests follow
// on the same connection, so they are answered after those commands have been handled.
void TestEmulator::liveImageDecodesToEmulatorState() {
    Rig rig;
    QVERIFY(rig.start());
    // Change a few live-only and ordinary values first.
    rig.client.send(CM_MCS_MUTE(1, 1, true));
    rig.client.send(CM_MCS_MUTE(1, 4, true));
    rig.client.send(CM_MCS_DELAYUNIT(1, 0, 2));
    rig.client.send(CM_MCS_CMD(1, McsCode::Bypass, {255}));
    rig.client.send(CM_MCS_VOLUME(1, 6, 99));

    LXover decoded;
    for (int s = 0; s < 10; ++s) {
        const LCmd r = rig.client.request(McsCode::ReadState, {uint8_t(s)});
        QCOMPARE(int(r.code), 0x0E);
        // Each block is added to the same decoder. Only after all ten does decoded hold a whole
        // state.
        decoded.TakeStateBlock(r.payload, true);
    }
    const LXover& live = rig.emulator.core().live();
    QCOMPARE(decoded.presetNumber, live.presetNumber);
    QCOMPARE(decoded.gain, live.gain);
    QCOMPARE(decoded.mute, live.mute);
    QCOMPARE(decoded.polarity, live.polarity);
    QCOMPARE(decoded.mixSource, live.mixSource);
    QCOMPARE(decoded.inDelay, live.inDelay);
    QCOMPARE(decoded.outDelay, live.outDelay);
    QCOMPARE(decoded.delayUnit, live.delayUnit);
    QCOMPARE(decoded.bypassAll, live.bypassAll);
    QCOMPARE(decoded.presetName, live.presetName);
    QVERIFY(decoded.inPeq == live.inPeq);
    QVERIFY(decoded.outPeq == live.outPeq);
    QVERIFY(decoded.limiter == live.limiter);
    QVERIFY(decoded.xover == live.xover);
    // And the values sent are the ones decoded.
    QCOMPARE(int(decoded.mute[1]), 1);
    QCOMPARE(int(decoded.mute[4]), 1);
    QCOMPARE(int(decoded.mute[0]), 0);
    QCOMPARE(int(decoded.delayUnit[0]), 2);
    QCOMPARE(int(decoded.bypassAll), 1);
    QCOMPARE(decoded.gain[6], 99);
}

// The poll reply carries code 0x01, not the request code.
void TestEmulator::pollAnsweredWithSignOfLife() {
    Rig rig;
    QVERIFY(rig.start());
    const LCmd r = rig.client.request(McsCode::Poll);
    QCOMPARE(int(r.code), 0x01);
}

// Samples the meters 40 times. It expects the readings to vary and, over those samples, to reach
// loud, limited and quiet levels at least once.
void TestEmulator::metersMoveOverTime() {
    Rig rig;
    QVERIFY(rig.start());
    QSet<QByteArray> seen;
    bool clip = false, limit = false, quiet = false;
    QSet<int> inputLevels;
    for (int i = 0; i < 40; ++i) {
        const LCmd r = rig.client.request(McsCode::Meters);
        QCOMPARE(int(r.code), 0x17);
        QCOMPARE(r.payload.size(), std::size_t(7));
        seen.insert(bytesOf(r.payload));
        // The input level sits in the high four bits of byte 0, so 0x5A gives 5.
        inputLevels.insert(r.payload[0] >> 4);
        for (int k = 1; k <= 6; ++k) {
            // Bytes 1..6 hold the output levels in their low seven bits, each at most 7. Above 5
            // counts as clipping and 1 or less as quiet.
            const int level = r.payload[std::size_t(k)] & 0x7F;
            QVERIFY(level <= 7);
            clip |= level > 5;
            quiet |= level <= 1;
            // The top bit of an output byte counts as a limiter flag.
            limit |= (r.payload[std::size_t(k)] & 0x80) != 0;
        }
    }
    // Fewer than 11 distinct payloads or 9 distinct input levels in 40 samples fails the test as
    // too static.
    QVERIFY(seen.size() > 10);
    QVERIFY(inputLevels.size() > 8);
    QVERIFY(clip);
    QVERIFY(limit);
    QVERIFY(quiet);
}

// Each row recalls one preset by number and checks its stored mark, its name, and one output
// source byte.
void TestEmulator::recallAnswers_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("storedMark");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("sourceByte");   // an image offset among bytes 0..23
    QTest::addColumn<int>("sourceValue");

    // Factory "4Way+B": sources A A A A B B, so output 5 takes Input B (byte 4*4+1).
    QTest::newRow("factory F04") << 4 << 255 << QByteArray("4Way+B\0\0\0\0\0\0", 12) << 17
                                 << 255;
    // Factory "6Way": every output on Input A.
    QTest::newRow("factory F09") << 9 << 255 << QByteArray("6Way\0\0\0\0\0\0\0\0", 12) << 20
                                 << 255;
    // A user preset name is space padded, unlike the zero-padded factory names above.
    QTest::newRow("stored U01") << 11 << 255 << name12("Vocal PA") << 0 << 255;
    // A user preset without data: no stored mark.
    QTest::newRow("empty U10") << 20 << 0 << QByteArray(12, '\0') << 0 << 0;
    QTest::newRow("empty U59") << 69 << 0 << QByteArray(12, '\0') << 0 << 0;
}

// A recall answers with the preset's own image and echoes the requested number in each block.
void TestEmulator::recallAnswers() {
    QFETCH(int, number);
    QFETCH(int, storedMark);
    QFETCH(QByteArray, name);
    QFETCH(int, sourceByte);
    QFETCH(int, sourceValue);

    Rig rig;
    QVERIFY(rig.start());
    Image image{};
    int answered = -1;
    // The prefix byte carries the preset number, and readImage appends the block index after it.
    QVERIFY(rig.client.readImage(McsCode::RecallBlock, {uint8_t(number)}, image, &answered));
    QCOMPARE(answered, number);
    QCOMPARE(int(image[358]), storedMark);
    QCOMPARE(slice(image, 361, 12), name);
    QCOMPARE(int(image[sourceByte]), sourceValue);
}

void TestEmulator::recallMakesPresetCurrent() {
    Rig rig;
    QVERIFY(rig.start());
    Image image{};
    // Recalls factory preset 4 block by block. Afterwards both the current preset number and the
    // live image follow the recalled preset.
    QVERIFY(rig.client.readImage(McsCode::RecallBlock, {4}, image));
    QCOMPARE(int(rig.client.request(McsCode::CurrentPreset).payload.at(0)), 4);
    Image live{};
    QVERIFY(rig.client.readLive(live));
    // The live state is now factory "4Way+B": output 4 high-pass slope 7 at step 0,
    // low-pass slope 9 at step 62 (output group 235, offsets 28..33).
    QCOMPARE(slice(live, 235 + 28, 6), QByteArray("\x07\x00\x00\x09\x00\x3E", 6));
}

// An upload reads a preset back without recalling it.
void TestEmulator::uploadAnswers_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("storedMark");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("stored U02") << 12 << 255 << name12("Sub Heavy");
    QTest::newRow("stored U05") << 15 << 255 << name12("Outdoor");
    QTest::newRow("empty U03") << 13 << 0 << QByteArray(12, '\0');
    // Numbers 70 and 79 are still answered, with an empty image. Storing to 70 is refused, as the
    // refusedInput rows show.
    QTest::newRow("number 70") << 70 << 0 << QByteArray(12, '\0');
    QTest::newRow("number 79") << 79 << 0 << QByteArray(12, '\0');
}

// After the upload, the current preset must still be 10, the one the unit starts with.
void TestEmulator::uploadAnswers() {
    QFETCH(int, number);
    QFETCH(int, storedMark);
    QFETCH(QByteArray, name);

    Rig rig;
    QVERIFY(rig.start());
    Image image{};
    int answered = -1;
    QVERIFY(rig.client.readImage(McsCode::UploadBlock, {uint8_t(number)}, image, &answered));
    QCOMPARE(answered, number);
    QCOMPARE(int(image[358]), storedMark);
    QCOMPARE(slice(image, 361, 12), name);
    // An upload does not change the current preset.
    QCOMPARE(int(rig.client.request(McsCode::CurrentPreset).payload.at(0)), 10);
}

// Each row sends one parameter command and names the only image bytes that may change.
void TestEmulator::parameterCommands_data() {
    QTest::addColumn<LCmd>("cmd");
    QTest::addColumn<int>("offset");       // first state image byte to check
    QTest::addColumn<QByteArray>("bytes"); // expected bytes from there

    // Output o's group starts at 112 + 41 * o.
    QTest::newRow("gain Output 2") << LCmd(CM_MCS_VOLUME(1, 3, 90)) << 153 + 25 << QByteArray(1, 90);
    // For volume and delay, channel 0 is Input A, 1 is Input B, and 2..7 are Outputs 1..6. So
    // channel 3 is Output 2, whose group starts at 112 + 41 = 153.
    QTest::newRow("gain Input A") << LCmd(CM_MCS_VOLUME(1, 0, 100)) << 64 << QByteArray(1, 100);
    QTest::newRow("gain Input B") << LCmd(CM_MCS_VOLUME(1, 1, 0)) << 108 << QByteArray(1, 0);
    // Mute takes output index 0..5 and sets one bit of byte 360. Output index 2 gives 1 << 2 = 4.
    QTest::newRow("mute Output 3") << LCmd(CM_MCS_MUTE(1, 2, true)) << 360 << QByteArray(1, 4);
    QTest::newRow("polarity Output 5")
        << LCmd(CM_MCS_POLARITY(1, 4, true)) << 276 + 39 << QByteArray(1, 1);
    // Output o owns source bytes 4*o to 4*o+3, one per source, with 0xFF on the chosen one. Output
    // index 5 with source 3 sets byte 4*5 + 3 = 23 and clears 20..22.
    QTest::newRow("source Output 6 Sum2")
        << LCmd(CM_MCS_MIXER(1, 5, 3)) << 20 << QByteArray("\x00\x00\x00\xFF", 4);
    QTest::newRow("source Output 1 Input B")
        << LCmd(CM_MCS_MIXER(1, 0, 1)) << 0 << QByteArray("\x00\xFF\x00\x00", 4);
    // Delays are stored high byte first. 65280 = 0xFF00 and 300 = 0x012C.
    QTest::newRow("delay Output 6 65280")
        << LCmd(CM_MCS_DELAY(1, 7, 65280)) << 317 + 26 << QByteArray("\xFF\x00", 2);
    QTest::newRow("delay Input A 300")
        << LCmd(CM_MCS_DELAY(1, 0, 300)) << 65 << QByteArray("\x01\x2C", 2);
    // Byte 373 holds the unit for the inputs and byte 374 the unit for the outputs. Both are
    // listed so the unchanged neighbour is checked too.
    QTest::newRow("delay unit outputs ft")
        << LCmd(CM_MCS_DELAYUNIT(1, 1, 2)) << 373 << QByteArray("\x00\x02", 2);
    QTest::newRow("delay unit inputs m")
        << LCmd(CM_MCS_DELAYUNIT(1, 0, 1)) << 373 << QByteArray("\x01\x00", 2);
    // Filter bytes are the slope followed by a two-byte frequency step, high byte first. 170 =
    // 0x00AA.
    QTest::newRow("high-pass Output 1")
        << LCmd(CM_MCS_HIGH_PASS(1, 0, 170, 7)) << 112 + 28 << QByteArray("\x07\x00\xAA", 3);
    QTest::newRow("low-pass Output 6 300/20")
        << LCmd(CM_MCS_LOW_PASS(1, 5, 300, 20)) << 317 + 31 << QByteArray("\x14\x01\x2C", 3);
    // The release time of 999 is stored as 0x03 0xE7, since 3*256 + 231 = 999.
    QTest::newRow("limiter Output 3 release 999")
        << LCmd(CM_MCS_LIMIT(1, 2, 9, 50, 999, 170)) << 194 + 34
        << QByteArray("\x09\x32\x03\xE7\xAA", 5);
    QTest::newRow("band Input B 8 bypassed")
        << LCmd(CM_MCS_CHG_PEQ(1, 1, 7, 30, 250, 60, 2, 1)) << 68 + 35
        << QByteArray("\x1E\x00\xFA\x3C\x02\x50\x00\x00\x80", 9);
    QTest::newRow("band Output 1 1")
        << LCmd(CM_MCS_CHG_PEQ(1, 2, 0, 48, 300, 100, 1, 0)) << 112
        << QByteArray("\x30\x01\x2C\x64\x01", 5);
    QTest::newRow("bypass whole unit")
        << LCmd(CM_MCS_CMD(1, McsCode::Bypass, {255})) << 359 << QByteArray(1, char(0xFF));
}

// Reads the live image before and after the command and compares all 400 bytes. The row's slice
// must match, and every other byte must be unchanged.
void TestEmulator::parameterCommands() {
    QFETCH(LCmd, cmd);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);

    Rig rig;
    QVERIFY(rig.start());
    Image before{};
    QVERIFY(rig.client.readLive(before));
    rig.client.send(cmd);
    Image after{};
    QVERIFY(rig.client.readLive(after));
    // This read also shows the set command drew no reply of its own. Otherwise readLive would see
    // that reply's code first and fail.
    QCOMPARE(slice(after, offset, bytes.size()), bytes);
    // Nothing outside the checked bytes moved, except what the row is about.
    for (int i = 0; i < 400; ++i)
        if (i < offset || i >= offset + bytes.size())
            QVERIFY2(after[std::size_t(i)] == before[std::size_t(i)],
                     qPrintable(QStringLiteral("byte %1 changed").arg(i)));
}

// Each row breaks one thing: a value just past its range, a short payload, a wrong unit, an
// unknown code, or a damaged frame.
void TestEmulator::refusedInput_data() {
    QTest::addColumn<QByteArray>("frame");

    auto f = [](const LCmd& c) { return bytesOf(c.ToFrame()); };
    QTest::newRow("channel 8") << f(CM_MCS_VOLUME(1, 8, 50));
    QTest::newRow("gain step 105") << f(CM_MCS_VOLUME(1, 3, 105));
    QTest::newRow("gain short payload") << f(CM_MCS_CMD(1, McsCode::Volume, {3}));
    QTest::newRow("delay 65281") << f(CM_MCS_DELAY(1, 2, 65281));
    QTest::newRow("slope 21") << f(CM_MCS_LOW_PASS(1, 0, 100, 21));
    QTest::newRow("frequency 301") << f(CM_MCS_HIGH_PASS(1, 0, 301, 3));
    QTest::newRow("output 6") << f(CM_MCS_MUTE(1, 6, true));
    QTest::newRow("source 4") << f(CM_MCS_MIXER(1, 0, 4));
    QTest::newRow("input band 9") << f(CM_MCS_CHG_PEQ(1, 0, 8, 24, 170, 35, 0, 0));
    QTest::newRow("output band 6") << f(CM_MCS_CHG_PEQ(1, 2, 5, 24, 170, 35, 0, 0));
    QTest::newRow("band type 3") << f(CM_MCS_CHG_PEQ(1, 2, 0, 24, 170, 35, 3, 0));
    QTest::newRow("release 1000") << f(CM_MCS_LIMIT(1, 0, 0, 0, 1000, 0));
    QTest::newRow("threshold 181") << f(CM_MCS_LIMIT(1, 0, 0, 0, 10, 181));
    QTest::newRow("delay unit 3") << f(CM_MCS_DELAYUNIT(1, 0, 3));
    QTest::newRow("side 2") << f(CM_MCS_DELAYUNIT(1, 2, 0));
    QTest::newRow("other unit") << f(CM_MCS_VOLUME(2, 3, 50));
    QTest::newRow("gain sent to 255") << f(CM_MCS_VOLUME(255, 3, 50));
    QTest::newRow("unknown code") << f(CM_MCS_CMD(1, 0x30, {3, 50}));
    QByteArray badCheck = f(CM_MCS_VOLUME(1, 3, 50));
    // Flipping the lowest bit of the last byte keeps the frame length the same but breaks its
    // check byte.
    badCheck[badCheck.size() - 1] = char(badCheck.back() ^ 0x01);
    QTest::newRow("wrong check byte") << badCheck;
    // End mark 10 04 instead of 10 03, check byte corrected.
    QTest::newRow("wrong end mark") << QByteArray("\x10\x02\x00\x01\x03\x0B\x03\x32\x10\x04\x3E", 11);
    QTest::newRow("store block of preset 70")
        << f(CM_MCS_XOVERSTORE_STATE(1, 70, 0, std::vector<uint8_t>(40, 1)));
    // A store block with 20 bytes instead of the 40 a block holds.
    QTest::newRow("store block short") << f(CM_MCS_XOVERSTORE_STATE(1, 20, 9, std::vector<uint8_t>(20, 0xFF)));
}

// A refused frame must draw no reply and must change neither the live image nor preset list page
// 0.
void TestEmulator::refusedInput() {
    QFETCH(QByteArray, frame);

    Rig rig;
    QVERIFY(rig.start());
    Image before{};
    QVERIFY(rig.client.readLive(before));
    const QByteArray pageBefore = bytesOf(rig.client.request(McsCode::PresetList, {0}).payload);
    // Taken after the page request, so it counts all replies so far.
    const std::size_t repliesBefore = rig.client.replies.size();

    rig.client.sendRaw(frame);
    // The next request is still answered, and nothing changed.
    const LCmd r = rig.client.request(McsCode::Connect);
    QCOMPARE(int(r.code), 0x05);
    // Exactly one more reply means the Connect answer, so the refused frame got no reply.
    QCOMPARE(rig.client.replies.size(), repliesBefore + 1);
    Image after{};
    QVERIFY(rig.client.readLive(after));
    QCOMPARE(slice(after, 0, 400), slice(before, 0, 400));
    QCOMPARE(bytesOf(rig.client.request(McsCode::PresetList, {0}).payload), pageBefore);
}

// The code column chooses between storing to a preset (0x07) and downloading a preset (0x21).
// currentAfter is the preset the unit should report as current afterwards.
void TestEmulator::storeReadBack_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("currentAfter");

    // Storing the current state makes the preset current; a download does not.
    QTest::newRow("store 0x07 as U20") << int(McsCode::XoverStoreState) << 30 << 30;
    QTest::newRow("store 0x07 over U00") << int(McsCode::XoverStoreState) << 10 << 10;
    QTest::newRow("download 0x21 as U59") << int(McsCode::Download) << 69 << 10;
}

// Builds an image from factory preset 6 with one gain and the name changed, sends it as ten blocks
// to one preset, and reads it back unchanged.
void TestEmulator::storeReadBack() {
    QFETCH(int, code);
    QFETCH(int, number);
    QFETCH(int, currentAfter);

    Rig rig;
    QVERIFY(rig.start());
    LXover model;
    model.LoadFactoryPreset(6);
    model.SetGain(4, 70);
    model.SetPresetName(QStringLiteral("My Store"));
    const Image image = model.BuildStateImage();
    // Block k is image bytes 40*k to 40*k+39, the same split readImage uses.
    for (int k = 0; k < 10; ++k) {
        std::vector<uint8_t> block(image.begin() + 40 * k, image.begin() + 40 * (k + 1));
        if (code == McsCode::Download)
            rig.client.send(CM_MCS_DOWNLOAD(1, uint8_t(number), uint8_t(k), block));
        else
            rig.client.send(CM_MCS_XOVERSTORE_STATE(1, uint8_t(number), uint8_t(k), block));
    }
    // For preset 30: index 20, page 20 / 40 = 0, entry byte 1 + 20 % 40 = 21. For 69: index 59,
    // page 1, byte 20.
    const int index = number - 10;
    const LCmd page = rig.client.request(McsCode::PresetList, {uint8_t(index / 40)});
    QCOMPARE(int(page.payload.at(std::size_t(1 + index % 40))), 255);

    Image back{};
    // Reading back with UploadBlock checks the stored copy itself, without recalling it.
    QVERIFY(rig.client.readImage(McsCode::UploadBlock, {uint8_t(number)}, back));
    QCOMPARE(slice(back, 0, 400), slice(image, 0, 400));
    QCOMPARE(slice(back, 361, 12), name12("My Store"));
    QCOMPARE(int(rig.client.request(McsCode::CurrentPreset).payload.at(0)), currentAfter);
}

void TestEmulator::storeWithoutMarkIsNotStored() {
    Rig rig;
    QVERIFY(rig.start());
    // All ten blocks are zero, so byte 358, the stored mark, is 0 as well.
    for (int k = 0; k < 10; ++k)
        rig.client.send(CM_MCS_XOVERSTORE_STATE(1, 40, uint8_t(k), std::vector<uint8_t>(40, 0)));
    const LCmd page = rig.client.request(McsCode::PresetList, {0});
    // Preset 40 is index 30, so its page 0 entry is payload byte 31.
    QCOMPARE(int(page.payload.at(31)), 0);
    Image back{};
    QVERIFY(rig.client.readImage(McsCode::UploadBlock, {40}, back));
    QCOMPARE(int(back[358]), 0);
}

// The first Rig lives in its own scope, so its emulator is gone before the second one loads the
// same file.
void TestEmulator::storeSavesStateFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EmulatorOptions o;
    o.statePath = dir.filePath("unit.state");
    {
        Rig rig(o);
        QVERIFY(rig.start());
        // Created before the stores are sent, so the save they cause is not missed.
        QSignalSpy saved(&rig.emulator, &UnitEmulator::stateSaved);
        LXover model;
        model.SetPresetName(QStringLiteral("Kept"));
        const Image image = model.BuildStateImage();
        for (int k = 0; k < 10; ++k)
            rig.client.send(CM_MCS_XOVERSTORE_STATE(
                1, 33, uint8_t(k),
                std::vector<uint8_t>(image.begin() + 40 * k, image.begin() + 40 * (k + 1))));
        QVERIFY(saved.wait(5000));
        QVERIFY(QFile::exists(o.statePath));
    }
    // A new emulator on the same file knows the stored preset and its name.
    Rig again(o);
    QVERIFY(again.start());
    // Preset 33 is index 23, entry byte 24 on page 0. Storing it also made it current, and the
    // reload keeps that.
    QCOMPARE(int(again.client.request(McsCode::PresetList, {0}).payload.at(24)), 255);
    QCOMPARE(int(again.client.request(McsCode::CurrentPreset).payload.at(0)), 33);
    Image back{};
    QVERIFY(again.client.readImage(McsCode::RecallBlock, {33}, back));
    QCOMPARE(slice(back, 361, 12), name12("Kept"));

    // A damaged state file is refused and left as it is.
    QFile f(o.statePath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    // prepare is the step that loads the state file. Here it fails and reports "refused" in
    // errorString.
    UnitEmulator refused(o);
    QVERIFY(!refused.prepare());
    QVERIFY(refused.errorString().contains(QStringLiteral("refused")));
    // The damaged file is left unchanged rather than overwritten.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("garbage"));
}

// With silentAfter 2, the first two frames are answered and later ones are handled without a
// reply.
void TestEmulator::silentAfter() {
    EmulatorOptions o;
    o.silentAfter = 2;
    Rig rig(o);
    QVERIFY(rig.start());
    QSignalSpy handled(&rig.emulator, &UnitEmulator::frameHandled);
    QSignalSpy sent(&rig.emulator, &UnitEmulator::replySent);
    rig.client.send(CM_MCS_CMD(1, McsCode::Connect));
    rig.client.send(CM_MCS_CMD(1, McsCode::ConnectNext));
    rig.client.send(CM_MCS_CMD(1, McsCode::Poll));
    rig.client.send(CM_MCS_CMD(1, McsCode::CurrentPreset));
    // Four frames handled but only two replies sent, one for each of the first two.
    QTRY_COMPARE(handled.size(), 4);
    QCOMPARE(sent.size(), 2);
    QVERIFY(rig.client.waitReplies(2));
    QCOMPARE(int(rig.client.replies[0].code), 0x05);
    QCOMPARE(int(rig.client.replies[1].code), 0x12);
    // Silent, not deaf: commands are still applied.
    rig.client.send(CM_MCS_VOLUME(1, 2, 33));
    // The volume command is still applied, although nothing is sent back.
    QTRY_COMPARE(handled.size(), 5);
    QCOMPARE(rig.emulator.core().live().gain[2], 33);
    QCOMPARE(sent.size(), 2);
}

// With closeAfter 3, the emulator drops the connection after three frames.
void TestEmulator::closeAfterAndStateSurvivesReconnect() {
    EmulatorOptions o;
    o.closeAfter = 3;
    Rig rig(o);
    QVERIFY(rig.start());
    QSignalSpy closed(&rig.client.socket, &QTcpSocket::disconnected);
    // The volume frame counts toward the three but draws no reply, so only Connect and ConnectNext
    // are answered, which gives 2 replies.
    rig.client.send(CM_MCS_VOLUME(1, 5, 12));
    rig.client.send(CM_MCS_CMD(1, McsCode::Connect));
    rig.client.send(CM_MCS_CMD(1, McsCode::ConnectNext));
    rig.client.send(CM_MCS_CMD(1, McsCode::CurrentPreset));
    QVERIFY(closed.wait(5000));
    // Replies to the frames before the close arrived; the fourth frame was not answered.
    QCOMPARE(rig.client.replies.size(), std::size_t(2));
    // The last reply before the close is the ConnectNext answer.
    QCOMPARE(int(rig.client.replies[1].code), 0x12);

    // A new connection (which again may send three frames) sees the same unit: Output 4
    // gain (image byte 112 + 41 * 3 + 25 = 260, block 6 byte 20) is still 12.
    Client again;
    // The same emulator keeps listening after the close and serves a new client with the live
    // state it had.
    QVERIFY(again.open(rig.emulator.serverPort()));
    const LCmd block6 = again.request(McsCode::ReadState, {6});
    QCOMPARE(int(block6.code), 0x0E);
    QCOMPARE(int(block6.payload.at(2 + 20)), 12);
}

// Ignored codes get no reply and no effect. Only the later Connect is answered.
void TestEmulator::ignoreCodes() {
    EmulatorOptions o;
    o.ignoreCodes = {McsCode::Meters, McsCode::Volume};
    Rig rig(o);
    QVERIFY(rig.start());
    rig.client.send(CM_MCS_CMD(1, McsCode::Meters));
    rig.client.send(CM_MCS_VOLUME(1, 0, 3));
    const LCmd r = rig.client.request(McsCode::Connect);
    QCOMPARE(int(r.code), 0x05);
    // One reply in total: the Meters request got no answer.
    QCOMPARE(rig.client.replies.size(), std::size_t(1));
    QVERIFY(rig.emulator.core().live().gain[0] != 3);
}

// Each reply is held back 300 ms, and later replies still come in request order.
void TestEmulator::replyDelay() {
    EmulatorOptions o;
    o.replyDelayMs = 300;
    Rig rig(o);
    QVERIFY(rig.start());
    QElapsedTimer timer;
    timer.start();
    const LCmd r = rig.client.request(McsCode::Connect);
    QCOMPARE(int(r.code), 0x05);
    // The time runs from before the send until the reply is decoded, so it can only be longer than
    // the delay.
    QVERIFY2(timer.elapsed() >= 300, qPrintable(QString::number(timer.elapsed())));
    // Order is kept under the delay.
    rig.client.send(CM_MCS_CMD(1, McsCode::ConnectNext));
    rig.client.send(CM_MCS_CMD(1, McsCode::CurrentPreset));
    QVERIFY(rig.client.waitReplies(3));
    QCOMPARE(int(rig.client.replies[1].code), 0x12);
    QCOMPARE(int(rig.client.replies[2].code), 0x03);
}

// Random bytes must not stop the emulator from reading a later valid frame.
void TestEmulator::randomBurstThenValidFrame() {
    Rig rig;
    QVERIFY(rig.start());
    // A fixed seed gives the same burst on every run.
    QRandomGenerator rng(4181);
    QByteArray burst(4000, '\0');
    for (char& c : burst)
        c = char(rng.bounded(256));
    rig.client.sendRaw(burst);
    // Zero bytes finish whatever frame the burst left open (at most 263 bytes) and start
    // none, so the next frame is read from its start.
    rig.client.sendRaw(QByteArray(263, '\0'));
    // The burst may itself have produced replies, so only replies after this index are searched.
    const std::size_t before = rig.client.replies.size();
    rig.client.send(CM_MCS_CMD(1, McsCode::Connect));
    QVERIFY(QTest::qWaitFor(
        [&]() {
            for (std::size_t i = before; i < rig.client.replies.size(); ++i)
                if (rig.client.replies[i].code == McsCode::Connect)
                    return true;
            return false;
        },
        5000));
}

// Drives the emulator without a listening socket: bytes go in through receiveBytes, and the frames
// it would send go to the sink.
void TestEmulator::socketFreeDriving() {
    // The same handling without a socket, as the fuzz target uses it.
    UnitEmulator emulator;
    std::vector<std::vector<uint8_t>> out;
    emulator.setOutputSink([&out](const std::vector<uint8_t>& f) { out.push_back(f); });
    const std::vector<uint8_t> poll = CM_MCS_CMD(1, McsCode::Poll).ToFrame();
    // With no reply delay set, the sink is already called before receiveBytes returns, so the
    // count can be checked at once.
    emulator.receiveBytes(poll.data(), poll.size());
    QCOMPARE(out.size(), std::size_t(1));
    QCOMPARE(bytesOf(out[0]), QByteArray::fromHex("100201000101100300"));
}

// Starts the separate program through SimProcess, talks to it on the port it printed, and checks
// its frame log.
void TestEmulator::programAnswersOnPrintedPort() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QVERIFY(sim.port() != 0);
    Client c;
    QVERIFY(c.open(sim.port()));
    QCOMPARE(int(c.request(McsCode::Connect).code), 0x05);
    QCOMPARE(int(c.request(McsCode::Poll).code), 0x01);
    // The frame log holds both frames received and both answers, in hex.
    QTRY_COMPARE(sim.receivedCodes(), (QList<int>{0x05, 0x06}));
    // QTRY_COMPARE above waited until the log held both received codes before it is read here.
    const auto sent = sim.sentFrames();
    QCOMPARE(sent.size(), std::size_t(2));
    // The same bytes the socket-free emulator sent for a poll.
    QCOMPARE(bytesOf(sent[1]), QByteArray::fromHex("100201000101100300"));
    QCOMPARE(bytesOf(sim.receivedFrames()[0]), QByteArray::fromHex("100200010105100304"));
}

// Stops the program normally after a change and checks that a second run on the same state file
// sees that change.
void TestEmulator::programSavesStateOnExit() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.filePath("unit.state");
    {
        SimProcess sim({QStringLiteral("--state"), state});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        Client c;
        QVERIFY(c.open(sim.port()));
        // Channel 7 is Output 6. This command gets no reply.
        c.send(CM_MCS_VOLUME(1, 7, 41));
        // The Connect answer shows the volume frame before it has already been handled.
        QCOMPARE(int(c.request(McsCode::Connect).code), 0x05);
        // The state is saved as the program exits, and the exit must be normal with code 0.
        sim.stop();
        QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.process().exitCode(), 0);
    }
    QVERIFY(QFile::exists(state));
    // A new program on the same file reads the saved state.
    SimProcess sim({QStringLiteral("--state"), state});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Client c;
    QVERIFY(c.open(sim.port()));
    // Output 6 gain: image byte 112 + 41 * 5 + 25 = 342, block 8 byte 22.
    const LCmd block8 = c.request(McsCode::ReadState, {8});
    QCOMPARE(int(block8.payload.at(2 + 22)), 41);
}

// Each row has one argument the program must refuse before it starts listening.
void TestEmulator::programRefusesBadArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("port not a number") << QStringList{"--port", "abc"};
    QTest::newRow("port too large") << QStringList{"--port", "70000"};
    QTest::newRow("host not an address") << QStringList{"--host", "nowhere"};
    QTest::newRow("negative count") << QStringList{"--port", "0", "--silent-after", "-1"};
    QTest::newRow("code above 255") << QStringList{"--port", "0", "--ignore-codes", "0x100"};
    QTest::newRow("code not a number") << QStringList{"--port", "0", "--ignore-codes", "x"};
    QTest::newRow("delay not a number") << QStringList{"--port", "0", "--reply-delay", "soon"};
}

// A refused argument ends the program with exit code 2, prints no port, and puts a message with
// the program's prefix on stderr.
void TestEmulator::programRefusesBadArguments() {
    QFETCH(QStringList, args);
    QProcess p;
    // The program path comes from the ZENDRIO_SIM environment variable.
    p.start(qEnvironmentVariable("ZENDRIO_SIM"), args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardOutput().isEmpty()); // no port line
    QVERIFY(p.readAllStandardError().startsWith("zendrio-sim: "));
}

void TestEmulator::programRefusesDamagedStateFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.filePath("unit.state");
    QFile f(state);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file starts like a state file but holds too little data after the first line.
    f.write("ZSIMSTATE1\nshort");
    f.close();
    QProcess p;
    p.start(qEnvironmentVariable("ZENDRIO_SIM"), {"--port", "0", "--state", state});
    QVERIFY(p.waitForFinished(10000));
    // A refused state file exits with code 1, not the code 2 used for bad arguments.
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("refused"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("ZSIMSTATE1\nshort"));
}

// Runs the tests with a QCoreApplication, so the sockets, timers and processes have an event loop
// and no GUI is needed.
QTEST_GUILESS_MAIN(TestEmulator)
#include "test_emulator.moc"
