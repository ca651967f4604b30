// Frame layout of LCmd in both directions, and the payload of every command class.
#include "Lcmd.h"

#include <QByteArray>
#include <QtTest>

namespace {

// Decodes pairs of hex digits into raw bytes, so test rows can write frames as they appear on the
// wire.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Copies a byte vector into a QByteArray so QCOMPARE can compare and print both sides alike; the
// size is narrowed to int, which holds any frame here (263 bytes at most).
QByteArray toBytes(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<int>(v.size()));
}

// Converts each char to uint8_t, so bytes from 0x80 upward keep their values: char 0xFF becomes
// 255.
std::vector<uint8_t> toVector(const QByteArray& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

// Builds the 40-byte block carried by store and download commands: byte i is first + i, wrapping
// modulo 256 through the cast; with first 0x20 the block runs 0x20 to 0x47.
std::vector<uint8_t> block40(uint8_t first) {
    std::vector<uint8_t> b(40);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

} // namespace

// Registers LCmd with Qt's meta-type system, which QTest::addColumn<LCmd> in catalogue_data needs
// so whole commands can be test data.
Q_DECLARE_METATYPE(LCmd)

class TestLcmd : public QObject {
    Q_OBJECT

private slots:
    void defaultCommandIsEmpty();

    void toFrame_data();
    void toFrame();

    void workedExamplesParseBack_data();
    void workedExamplesParseBack();

    void fromFrame_data();
    void fromFrame();

    void oversizedPayloadGivesEmptyFrame();
    void largestPayloadFrames();

    void catalogue_data();
    void catalogue();
};

// A default-built command has device 0, code 0 and no payload, the same values the empty-input row
// of fromFrame expects.
void TestLcmd::defaultCommandIsEmpty() {
    const LCmd cmd;
    QCOMPARE(cmd.deviceId, uint8_t(0));
    QCOMPARE(cmd.code, uint8_t(0));
    QVERIFY(cmd.payload.empty());
}

// Each row gives the full frame: 10 02, source 00, the device id, length = payload size + 1, the
// code, the payload, 10 03 and a check byte. The check is 01 XOR every byte from the source
// through the last payload byte; for 0x05 to unit 1 that is 01^00^01^01^05 = 04. The end marks are
// outside the check.
void TestLcmd::toFrame_data() {
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");

    // The three worked examples.
    QTest::newRow("0x05 to unit 1") << 1 << 0x05 << QByteArray() << hex("100200010105100304");
    QTest::newRow("0x0E [00] to unit 1")
        << 1 << 0x0E << hex("00") << hex("10020001020E0010030C");
    QTest::newRow("0x19 to FF") << 0xFF << 0x19 << QByteArray() << hex("100200FF01191003E6");
    // A payload holding 10 03 goes out unchanged; check = 01^00^01^04^0E^10^03^10 = 09.
    QTest::newRow("payload with 10 03")
        << 1 << 0x0E << hex("100310") << hex("10020001040E10031010030" "9");
    // Mute of output 3 for unit 2: check = 01^00^02^03^0F^02^FF = F2.
    QTest::newRow("mute out 3 unit 2")
        << 2 << 0x0F << hex("02FF") << hex("100200020" "30F02FF1003F2");
}

void TestLcmd::toFrame() {
    QFETCH(int, deviceId);
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);

    // The int columns are narrowed to uint8_t, so rows must keep ids and codes within 0 to 255.
    LCmd cmd(static_cast<uint8_t>(deviceId), static_cast<uint8_t>(code));
    cmd.payload = toVector(payload);
    QCOMPARE(toBytes(cmd.ToFrame()), frame);
    // Building twice gives the same bytes.
    QCOMPARE(toBytes(cmd.ToFrame()), frame);
}

// Only frames the PC built are parsed back here; the code and payload must come out as they went
// in.
void TestLcmd::workedExamplesParseBack_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("0x05") << hex("100200010105100304") << 0x05 << QByteArray();
    QTest::newRow("0x0E [00]") << hex("10020001020E0010030C") << 0x0E << hex("00");
    QTest::newRow("0x19") << hex("100200FF01191003E6") << 0x19 << QByteArray();
}

void TestLcmd::workedExamplesParseBack() {
    QFETCH(QByteArray, frame);
    QFETCH(int, code);
    QFETCH(QByteArray, payload);

    const LCmd cmd = LCmd::FromFrame(toVector(frame));
    // The address read back is the source address (offset 2), which the PC sends as 0.
    QCOMPARE(int(cmd.deviceId), 0);
    QCOMPARE(int(cmd.code), code);
    QCOMPARE(toBytes(cmd.payload), payload);
}

// When the start and end marks sit where the length byte puts them, deviceId comes from offset 2,
// the code from offset 5 and the payload from the length byte, and the check byte is not verified.
// Otherwise deviceId stays 0 and the code is the first byte given, such as 0x10 or 0x55.
void TestLcmd::fromFrame_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");

    // Offset 2 holds 05 and offset 3 holds 99; the expected deviceId 5 shows which of the two is
    // read.
    QTest::newRow("source address becomes deviceId, offset 3 ignored")
        << hex("100205990112100300") << 5 << 0x12 << QByteArray();
    QTest::newRow("wrong check byte accepted")
        << hex("10020101020E0710035A") << 1 << 0x0E << hex("07");
    // A 0x13 reply with length 0x2A = 42: the code, then one 00 byte and 40 FF bytes of payload,
    // then 10 03 and check 00.
    QTest::newRow("reply with 40-entry page")
        << (hex("100201012A13") + hex("00") + QByteArray(40, char(0xFF)) + hex("100300")) << 1
        << 0x13 << (hex("00") + QByteArray(40, char(0xFF)));
    // The end marks are found from the length byte (04: code plus three bytes), not by scanning,
    // so the 10 03 inside the payload does not end it.
    QTest::newRow("payload containing 10 03")
        << hex("10020101040E10031010030" "0") << 1 << 0x0E << hex("100310");
    // Length byte 0: the frame is 8 bytes and carries no payload.
    QTest::newRow("length 0, marks in place")
        << hex("1002070100100300") << 7 << 0x10 << QByteArray();
    // Length 0 puts the end marks at offsets 5 and 6; here those bytes are 0E 00, so the frame
    // counts as malformed.
    QTest::newRow("length 0, no end marks")
        << hex("1002070100" "0E0000") << 0 << 0x10 << QByteArray();
    // Wrong end mark: code becomes the first byte, payload from the same place.
    QTest::newRow("wrong end mark")
        << hex("10020101020E05110300") << 0 << 0x10 << hex("05");
    QTest::newRow("wrong start mark")
        << hex("10030101020E05100300") << 0 << 0x10 << hex("05");
    // Truncated or garbage input: nothing beyond the given bytes is read.
    QTest::newRow("empty") << QByteArray() << 0 << 0 << QByteArray();
    QTest::newRow("one byte") << hex("10") << 0 << 0x10 << QByteArray();
    QTest::newRow("start marks only") << hex("1002") << 0 << 0x10 << QByteArray();
    QTest::newRow("header without length") << hex("10020001") << 0 << 0x10 << QByteArray();
    QTest::newRow("header up to length") << hex("1002000105") << 0 << 0x10 << QByteArray();
    // Length 05 asks for four payload bytes after the code but only 01 02 follow; the payload is
    // cut to the bytes present.
    QTest::newRow("length says more than given")
        << hex("10020001050E0102") << 0 << 0x10 << hex("0102");
    // Length FF reaches past the end, so the payload is every byte from offset 6 on, end marks and
    // check included, while deviceId 3 and code 0E are kept.
    QTest::newRow("marks present, length too large")
        << hex("10020301FF0E01100300") << 3 << 0x0E << hex("01100300");
    QTest::newRow("garbage") << hex("55AA") << 0 << 0x55 << QByteArray();
}

void TestLcmd::fromFrame() {
    QFETCH(QByteArray, frame);
    QFETCH(int, deviceId);
    QFETCH(int, code);
    QFETCH(QByteArray, payload);

    // Exact-size heap copy, so reading past the end would show under the sanitizers.
    const std::vector<uint8_t> bytes = toVector(frame);
    const LCmd cmd = LCmd::FromFrame(bytes);
    QCOMPARE(int(cmd.deviceId), deviceId);
    QCOMPARE(int(cmd.code), code);
    QCOMPARE(toBytes(cmd.payload), payload);
}

// A payload of 255 would need a length byte of 256, which does not fit in a byte; ToFrame returns
// an empty vector instead.
void TestLcmd::oversizedPayloadGivesEmptyFrame() {
    LCmd cmd(1, 0x0E);
    cmd.payload.assign(255, 0x00);
    QVERIFY(cmd.ToFrame().empty());
}

// 254 payload bytes give length 255, the largest a byte holds; the frame is 254 + 9 = 263 bytes,
// with the end marks at 260 and 261 and the check last.
void TestLcmd::largestPayloadFrames() {
    LCmd cmd(1, 0x0E);
    cmd.payload.assign(254, 0x00);
    const std::vector<uint8_t> frame = cmd.ToFrame();
    QCOMPARE(frame.size(), std::size_t(263));
    QCOMPARE(int(frame[4]), 255);
    QCOMPARE(int(frame[260]), 0x10);
    QCOMPARE(int(frame[261]), 0x03);
    // 01 ^ 00 ^ 01 ^ FF ^ 0E, zero payload bytes change nothing.
    QCOMPARE(int(frame[262]), 0xF1);

    // Parsing the largest frame back finds the end marks at the offsets its length byte implies
    // and returns the whole payload.
    const LCmd back = LCmd::FromFrame(frame);
    QCOMPARE(int(back.code), 0x0E);
    QCOMPARE(back.payload.size(), std::size_t(254));
}

// Each row builds a command through a CM_MCS_ helper and gives the device id, code and payload it
// must hold. Channel and output arguments are zero-based (output 3 is index 2), two-byte values go
// high byte first (300 is 01 2C, 999 is 03 E7, 65280 is FF 00), and true and false become FF and
// 00.
void TestLcmd::catalogue_data() {
    QTest::addColumn<LCmd>("cmd");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");

    // The vector and pointer overloads get the same block, so their rows expect the same 40 bytes
    // after the two leading bytes.
    const std::vector<uint8_t> blk = block40(0x20);
    const QByteArray blkBytes = toBytes(blk);

    QTest::newRow("mute output 3") << LCmd(CM_MCS_MUTE(1, 2, true)) << 1 << 15 << hex("02FF");
    QTest::newRow("unmute output 3") << LCmd(CM_MCS_MUTE(1, 2, false)) << 1 << 15 << hex("0200");
    QTest::newRow("low-pass 300/20 on output 6")
        << LCmd(CM_MCS_LOW_PASS(1, 5, 300, 20)) << 1 << 17 << QByteArray("\x05\x01\x2C\x14", 4);
    QTest::newRow("high-pass step 170 slope 7 on output 1")
        << LCmd(CM_MCS_HIGH_PASS(1, 0, 170, 7)) << 1 << 13
        << QByteArray("\x00\x00\xAA\x07", 4);
    QTest::newRow("limiter release 999")
        << LCmd(CM_MCS_LIMIT(1, 4, 3, 10, 999, 150)) << 1 << 9
        << QByteArray("\x04\x03\x0A\x03\xE7\x96", 6);
    QTest::newRow("limiter from five bytes")
        << LCmd(CM_MCS_LIMIT(1, 0, std::array<uint8_t, 5>{1, 2, 3, 4, 5})) << 1 << 9
        << hex("000102030405");
    QTest::newRow("delay 65280") << LCmd(CM_MCS_DELAY(1, 7, 65280)) << 1 << 12 << hex("07FF00");
    QTest::newRow("delay 300 on Input A")
        << LCmd(CM_MCS_DELAY(1, 0, 300)) << 1 << 12 << hex("00012C");
    QTest::newRow("peq Input B band 8")
        << LCmd(CM_MCS_CHG_PEQ(1, 1, 7, 24, 170, 50, 0, 0)) << 1 << 8
        << QByteArray("\x01\x07\x18\x00\xAA\x32\x00\x00", 8);
    QTest::newRow("peq Output 1 band 1")
        << LCmd(CM_MCS_CHG_PEQ(1, 2, 0, 48, 300, 100, 2, 1)) << 1 << 8
        << QByteArray("\x02\x00\x30\x01\x2C\x64\x02\x01", 8);
    QTest::newRow("volume Output 2 step 80")
        << LCmd(CM_MCS_VOLUME(1, 3, 80)) << 1 << 11 << hex("0350");
    QTest::newRow("polarity inverted output 5")
        << LCmd(CM_MCS_POLARITY(1, 4, true)) << 1 << 16 << hex("04FF");
    QTest::newRow("polarity normal output 1")
        << LCmd(CM_MCS_POLARITY(1, 0, false)) << 1 << 16 << hex("0000");
    QTest::newRow("mixer output 6 from Sum2")
        << LCmd(CM_MCS_MIXER(1, 5, 3)) << 1 << 20 << hex("0503");
    QTest::newRow("delay unit outputs in ft")
        << LCmd(CM_MCS_DELAYUNIT(1, 1, 2)) << 1 << 21 << hex("0102");
    QTest::newRow("store block 9 of U00")
        << LCmd(CM_MCS_XOVERSTORE_STATE(1, 10, 9, blk)) << 1 << 7 << (hex("0A09") + blkBytes);
    QTest::newRow("store block from pointer")
        << LCmd(CM_MCS_XOVERSTORE_STATE(1, 69, 0, 40, blk.data())) << 1 << 7
        << (hex("4500") + blkBytes);
    QTest::newRow("download block 3 of U59")
        << LCmd(CM_MCS_DOWNLOAD(2, 69, 3, blk)) << 2 << 33 << (hex("4503") + blkBytes);
    QTest::newRow("download block from pointer")
        << LCmd(CM_MCS_DOWNLOAD(1, 10, 0, 40, blk.data())) << 1 << 33
        << (hex("0A00") + blkBytes);
    QTest::newRow("bypass on") << LCmd(CM_MCS_CMD(1, McsCode::Bypass, {255})) << 1 << 10
                               << hex("FF");
    QTest::newRow("bypass off") << LCmd(CM_MCS_CMD(1, McsCode::Bypass, {0})) << 1 << 10
                                << hex("00");
    QTest::newRow("current preset request")
        << LCmd(CM_MCS_CMD(1, McsCode::CurrentPreset)) << 1 << 3 << QByteArray();
    QTest::newRow("recall request")
        << LCmd(CM_MCS_CMD(1, McsCode::RecallBlock, {12, 0})) << 1 << 4 << hex("0C00");
    QTest::newRow("connect") << LCmd(CM_MCS_CMD(1, McsCode::Connect)) << 1 << 5 << QByteArray();
    QTest::newRow("poll") << LCmd(CM_MCS_CMD(1, McsCode::Poll)) << 1 << 6 << QByteArray();
    QTest::newRow("read state block 4")
        << LCmd(CM_MCS_CMD(1, McsCode::ReadState, {4})) << 1 << 14 << hex("04");
    QTest::newRow("connect next") << LCmd(CM_MCS_CMD(1, McsCode::ConnectNext)) << 1 << 18
                                  << QByteArray();
    QTest::newRow("preset list page 1")
        << LCmd(CM_MCS_CMD(1, McsCode::PresetList, {1})) << 1 << 19 << hex("01");
    QTest::newRow("meters") << LCmd(CM_MCS_CMD(1, McsCode::Meters)) << 1 << 23 << QByteArray();
    // This row expects kReleaseAllAddress to be 255.
    QTest::newRow("release all")
        << LCmd(CM_MCS_CMD(kReleaseAllAddress, McsCode::ReleaseAll)) << 255 << 25
        << QByteArray();
    QTest::newRow("upload request")
        << LCmd(CM_MCS_CMD(1, McsCode::UploadBlock, {70, 9})) << 1 << 32 << hex("4609");
}

// Checks the command's fields, then the frame built from them: its size is the payload plus nine
// fixed bytes, and offsets 3, 4 and 5 hold the device id, the length and the code.
void TestLcmd::catalogue() {
    QFETCH(LCmd, cmd);
    QFETCH(int, deviceId);
    QFETCH(int, code);
    QFETCH(QByteArray, payload);

    QCOMPARE(int(cmd.deviceId), deviceId);
    QCOMPARE(int(cmd.code), code);
    QCOMPARE(toBytes(cmd.payload), payload);

    // And the frame carries exactly these values at their offsets.
    const std::vector<uint8_t> frame = cmd.ToFrame();
    QCOMPARE(frame.size(), std::size_t(payload.size() + 9));
    QCOMPARE(int(frame[3]), deviceId);
    QCOMPARE(int(frame[4]), payload.size() + 1);
    QCOMPARE(int(frame[5]), code);
    // The payload lies between the six header bytes and the three trailing bytes, 10 03 and the
    // check.
    QCOMPARE(toBytes({frame.begin() + 6, frame.end() - 3}), payload);
}

// Expands to a main that runs every private slot of TestLcmd without creating a GUI application.
QTEST_GUILESS_MAIN(TestLcmd)
#include "test_lcmd.moc"
