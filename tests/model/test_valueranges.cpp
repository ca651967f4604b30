// Values from files and from the unit against the unit's ranges: the range table, the check of
// a single-preset file and of an all-presets file, the clamping of the unit's replies and the
// check of the commands a load sends.
#include "FakeClock.h"
#include "LXoverTransferModel.h"
#include "ModelFill.h"
#include "PresetChecks.h"
#include "PresetTransfers.h"
#include "RecordingLink.h"
#include "UnitIntake.h"
#include "ValueRanges.h"

#include <QtTest>

#include <tuple>

namespace {

using Bytes = std::vector<uint8_t>;

// A good file image, as read from a file this program wrote (500-byte buffer, zeros past 476).
Bytes goodImage() {
    Bytes img = fill::model().BuildSingleImage();
    img.resize(500, 0);
    return img;
}

// The image is taken by value and returned, so the caller's buffer stays as it was and calls can
// be chained.
Bytes withBytes(Bytes img, int offset, const QByteArray& value) {
    for (int i = 0; i < value.size(); ++i)
        img[std::size_t(offset + i)] = uint8_t(value[i]);
    return img;
}

// Each int is narrowed through uint8_t, so a row can write 255 and get the byte 0xFF.
QByteArray bytes(std::initializer_list<int> v) {
    QByteArray out;
    for (int b : v)
        out.append(char(uint8_t(b)));
    return out;
}

// Fields become their Describe texts, such as "Input A gain step 105", so whole lists can be
// compared as strings.
QStringList described(const std::vector<FieldValue>& fields) {
    QStringList out;
    for (const FieldValue& f : fields)
        out << ValueRanges::Describe(f);
    return out;
}

// The payload of the first command sent whose code is code and whose payload starts with
// prefix; a null array when there is none.
QByteArray sentPayload(const std::vector<RecordingLink::Event>& sends, int code,
                       const QByteArray& prefix) {
    for (const RecordingLink::Event& e : sends) {
        // The payload is copied into a QByteArray so the prefix can be tested with startsWith.
        const QByteArray p(reinterpret_cast<const char*>(e.payload.data()), int(e.payload.size()));
        if (e.code == code && p.startsWith(prefix)) return p;
    }
    return QByteArray();
}

// A good stored preset in an all-presets slot: byte 0 the preset number, then its state image.
LXover::PresetSlot storedSlot(int presetNumber) {
    LXover::PresetSlot slot;
    // The slot is filled with the character '0', not zero bytes, and the preset number and image
    // are then written over it from byte 0.
    slot.fill('0');
    slot[0] = uint8_t(presetNumber);
    const auto img = fill::model().BuildStateImage();
    std::copy(img.begin(), img.end(), slot.begin() + 1);
    return slot;
}

// Every slot holds '0' characters, so no slot carries 255 at image byte 358. Neither the check nor
// a download takes such a slot.
PresetFiles::Slots emptySlots() {
    PresetFiles::Slots s;
    for (auto& slot : s)
        slot.fill('0');
    return s;
}

// A state block reply: preset number, block number, the block's 40 bytes.
Bytes blockReply(int preset, int block, const std::array<uint8_t, 400>& img) {
    // Block k carries image bytes 40k to 40k + 39. For example, block 3 carries bytes 120 to 159,
    // so ten blocks cover all 400.
    Bytes p{uint8_t(preset), uint8_t(block)};
    p.insert(p.end(), img.begin() + 40 * block, img.begin() + 40 * block + 40);
    return p;
}

// The ten blocks are fed in order. `live` is passed through unchanged; false is the recall
// reading, which skips the live-only values.
QStringList feedState(LXover& m, const std::array<uint8_t, 400>& img, int preset, bool live) {
    QStringList lines;
    for (int k = 0; k < 10; ++k)
        lines << UnitIntake::TakeStateBlock(m, blockReply(preset, k, img), live);
    return lines;
}

// The parameters a preset file carries and the preset images, as one comparable value.
auto signalChain(const LXover& m) {
    // Tuple == compares every member, so one comparison shows that a refused load left the whole
    // chain and the stored presets untouched.
    return std::make_tuple(m.gain, m.polarity, m.mixSource, m.inPeq, m.outPeq, m.limiter, m.inDelay,
                           m.outDelay, m.xover, m.presetImages, m.storedCount);
}

// The transfers of a unit over a recording link, with the filled model as the current state.
struct Flow {
    FakeClock clock;
    RecordingLink link;
    LXover model = fill::model();
    // Members are initialised in declaration order, which is needed here: the model must exist
    // before the adapter that refers to it, and the adapter and link before the engine.
    LXoverTransferModel adapter{model};
    PresetTransfers engine{link, adapter};
    QStringList log;
    QList<PresetTransfers::Outcome> outcomes;
    QStringList messages;
    int opened = 0;

    Flow() {
        engine.setManualTicks(true);
        // The adapter's log lines are kept so tests can compare the "out of range" messages a
        // recall writes.
        adapter.log = [this](const QString& line) { log << line; };
        QObject::connect(
            &engine, &PresetTransfers::finished, &engine,
            [this](PresetTransfers::Kind, PresetTransfers::Outcome o, const QString& message) {
                outcomes << o;
                messages << message;
            });
        // The opened count lets verifyRefused show that a refusal came before any transfer was
        // opened.
        QObject::connect(&engine, &PresetTransfers::opened, &engine, [this] { ++opened; });
    }

    // Nothing was shown, sent or switched, and the model is as it was.
    template <typename Chain> void verifyRefused(const QString& message, const Chain& before) {
        // Exactly one Refused outcome is allowed. An empty event list means nothing at all reached
        // the link, not only that no sends were made.
        QCOMPARE(outcomes, QList<PresetTransfers::Outcome>{PresetTransfers::Outcome::Refused});
        QCOMPARE(messages, QStringList{message});
        QCOMPARE(opened, 0);
        QVERIFY(link.events.empty());
        QVERIFY(signalChain(model) == before);
        QCOMPARE(engine.running(), PresetTransfers::Kind::None);
    }
};

} // namespace

class TestValueRanges : public QObject {
    Q_OBJECT
  private slots:
    void rangeTable_data();
    void rangeTable();
    void fileValueJustOutsideIsRefused_data();
    void fileValueJustOutsideIsRefused();
    void fileValueAtRangeEndIsSentAsItStands_data();
    void fileValueAtRangeEndIsSentAsItStands();
    void reproducerFileIsRefused();
    void filesThisProgramWritesPass_data();
    void filesThisProgramWritesPass();
    void flagsAndSourcesReadAsTheLoadReadsThem();
    void allPresetsWithOneDamagedMarkedPreset();
    void allPresetsUnmarkedSlotsAreNotChecked();
    void allPresetsNamesEveryDamagedPreset();
    void downloadWithOneDamagedMarkedPresetSendsNothing();
    void downloadSendsOnlyTheMarkedSlots();
    void recalledPresetIsClampedAndLogged();
    void liveStateIsClampedAndLogged();
    void recalledPresetIsClampedWithoutLiveValues();
    void presetNumberOutsideRangeIsKept_data();
    void presetNumberOutsideRangeIsKept();
    void stateBlockWithPresetNumberOutsideRange();
    void modelValuesOfEveryKind_data();
    void modelValuesOfEveryKind();
    void commandChecks_data();
    void commandChecks();
};

// Each kind has an inclusive range starting at 0. For example, the delay goes up to 65280 = 255 *
// 256, so the largest delay a file can hold is the bytes 255, 0.
void TestValueRanges::rangeTable_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("channel gain") << int(FieldKind::ChannelGain) << 0 << 104;
    QTest::newRow("equaliser gain") << int(FieldKind::EqGain) << 0 << 48;
    QTest::newRow("frequency step") << int(FieldKind::FreqStep) << 0 << 300;
    QTest::newRow("Q index") << int(FieldKind::QIndex) << 0 << 100;
    QTest::newRow("band type") << int(FieldKind::BandType) << 0 << 2;
    QTest::newRow("bypass, mute, polarity") << int(FieldKind::Switch) << 0 << 1;
    QTest::newRow("source") << int(FieldKind::Source) << 0 << 3;
    QTest::newRow("delay") << int(FieldKind::Delay) << 0 << 65280;
    QTest::newRow("delay unit") << int(FieldKind::DelayUnit) << 0 << 2;
    QTest::newRow("slope") << int(FieldKind::Slope) << 0 << 20;
    QTest::newRow("threshold") << int(FieldKind::Threshold) << 0 << 180;
    QTest::newRow("ratio") << int(FieldKind::Ratio) << 0 << 99;
    QTest::newRow("attack") << int(FieldKind::Attack) << 0 << 199;
    QTest::newRow("release") << int(FieldKind::Release) << 0 << 999;
    QTest::newRow("preset number") << int(FieldKind::PresetNumber) << 0 << 69;
}

void TestValueRanges::rangeTable() {
    QFETCH(int, kind);
    QFETCH(int, low);
    QFETCH(int, high);
    const auto k = FieldKind(kind);
    // The entry returned must be the one for k itself, not a neighbouring row of the table.
    QCOMPARE(int(ValueRanges::Range(k).kind), kind);
    QVERIFY(ValueRanges::Holds(k, low));
    QVERIFY(ValueRanges::Holds(k, high));
    QVERIFY(!ValueRanges::Holds(k, low - 1));
    QVERIFY(!ValueRanges::Holds(k, high + 1));
    // Clamp returns long. Far above the range it gives the top, below the range it gives the
    // bottom, and a value in range comes back unchanged.
    QCOMPARE(ValueRanges::Clamp(k, high + 1000), long(high));
    QCOMPARE(ValueRanges::Clamp(k, low - 5), long(low));
    QCOMPARE(ValueRanges::Clamp(k, high), long(high));
}

// File-image offsets: input bands from 24 (A1, B1, A2 ... 6 bytes each), input gains 120 and
// 123, delays 121 and 124; output o from 126 + 45 o: bands, then gain 30, delay 31, high-pass
// slope 33 and step 34, low-pass slope 36 and step 37, ratio 39, attack 40, release 41,
// threshold 43.
void TestValueRanges::fileValueJustOutsideIsRefused_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("named");
    // The row name is also the expected Describe text of the one refused field.
    auto row = [](const char* named, int offset, QByteArray value) {
        QTest::newRow(named) << offset << value << QString::fromLatin1(named);
    };
    // Two-byte values are high byte first: {1, 45} is 301, {255, 1} is 65281 and {3, 233} is 1001.
    // Each value is one past the top of its range.
    row("Input A gain step 105", 120, bytes({105}));
    row("Input A band 1 gain step 49", 24, bytes({49}));
    row("Input A band 1 frequency step 301", 25, bytes({1, 45}));
    // Output 2 starts at 126 + 45 = 171. Band 3 is two six-byte bands further on, and its Q is at
    // +3.
    row("Output 2 band 3 Q index 101", 171 + 12 + 3, bytes({101}));
    // The input bands alternate between A and B, so Input B band 8 is the 16th band (index 15),
    // and its type byte is at +4.
    row("Input B band 8 type 3", 24 + 6 * 15 + 4, bytes({3}));
    row("Input B delay 65281", 124, bytes({255, 1}));
    row("Output 1 high-pass slope 21", 126 + 33, bytes({21}));
    row("Output 3 low-pass slope 21", 216 + 36, bytes({21}));
    row("Output 4 low-pass frequency step 301", 261 + 37, bytes({1, 45}));
    row("Output 1 limiter ratio 100", 126 + 39, bytes({100}));
    row("Output 5 limiter attack 200", 306 + 40, bytes({200}));
    row("Output 1 limiter release 1001", 126 + 41, bytes({3, 233}));
    row("Output 6 limiter threshold 181", 351 + 43, bytes({181}));
    row("Output 6 delay 65281", 351 + 31, bytes({255, 1}));
    row("Output 6 gain step 105", 351 + 30, bytes({105}));
}

void TestValueRanges::fileValueJustOutsideIsRefused() {
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QFETCH(QString, named);
    const Bytes img = withBytes(goodImage(), offset, value);
    // A single bad field must produce exactly one description, and the message is built from that
    // description.
    const PresetChecks::SingleCheck c = PresetChecks::CheckSingleImage(img);
    QVERIFY(!c.ok);
    QCOMPARE(described(c.fields), QStringList{named});
    const QString message =
        QStringLiteral("The file holds values the unit cannot take: %1; nothing was sent.")
            .arg(named);
    QCOMPARE(c.message, message);

    Flow flow;
    const auto before = signalChain(flow.model);
    // The engine runs the same check before it does anything, and refuses with the same message.
    flow.engine.SendSingleFile(img);
    flow.verifyRefused(message, before);
}

// Each field is tried at both ends of its range. `prefix` picks out the command that carries it,
// and `sent` is what must appear at `at` in that command.
void TestValueRanges::fileValueAtRangeEndIsSentAsItStands_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("prefix"); // the command's address bytes
    QTest::addColumn<int>("at");            // where the value sits in its payload
    QTest::addColumn<QByteArray>("sent");
    auto ends = [](const char* what, int offset, QByteArray low, QByteArray high, int code,
                   QByteArray prefix, int at) {
        QTest::addRow("%s low", what) << offset << low << code << prefix << at << low;
        QTest::addRow("%s high", what) << offset << high << code << prefix << at << high;
    };
    ends("Input A gain", 120, bytes({0}), bytes({104}), 0x0B, bytes({0}), 1);
    ends("Input A band 1 gain", 24, bytes({0}), bytes({48}), 0x08, bytes({0, 0}), 2);
    // The top step 300 is {1, 44}. The command is 0x08 for channel 0, band 0, and the frequency
    // sits at payload bytes 3 and 4.
    ends("Input A band 1 frequency", 25, bytes({0, 0}), bytes({1, 44}), 0x08, bytes({0, 0}), 3);
    // The file offset is 171 + 12 + 3, and in the command this field is channel 3, band 2.
    ends("Output 2 band 3 Q", 186, bytes({0}), bytes({100}), 0x08, bytes({3, 2}), 5);
    ends("Input B band 8 type", 118, bytes({0}), bytes({2}), 0x08, bytes({1, 7}), 6);
    // {255, 0} is 65280, the largest delay.
    ends("Input B delay", 124, bytes({0, 0}), bytes({255, 0}), 0x0C, bytes({1}), 1);
    ends("Output 1 high-pass slope", 159, bytes({0}), bytes({20}), 0x0D, bytes({0}), 3);
    ends("Output 4 low-pass frequency", 298, bytes({0, 0}), bytes({1, 44}), 0x11, bytes({3}), 1);
    ends("Output 1 ratio", 165, bytes({0}), bytes({99}), 0x09, bytes({0}), 1);
    ends("Output 5 attack", 346, bytes({0}), bytes({199}), 0x09, bytes({4}), 2);
    // {3, 231} is 999, the top of the release range.
    ends("Output 1 release", 167, bytes({0, 0}), bytes({3, 231}), 0x09, bytes({0}), 3);
    ends("Output 6 threshold", 394, bytes({0}), bytes({180}), 0x09, bytes({5}), 5);
    ends("Output 6 delay", 382, bytes({0, 0}), bytes({255, 0}), 0x0C, bytes({7}), 1);
    // The file writes a release of 100 ms as 1000; it is read, and sent, as 100.
    QTest::newRow("release 100 written as 1000")
        << 167 << bytes({3, 232}) << 0x09 << bytes({0}) << 3 << bytes({0, 100});
}

void TestValueRanges::fileValueAtRangeEndIsSentAsItStands() {
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QFETCH(int, code);
    QFETCH(QByteArray, prefix);
    QFETCH(int, at);
    QFETCH(QByteArray, sent);
    const Bytes img = withBytes(goodImage(), offset, value);
    const PresetChecks::SingleCheck c = PresetChecks::CheckSingleImage(img);
    // A value at the edge of its range must pass the check and leave no message.
    QVERIFY2(c.ok, qPrintable(c.message));
    QVERIFY(c.message.isEmpty());

    Flow flow;
    flow.engine.SendSingleFile(img);
    QCOMPARE(flow.outcomes, QList<PresetTransfers::Outcome>{PresetTransfers::Outcome::Done});
    // Only the first command that matches code and prefix is examined, and a null array means no
    // such command was sent. The comparison covers just the bytes of the value.
    const QByteArray payload = sentPayload(flow.link.sends(), code, prefix);
    QVERIFY(!payload.isNull());
    QCOMPARE(payload.mid(at, sent.size()), sent);
}

void TestValueRanges::reproducerFileIsRefused() {
    Bytes img = goodImage();
    // These bytes set gain 200, frequency 0xFFFF, Q 250 and type 9. The bypass byte at +5 is left
    // as it was.
    img = withBytes(img, 24, bytes({200, 0xFF, 0xFF, 250, 9})); // Input A band 1
    img = withBytes(img, 120, bytes({255}));                    // Input A gain
    // Output 1: gain, delay, high-pass slope and step, then the limiter.
    img = withBytes(img, 156, bytes({255, 0xFF, 0xFF, 99, 0x12, 0x34}));
    // The bytes start at 126 + 39 = 165: ratio, attack, a release of 0xFFFF and threshold 255.
    img = withBytes(img, 165, bytes({255, 255, 0xFF, 0xFF, 255}));
    const PresetChecks::SingleCheck c = PresetChecks::CheckSingleImage(img);
    QVERIFY(!c.ok);
    const QStringList expected = {"Input A band 1 gain step 200",
                                  "Input A band 1 frequency step 65535",
                                  "Input A band 1 Q index 250",
                                  "Input A band 1 type 9",
                                  "Input A gain step 255",
                                  "Output 1 gain step 255",
                                  "Output 1 delay 65535",
                                  "Output 1 high-pass slope 99",
                                  "Output 1 high-pass frequency step 4660",
                                  "Output 1 limiter ratio 255",
                                  "Output 1 limiter attack 255",
                                  "Output 1 limiter release 65535",
                                  "Output 1 limiter threshold 255"};
    // Every refused field is listed, in image order, but the message below names only the first
    // three and then "...".
    QCOMPARE(described(c.fields), expected);
    const QString message = QStringLiteral("The file holds values the unit cannot take: "
                                           "Input A band 1 gain step 200, Input A band 1 "
                                           "frequency step 65535, Input A band 1 Q index 250, "
                                           "...; nothing was sent.");
    QCOMPARE(c.message, message);

    // Loading it: nothing on the wire, the model as it was.
    Flow flow;
    const auto before = signalChain(flow.model);
    flow.engine.SendSingleFile(img);
    flow.verifyRefused(message, before);
}

void TestValueRanges::filesThisProgramWritesPass_data() {
    // Besides the filled model, each of the ten factory presets is written to a file, read back
    // and checked.
    QTest::addColumn<int>("factory"); // -1: the filled model
    QTest::newRow("every field set") << -1;
    for (int t = 0; t < 10; ++t)
        QTest::addRow("factory preset %d", t) << t;
}

void TestValueRanges::filesThisProgramWritesPass() {
    QFETCH(int, factory);
    LXover m = fill::model();
    if (factory >= 0) m.LoadFactoryPreset(factory);
    // A file is written, parsed and checked, so whatever the writer produces must pass the same
    // check a load applies.
    const QByteArray file = PresetFiles::SingleFileBytes(m);
    const PresetFiles::SingleRead read = PresetFiles::ParseSingleFile(file, file.size());
    QVERIFY(read.ok);
    const PresetChecks::SingleCheck c = PresetChecks::CheckSingleImage(read.image);
    QVERIFY2(c.ok, qPrintable(c.message));

    // The same model stored in every slot of an all-presets file.
    for (int k = 0; k < 60; ++k) {
        const auto img = m.BuildStateImage();
        // The slots get preset numbers 10 to 69, the user numbers, with each slot's image after
        // byte 0.
        m.presetImages[std::size_t(k)][0] = uint8_t(k + 10);
        std::copy(img.begin(), img.end(), m.presetImages[std::size_t(k)].begin() + 1);
    }
    const QByteArray all = PresetFiles::AllPresetsFileBytes(m);
    const PresetFiles::AllRead allRead = PresetFiles::ParseAllPresetsFile(all, all.size());
    QVERIFY(allRead.ok);
    const PresetChecks::AllCheck ac = PresetChecks::CheckAllPresets(allRead.images);
    QVERIFY2(ac.ok, qPrintable(ac.message));
}

void TestValueRanges::flagsAndSourcesReadAsTheLoadReadsThem() {
    // A band bypass byte or a polarity byte of 7 reads as on and a source group of four 255s as
    // Sum2: the load's own reading rules leave nothing out of range.
    Bytes img = goodImage();
    img = withBytes(img, 24 + 5, bytes({7}));   // Input A band 1 bypass
    img = withBytes(img, 126 + 44, bytes({7})); // Output 1 polarity
    img = withBytes(img, 0, bytes({255, 255, 255, 255}));
    QVERIFY(PresetChecks::CheckSingleImage(img).ok);
    LXover m;
    m.DecodeSingleImage(img);
    QCOMPARE(int(m.inPeq[0][0].bypass), 1);
    QCOMPARE(m.GetPolarity(0), 1);
    QCOMPARE(m.GetMixSource(0), 3);
}

void TestValueRanges::allPresetsWithOneDamagedMarkedPreset() {
    PresetFiles::Slots s = emptySlots();
    // The stored images are placed in slots 2 and 7, with preset numbers 12 and 17.
    s[2] = storedSlot(12);
    s[7] = storedSlot(17);
    // State image: Input B band 2 Q index at 68 + 5 + 3; Output 1 threshold at 112 + 38.
    s[7][1 + 68 + 5 + 3] = 101;
    s[7][1 + 112 + 38] = 200;
    const PresetChecks::AllCheck c = PresetChecks::CheckAllPresets(s);
    QVERIFY(!c.ok);
    QCOMPARE(int(c.damaged.size()), 1);
    QCOMPARE(c.damaged[0].slot, 7);
    QCOMPARE(described(c.damaged[0].fields),
             (QStringList{"Input B band 2 Q index 101", "Output 1 limiter threshold 200"}));
    // The message names the damaged preset by its slot as U07, not by the 17 stored in its byte 0.
    QCOMPARE(c.message, QStringLiteral("The file holds presets with values the unit cannot take: "
                                       "U07 (Input B band 2 Q index 101, Output 1 limiter "
                                       "threshold 200); nothing was sent."));
}

void TestValueRanges::allPresetsUnmarkedSlotsAreNotChecked() {
    PresetFiles::Slots s = emptySlots();
    s[0] = storedSlot(10);
    // Slot 5 holds bytes that would be far out of range, but byte 358 of its image is not 255:
    // a download does not send it.
    s[5].fill(0xFF);
    s[5][1 + 358] = 0;
    const PresetChecks::AllCheck c = PresetChecks::CheckAllPresets(s);
    QVERIFY2(c.ok, qPrintable(c.message));
    // Marked, the same slot is refused.
    s[5][1 + 358] = 255;
    QVERIFY(!PresetChecks::CheckAllPresets(s).ok);
}

void TestValueRanges::allPresetsNamesEveryDamagedPreset() {
    PresetFiles::Slots s = emptySlots();
    for (int k : {0, 33, 59}) {
        s[std::size_t(k)] = storedSlot(k + 10);
        // In the state image the Input A gain step is at 64, while in the file image it is at 120.
        // Each slot gets a different bad value: 105, 138 and 164.
        s[std::size_t(k)][1 + 64] = uint8_t(105 + k); // Input A gain step
    }
    const PresetChecks::AllCheck c = PresetChecks::CheckAllPresets(s);
    QVERIFY(!c.ok);
    // All three damaged presets are named in slot order, each with its own fields.
    QCOMPARE(c.message, QStringLiteral("The file holds presets with values the unit cannot take: "
                                       "U00 (Input A gain step 105), U33 (Input A gain step 138), "
                                       "U59 (Input A gain step 164); nothing was sent."));
}

void TestValueRanges::downloadWithOneDamagedMarkedPresetSendsNothing() {
    Flow flow;
    flow.model.presetImages[3] = storedSlot(13);
    flow.model.presetImages[40] = storedSlot(50);
    // Output o starts at 112 + 41 * o in the state image, and the ratio is at +34. Here that is
    // output 6 (o = 5).
    flow.model.presetImages[40][1 + 112 + 41 * 5 + 34] = 100; // Output 6 limiter ratio
    const auto before = signalChain(flow.model);
    // A download checks the marked stored presets first. One damaged preset refuses the whole
    // download.
    flow.engine.Download();
    flow.verifyRefused(QStringLiteral("The file holds presets with values the unit cannot take: "
                                      "U40 (Output 6 limiter ratio 100); nothing was sent."),
                       before);
}

void TestValueRanges::downloadSendsOnlyTheMarkedSlots() {
    Flow flow;
    flow.model.presetImages[3] = storedSlot(13);
    flow.model.presetImages[8].fill(0xEE); // out of range everywhere, but not marked
    flow.model.presetImages[8][1 + 358] = 0;
    flow.engine.Download();
    QCOMPARE(flow.outcomes, QList<PresetTransfers::Outcome>{PresetTransfers::Outcome::Done});
    const auto sends = flow.link.sends();
    // Exactly ten 0x21 commands are sent, all for preset 13, one per 40-byte block. Slot 8 and the
    // filled model's other slots are sent nothing.
    QCOMPARE(int(sends.size()), 10);
    for (const RecordingLink::Event& e : sends) {
        QCOMPARE(int(e.code), 0x21);
        QCOMPARE(int(e.payload[0]), 13);
    }
}

void TestValueRanges::recalledPresetIsClampedAndLogged() {
    Flow flow;
    auto img = fill::model().BuildStateImage();
    // Input B bands start at 68, five bytes apart, so band 8's gain step is at 68 + 35. The value
    // 60 is above the top step, 48.
    img[68 + 5 * 7] = 60; // Input B band 8 gain step
    // The recall has to be requested before the blocks arrive. The ten replies then finish it.
    QVERIFY(flow.engine.RequestRecall(20, true));
    for (int k = 0; k < 10; ++k)
        flow.engine.OnRecallBlock(blockReply(20, k, img));
    QCOMPARE(flow.outcomes, QList<PresetTransfers::Outcome>{PresetTransfers::Outcome::Done});
    QCOMPARE(flow.model.inPeq[1][7].gainIndex, 48);
    QCOMPARE(flow.log, QStringList{"value from the unit out of range: Input B band 8 gain step "
                                   "60, taken as 48"});
}

void TestValueRanges::liveStateIsClampedAndLogged() {
    auto img = fill::model().BuildStateImage();
    // These three values arrive out of range: Q 255 is clamped to 100, frequency 0xFFFF to 300 and
    // delay unit 200 to 2.
    img[24 + 3] = 255;   // Input A band 1 Q index
    img[373] = 200;      // input delay unit
    img[153 + 1] = 0xFF; // Output 2 band 1 frequency step
    img[153 + 2] = 0xFF;
    LXover m;
    const QStringList lines = feedState(m, img, 25, true);
    QCOMPARE(m.inPeq[0][0].qIndex, 100);
    QCOMPARE(m.GetDelayUnit(0), 2);
    QCOMPARE(m.outPeq[1][0].freqIndex, 300);
    // Each clamp gives one line, in the order its bytes sit in the image (27, 153 and 373).
    QCOMPARE(
        lines,
        (QStringList{"value from the unit out of range: Input A band 1 Q index 255, taken as 100",
                     "value from the unit out of range: Output 2 band 1 frequency step 65535, "
                     "taken as 300",
                     "value from the unit out of range: Input delay unit 200, taken as 2"}));
    // Everything else came in as the unit sent it.
    QCOMPARE(m.presetNumber, 25);
    QCOMPARE(m.inPeq[0][1], fill::inBand(0, 1));
    QCOMPARE(m.GetLimiter(3), fill::limiter(3));
}

void TestValueRanges::recalledPresetIsClampedWithoutLiveValues() {
    auto img = fill::model().BuildStateImage();
    // Output 3 starts at 112 + 82. Its high-pass slope is at +28, and the release's high byte is
    // at +36.
    img[112 + 41 * 2 + 28] = 40; // Output 3 high-pass slope
    img[112 + 41 * 2 + 36] = 9;  // Output 3 release high byte: 9 * 256 + low
    img[374] = 7;                // output delay unit: not taken by a recall
    LXover m;
    m.SetDelayUnit(1, 1);
    // Fed as a recall (live false), so the model's output delay unit stays at 1.
    const QStringList lines = feedState(m, img, 30, false);
    QCOMPARE(int(m.xover[2].hpSlope), 20);
    QCOMPARE(m.limiter[2].release, 999);
    QCOMPARE(m.GetDelayUnit(1), 1);
    // The expected release is rebuilt from the filled limiter's low byte, so it matches whatever
    // value the fill uses. Any value from 9 * 256 = 2304 upward is above 999.
    const int release = 9 * 256 + (fill::limiter(2).release & 0xFF);
    QCOMPARE(
        lines,
        (QStringList{"value from the unit out of range: Output 3 high-pass slope 40, taken as 20",
                     QStringLiteral("value from the unit out of range: Output 3 limiter "
                                    "release %1, taken as 999")
                         .arg(release)}));
}

void TestValueRanges::presetNumberOutsideRangeIsKept_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("kept");
    QTest::newRow("0 taken") << 0 << 0;
    QTest::newRow("69 taken") << 69 << 69;
    // Numbers outside 0 to 69 leave the current preset 12 in place and log one line.
    QTest::newRow("70 refused") << 70 << 12;
    QTest::newRow("255 refused") << 255 << 12;
    QTest::newRow("-1 refused") << -1 << 12;
}

void TestValueRanges::presetNumberOutsideRangeIsKept() {
    QFETCH(int, number);
    QFETCH(int, kept);
    LXover m;
    m.presetNumber = 12;
    const QStringList lines = UnitIntake::TakePresetNumber(m, number);
    QCOMPARE(m.presetNumber, kept);
    if (kept == number)
        QVERIFY(lines.isEmpty());
    else
        QCOMPARE(lines, QStringList{QStringLiteral("preset number from the unit out of range: %1, "
                                                   "current preset kept")
                                        .arg(number)});
}

void TestValueRanges::stateBlockWithPresetNumberOutsideRange() {
    LXover m;
    m.presetNumber = 14;
    // The number 200 comes with each of the ten blocks.
    const QStringList lines = feedState(m, fill::model().BuildStateImage(), 200, true);
    QCOMPARE(m.presetNumber, 14);
    // Only one line is logged, not one per block.
    QCOMPARE(lines,
             QStringList{"preset number from the unit out of range: 200, current preset kept"});
    QCOMPARE(m.inPeq[1][4], fill::inBand(1, 4)); // the state itself is taken
}

void TestValueRanges::modelValuesOfEveryKind_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("clamped");
    // Each row sets one value of a good model out of range (see setOutOfRange).
    QTest::newRow("mute") << 0 << "Output 4 mute 2" << 1;
    QTest::newRow("polarity") << 1 << "Output 2 polarity 9" << 1;
    QTest::newRow("band bypass") << 2 << "Output 1 band 5 bypass 3" << 1;
    QTest::newRow("source") << 3 << "Output 6 source 4" << 3;
    QTest::newRow("whole-unit bypass") << 4 << "Whole-unit bypass 2" << 1;
    QTest::newRow("output delay unit") << 5 << "Output delay unit 3" << 2;
    QTest::newRow("negative gain") << 6 << "Input B gain step -1" << 0;
    QTest::newRow("negative delay") << 7 << "Output 3 delay -5" << 0;
}

namespace {
// The field row `which` of modelValuesOfEveryKind changes, as an integer reference pair.
struct FieldRef {
    // Exactly one of the two pointers is set: wide for int32_t fields and narrow for byte fields.
    // get reads whichever is set.
    int32_t* wide = nullptr;
    uint8_t* narrow = nullptr;
    int get() const { return wide ? *wide : *narrow; }
};
// The out-of-range value is written and the test is given a pointer to it, so the field can be
// read again after clamping.
FieldRef setOutOfRange(LXover& m, int which) {
    switch (which) {
    case 0:
        m.mute[3] = 2;
        return {nullptr, &m.mute[3]};
    case 1:
        m.polarity[1] = 9;
        return {nullptr, &m.polarity[1]};
    case 2:
        m.outPeq[0][4].bypass = 3;
        return {nullptr, &m.outPeq[0][4].bypass};
    case 3:
        m.mixSource[5] = 4;
        return {nullptr, &m.mixSource[5]};
    case 4:
        m.bypassAll = 2;
        return {nullptr, &m.bypassAll};
    case 5:
        m.delayUnit[1] = 3;
        return {nullptr, &m.delayUnit[1]};
    case 6:
        m.gain[1] = -1;
        return {&m.gain[1], nullptr};
    default:
        m.outDelay[2] = -5;
        return {&m.outDelay[2], nullptr};
    }
}
} // namespace

void TestValueRanges::modelValuesOfEveryKind() {
    QFETCH(int, which);
    QFETCH(QString, named);
    QFETCH(int, clamped);
    LXover m = fill::model();
    // The filled model starts with nothing out of range. Otherwise the single-name comparisons
    // below would fail on unrelated fields.
    QVERIFY(ValueRanges::OutOfRange(m, ValueRanges::Scope::Live).empty());
    const FieldRef field = setOutOfRange(m, which);
    QCOMPARE(described(ValueRanges::OutOfRange(m, ValueRanges::Scope::Live)), QStringList{named});
    // ClampInto reports the same field it fixes. A second OutOfRange pass then finds nothing left.
    QCOMPARE(described(ValueRanges::ClampInto(m, ValueRanges::Scope::Live)), QStringList{named});
    QCOMPARE(field.get(), clamped);
    QVERIFY(ValueRanges::OutOfRange(m, ValueRanges::Scope::Live).empty());
}

// Command 0x08 carries channel, band, gain, frequency (high, low), Q, type and one more byte. For
// 0x0B and 0x0C the first byte counts every channel, so 2 is Output 1. For 0x09, 0x0D, 0x10 and
// 0x14 it counts outputs from 0.
void TestValueRanges::commandChecks_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("good band") << 0x08 << bytes({1, 7, 48, 1, 44, 100, 2, 1}) << QStringList{};
    QTest::newRow("band of reproducer")
        << 0x08 << bytes({0, 0, 200, 255, 255, 250, 9, 0})
        << QStringList{"Input A band 1 gain step 200", "Input A band 1 frequency step 65535",
                       "Input A band 1 Q index 250", "Input A band 1 type 9"};
    QTest::newRow("output band 6")
        << 0x08 << bytes({2, 5, 24, 0, 170, 35, 0, 0}) << QStringList{"Output 1 band 6"};
    QTest::newRow("volume") << 0x0B << bytes({2, 255}) << QStringList{"Output 1 gain step 255"};
    QTest::newRow("channel 8") << 0x0B << bytes({8, 80}) << QStringList{"command 0x0b channel 8"};
    QTest::newRow("limiter") << 0x09 << bytes({0, 255, 255, 255, 255, 255})
                             << QStringList{"Output 1 limiter ratio 255",
                                            "Output 1 limiter attack 255",
                                            "Output 1 limiter release 65535",
                                            "Output 1 limiter threshold 255"};
    QTest::newRow("good limiter") << 0x09 << bytes({5, 99, 199, 3, 231, 180}) << QStringList{};
    QTest::newRow("delay") << 0x0C << bytes({7, 255, 1}) << QStringList{"Output 6 delay 65281"};
    QTest::newRow("high-pass") << 0x0D << bytes({0, 0x12, 0x34, 99})
                               << QStringList{"Output 1 high-pass frequency step 4660",
                                              "Output 1 high-pass slope 99"};
    QTest::newRow("low-pass at the top") << 0x11 << bytes({5, 1, 44, 20}) << QStringList{};
    QTest::newRow("polarity 1") << 0x10 << bytes({2, 1}) << QStringList{"Output 3 polarity 1"};
    QTest::newRow("mute 255") << 0x0F << bytes({2, 255}) << QStringList{};
    QTest::newRow("source 4") << 0x14 << bytes({0, 4}) << QStringList{"Output 1 source 4"};
    QTest::newRow("delay unit") << 0x15 << bytes({1, 3}) << QStringList{"Output delay unit 3"};
    // A payload too short for its command is named by its length instead of by its fields.
    QTest::newRow("short volume") << 0x0B << bytes({2})
                                  << QStringList{"command 0x0b payload of 1 bytes"};
    // Code 0x21, a download block, is not checked at all, so a 255 passes.
    QTest::newRow("download not checked") << 0x21 << bytes({10, 0, 255}) << QStringList{};
}

void TestValueRanges::commandChecks() {
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, problems);
    LCmd cmd(1, uint8_t(code));
    // The payload bytes are copied from the QByteArray into the command.
    cmd.payload.assign(payload.begin(), payload.end());
    QCOMPARE(ValueRanges::CommandOutOfRange(cmd), problems);
}

QTEST_GUILESS_MAIN(TestValueRanges)
#include "test_valueranges.moc"
