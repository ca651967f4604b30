/*
 * Tests how LXover turns its parameters into byte images and back. The 400-byte state image
 * travels as ten 40-byte blocks, each reply framed as preset number, block index and data. Blocks
 * 0..8 are only collected and block 9 triggers decoding; a live reply also yields mute, whole-unit
 * bypass and delay units. The 476-byte single image is the file form, decoded directly or applied
 * as an ordered list of device commands. Uploaded blocks fill 500-byte slots for presets 10..89,
 * and StorePreset marks user presets 10..69 and sends their ten blocks. Layout tests check single
 * offsets against values derived from the shared fill.
 */
#include "Lxover.h"
#include "ModelFill.h"

#include <QtTest>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a reply payload: preset and block as single bytes, then the data. A well-formed reply is
// 42 bytes.
Bytes blockReply(int preset, int block, const Bytes& data) {
    Bytes p{uint8_t(preset), uint8_t(block)};
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

// Feeds a 400-byte state image as ten block replies.
void feedState(LXover& m, const std::array<uint8_t, 400>& img, int preset, bool live) {
    // Checks the intake result on each block: Taken for blocks 0..8, Completed only on block 9.
    for (int k = 0; k < 10; ++k) {
        const Bytes data(img.begin() + 40 * k, img.begin() + 40 * k + 40);
        QCOMPARE(m.TakeStateBlock(blockReply(preset, k, data), live),
                 k < 9 ? BlockIntake::Taken : BlockIntake::Completed);
    }
}

// The parameters both images carry, compared field by field against the fill.
void compareSignalChain(const LXover& m) {
    for (int ch = 0; ch < 8; ++ch)
        QCOMPARE(m.GetGain(ch), fill::gains[ch]);
    // GetPeq's first argument picks inputs (0) or outputs (1); inputs have 8 bands and outputs 5.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(m.GetDelay(0, i), fill::inDelay[i]);
        for (int b = 0; b < 8; ++b)
            QCOMPARE(m.GetPeq(0, i, b), fill::inBand(i, b));
    }
    for (int o = 0; o < 6; ++o) {
        QCOMPARE(m.GetMixSource(o), fill::mix[o]);
        QCOMPARE(m.GetPolarity(o), fill::polarity[o]);
        QCOMPARE(m.GetDelay(1, o), fill::outDelay[o]);
        QCOMPARE(m.GetLimiter(o), fill::limiter(o));
        QCOMPARE(m.GetXover(o), fill::xover(o));
        for (int b = 0; b < 5; ++b)
            QCOMPARE(m.GetPeq(1, o, b), fill::outBand(o, b));
    }
}

bool sameModel(const LXover& a, const LXover& b) {
    // Covers the listed fields, including the preset slots and the receive buffer, so a dropped
    // reply must leave even rxImage unchanged.
    return a.presetNumber == b.presetNumber && a.storedCount == b.storedCount &&
           a.delayUnit == b.delayUnit && a.gain == b.gain && a.bypassAll == b.bypassAll &&
           a.mute == b.mute && a.polarity == b.polarity && a.presetFlags == b.presetFlags &&
           a.presetName == b.presetName && a.channelName == b.channelName &&
           a.mixSource == b.mixSource && a.inPeq == b.inPeq && a.outPeq == b.outPeq &&
           a.limiter == b.limiter && a.inDelay == b.inDelay && a.outDelay == b.outDelay &&
           a.xover == b.xover && a.presetImages == b.presetImages && a.rxImage == b.rxImage;
}

// Splits a 16-bit value into the high and low bytes the images store; 1000, for example, becomes 3
// and 232.
uint8_t hi(int v) {
    return uint8_t(v >> 8);
}
uint8_t lo(int v) {
    return uint8_t(v & 0xFF);
}

// Adds one data row per band byte: gain, frequency high, frequency low, Q and type, plus bypass in
// the file image only. The state image stores band bypasses as a bit mask instead.
void addBandRows(const char* what, int offset, const PeqBand& b, bool withBypass) {
    const uint8_t v[6] = {uint8_t(b.gainIndex), hi(b.freqIndex), lo(b.freqIndex),
                          uint8_t(b.qIndex),    b.type,          b.bypass};
    for (int j = 0; j < (withBypass ? 6 : 5); ++j)
        QTest::addRow("%s byte %d", what, j) << offset + j << int(v[j]);
}

// Rows for the bytes after an output's bands, which both images lay out alike from `at` on:
// gain, delay, high-pass, low-pass, limiter and polarity.
void addOutputTailRows(int o, int at) {
    const XoverParams x = fill::xover(o);
    const LimiterParams l = fill::limiter(o);
    // Offsets from `at` are: +0 gain, +1..+2 delay, +3..+5 high-pass, +6..+8 low-pass, +9..+13
    // limiter and +14 polarity. Output gains follow the two input gains in the gain table, hence o
    // + 2.
    const int rows[] = {fill::gains[o + 2],   hi(fill::outDelay[o]), lo(fill::outDelay[o]),
                        x.hpSlope,            hi(x.hpFreqIndex),     lo(x.hpFreqIndex),
                        x.lpSlope,            hi(x.lpFreqIndex),     lo(x.lpFreqIndex),
                        l.ratio,              l.attack,              hi(l.release),
                        lo(l.release),        l.threshold,           fill::polarity[o]};
    const char* names[] = {"gain",  "delay hi", "delay lo", "hp slope",   "hp hi",
                           "hp lo", "lp slope", "lp hi",    "lp lo",      "ratio",
                           "attack", "release hi", "release lo", "threshold", "polarity"};
    for (int k = 0; k < 15; ++k)
        QTest::addRow("out %d %s", o + 1, names[k]) << at + k << rows[k];
}

} // namespace

class TestPresetImages : public QObject {
    Q_OBJECT
  private slots:
    void stateLayout_data();
    void stateLayout();
    void blocksAreSlicesOfTheImage();
    void stateRoundTripLive();
    void stateRoundTripRecall();
    void imageTakenApartOnlyAfterBlockNine();
    void bypassBitsFive();
    void sourceGroups_data();
    void sourceGroups();
    void muteBitsLive();
    void emptyPresetLoadsTemplate_data();
    void emptyPresetLoadsTemplate();
    void repliesWithoutPlaceAreDropped_data();
    void repliesWithoutPlaceAreDropped();
    void uploadedBlocksFillSlots();
    void uploadedEmptyPresetKeepsZeroCharacters();
    void uploadedRepliesWithoutSlotAreDropped_data();
    void uploadedRepliesWithoutSlotAreDropped();
    void storePresetSendsTenBlocks();
    void storePresetUnitsAtTheEnds_data();
    void storePresetUnitsAtTheEnds();
    void storePresetWithoutUnitOnlyMarks_data();
    void storePresetWithoutUnitOnlyMarks();
    void storePresetCountsEachPresetOnce_data();
    void storePresetCountsEachPresetOnce();
    void storePresetOutsideUserRange_data();
    void storePresetOutsideUserRange();
    void fileLayout_data();
    void fileLayout();
    void releaseHundredTravelsAsThousand();
    void fileRoundTrip();
    void shortFileImageReadsZeros();
    void applySingleImageSequence();
    void limiterCommand();
};

// Offsets written from the state image tables.
void TestPresetImages::stateLayout_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    // Bytes 4o..4o+3 hold output o's source group: 255 on the chosen source, 0 on the other three.
    for (int o = 0; o < 6; ++o)
        for (int s = 0; s < 4; ++s)
            QTest::addRow("source out %d byte %d", o + 1, s)
                << 4 * o + s << (fill::mix[o] == s ? 255 : 0);
    // Each input takes 44 bytes: 8 bands of 5, then gain, delay high, delay low and the bypass
    // mask at +40..+43.
    const int inBase[2] = {24, 68};
    for (int i = 0; i < 2; ++i) {
        for (int b = 0; b < 8; ++b) {
            const QByteArray what = QStringLiteral("input %1 band %2").arg(i).arg(b + 1).toLatin1();
            addBandRows(what.constData(), inBase[i] + 5 * b, fill::inBand(i, b), false);
        }
        // Bit b of the mask is band b's bypass, so bypassing bands 1 and 3 gives 5.
        int bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= fill::inBand(i, b).bypass << b;
        QTest::addRow("input %d gain", i) << inBase[i] + 40 << fill::gains[i];
        QTest::addRow("input %d delay hi", i) << inBase[i] + 41 << int(hi(fill::inDelay[i]));
        QTest::addRow("input %d delay lo", i) << inBase[i] + 42 << int(lo(fill::inDelay[i]));
        QTest::addRow("input %d bypass bits", i) << inBase[i] + 43 << bits;
    }
    // Fixed offsets check the arithmetic: 24 + 40 = 64, and 68 + 43 = 111, where 0x55 has bits 0,
    // 2, 4 and 6 set.
    QTest::newRow("input A gain at 64") << 64 << fill::gains[0];
    QTest::newRow("input B bypass at 111") << 111 << 0x55;
    // Outputs take 41 bytes each from 112: 5 bands of 5, the 15-byte tail and the bypass mask at
    // +40. The trailer then starts at 112 + 6 × 41 = 358.
    const int outBase[6] = {112, 153, 194, 235, 276, 317};
    for (int o = 0; o < 6; ++o) {
        const int g = outBase[o];
        for (int b = 0; b < 5; ++b) {
            const QByteArray what =
                QStringLiteral("out %1 band %2").arg(o + 1).arg(b + 1).toLatin1();
            addBandRows(what.constData(), g + 5 * b, fill::outBand(o, b), false);
        }
        int bits = 0;
        for (int b = 0; b < 5; ++b)
            bits |= fill::outBand(o, b).bypass << b;
        addOutputTailRows(o, g + 25);
        QTest::addRow("out %d bypass bits", o + 1) << g + 40 << bits;
    }
    // In this stored-preset image, 358 holds the stored mark 255, 359 holds 0, 360 the mute byte,
    // 361..372 the name and 373..399 zeros.
    QTest::newRow("stored mark") << 358 << 255;
    QTest::newRow("bypass all not stored") << 359 << 0;
    QTest::newRow("mute byte of a stored preset") << 360 << 255;
    for (int c = 0; c < 12; ++c)
        QTest::addRow("name %d", c) << 361 + c << int(fill::presetName[c]);
    for (int z = 373; z < 400; ++z)
        QTest::addRow("zero %d", z) << z << 0;
}

void TestPresetImages::stateLayout() {
    QFETCH(int, offset);
    QFETCH(int, value);
    const auto img = fill::model().BuildStateImage();
    QCOMPARE(int(img[std::size_t(offset)]), value);
}

void TestPresetImages::blocksAreSlicesOfTheImage() {
    const LXover m = fill::model();
    const auto img = m.BuildStateImage();
    // Block k is bytes 40k..40k+39. Block 8 therefore ends with bytes 358 and 359, and block 9
    // begins with the mute byte at 360 followed by the name.
    for (int k = 0; k < 10; ++k)
        QCOMPARE(m.BuildBlock(k), Bytes(img.begin() + 40 * k, img.begin() + 40 * k + 40));
    const Bytes b8 = m.BuildBlock(8);
    QCOMPARE(int(b8[38]), 255);
    QCOMPARE(int(b8[39]), 0);
    const Bytes b9 = m.BuildBlock(9);
    QCOMPARE(int(b9[0]), 255);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(b9.data()) + 1, 12),
             QByteArray(fill::presetName));
    for (int j = 13; j < 40; ++j)
        QCOMPARE(int(b9[std::size_t(j)]), 0);
    // Indices outside 0..9 give an empty block, not a slice.
    QVERIFY(m.BuildBlock(10).empty());
    QVERIFY(m.BuildBlock(-1).empty());
}

void TestPresetImages::stateRoundTripLive() {
    const LXover src = fill::model();
    LXover dst;
    // Fed the live way; preset 42 comes from the reply header, not from the image.
    feedState(dst, src.BuildStateImage(), 42, true);
    compareSignalChain(dst);
    QCOMPARE(dst.presetNumber, 42);
    QCOMPARE(dst.GetPresetName(), QByteArray(fill::presetName));
    // A stored-preset image carries bypass off, mute byte 255 and no delay units.
    QCOMPARE(int(dst.bypassAll), 0);
    // The mute byte 255 has every output's bit set, so all six outputs read as muted.
    for (int o = 0; o < 6; ++o)
        QCOMPARE(dst.GetMute(o), 1);
    QCOMPARE(dst.GetDelayUnit(0), 0);
    QCOMPARE(dst.GetDelayUnit(1), 0);
    // Not in the image at all.
    const LXover fresh;
    QCOMPARE(dst.channelName, fresh.channelName);
    QCOMPARE(dst.storedCount, 0);
    QVERIFY(dst.presetFlags == fresh.presetFlags);
}

void TestPresetImages::stateRoundTripRecall() {
    const LXover src = fill::model();
    LXover dst;
    // The live-only fields are set first, so the recall can be seen leaving them alone.
    dst.bypassAll = 1;
    dst.SetMute(1, 1);
    dst.SetDelayUnit(0, 2);
    feedState(dst, src.BuildStateImage(), 55, false);
    compareSignalChain(dst);
    QCOMPARE(dst.presetNumber, 55);
    QCOMPARE(dst.GetPresetName(), QByteArray(fill::presetName));
    // The live-only fields stay as they were in a recall.
    QCOMPARE(int(dst.bypassAll), 1);
    QCOMPARE(dst.GetMute(0), 0);
    QCOMPARE(dst.GetMute(1), 1);
    QCOMPARE(dst.GetDelayUnit(0), 2);
}

// Blocks 0 to 8 only collect bytes: the model's parameters keep their values until block 9
// has arrived, in both forms.
void TestPresetImages::imageTakenApartOnlyAfterBlockNine() {
    const auto img = fill::model().BuildStateImage();
    // Both forms are run because holding back the decode must not depend on the live flag.
    for (const bool live : {true, false}) {
        LXover dst;
        const LXover fresh;
        for (int k = 0; k < 9; ++k) {
            const Bytes data(img.begin() + 40 * k, img.begin() + 40 * k + 40);
            QCOMPARE(dst.TakeStateBlock(blockReply(61, k, data), live), BlockIntake::Taken);
        }
        // The header's preset number is taken at once, before block 9 arrives.
        QCOMPARE(dst.presetNumber, 61);
        // Blocks 0..8 fill the first 360 bytes of the receive buffer.
        for (std::size_t j = 0; j < 360; ++j)
            QCOMPARE(dst.rxImage[j], img[j]);
        QVERIFY(dst.gain == fresh.gain);
        QVERIFY(dst.mixSource == fresh.mixSource);
        QVERIFY(dst.inPeq == fresh.inPeq);
        QVERIFY(dst.outPeq == fresh.outPeq);
        QVERIFY(dst.inDelay == fresh.inDelay);
        QVERIFY(dst.outDelay == fresh.outDelay);
        QVERIFY(dst.limiter == fresh.limiter);
        QVERIFY(dst.xover == fresh.xover);
        QVERIFY(dst.polarity == fresh.polarity);
        QVERIFY(dst.mute == fresh.mute);
        QCOMPARE(dst.presetName, fresh.presetName);
    }
}

void TestPresetImages::bypassBitsFive() {
    LXover src;
    // Factory preset 0 supplies a plain image in which a single byte is patched.
    src.LoadFactoryPreset(0);
    auto img = src.BuildStateImage();
    // Byte 67 is input A's bypass mask (24 + 43); 5 sets bits 0 and 2, which bypasses bands 1 and
    // 3.
    img[67] = 5;
    LXover dst;
    feedState(dst, img, 20, false);
    const int expected[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    for (int b = 0; b < 8; ++b) {
        QCOMPARE(int(dst.GetPeq(0, 0, b).bypass), expected[b]);
        QCOMPARE(int(dst.GetPeq(0, 1, b).bypass), 0);
    }
}

void TestPresetImages::sourceGroups_data() {
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // Byte s of a group stands for source s. The last nonzero byte wins whatever its value, so 7 0
    // 9 0 gives 2 and 0 0 0 1 gives 3. An all-zero group keeps the previous source.
    QTest::newRow("255 255 0 0") << QByteArray("\xff\xff\x00\x00", 4) << 3 << 1;
    QTest::newRow("all zero keeps") << QByteArray(4, '\0') << 2 << 2;
    QTest::newRow("all zero keeps 0") << QByteArray(4, '\0') << 0 << 0;
    QTest::newRow("only Sum2") << QByteArray("\x00\x00\x00\x01", 4) << 0 << 3;
    QTest::newRow("Input A") << QByteArray("\xff\x00\x00\x00", 4) << 3 << 0;
    QTest::newRow("Sum1 and A") << QByteArray("\x07\x00\x09\x00", 4) << 1 << 2;
}

void TestPresetImages::sourceGroups() {
    QFETCH(QByteArray, group);
    QFETCH(int, before);
    QFETCH(int, after);
    LXover src;
    src.LoadFactoryPreset(0);
    auto img = src.BuildStateImage();
    for (int s = 0; s < 4; ++s)
        img[std::size_t(8 + s)] = uint8_t(group[s]); // Output 3
    LXover dst;
    dst.SetMixSource(2, before);
    feedState(dst, img, 20, true);
    QCOMPARE(dst.GetMixSource(2), after);
    // The same rule holds for the file image.
    std::vector<uint8_t> file = src.BuildSingleImage();
    for (int s = 0; s < 4; ++s)
        file[std::size_t(8 + s)] = uint8_t(group[s]);
    LXover dst2;
    dst2.SetMixSource(2, before);
    dst2.DecodeSingleImage(file);
    QCOMPARE(dst2.GetMixSource(2), after);
}

void TestPresetImages::muteBitsLive() {
    auto img = fill::model().BuildStateImage();
    // In a live reply, 359 is the whole-unit bypass (7 reads as 1), and 373 and 374 hold the two
    // delay units.
    img[359] = 7;
    img[360] = 0x25; // outputs 1, 3 and 6
    img[373] = 1;
    img[374] = 2;
    LXover dst;
    feedState(dst, img, 11, true);
    const int muted[6] = {1, 0, 1, 0, 0, 1};
    for (int o = 0; o < 6; ++o)
        QCOMPARE(dst.GetMute(o), muted[o]);
    QCOMPARE(int(dst.bypassAll), 1);
    QCOMPARE(dst.GetDelayUnit(0), 1);
    QCOMPARE(dst.GetDelayUnit(1), 2);
}

void TestPresetImages::emptyPresetLoadsTemplate_data() {
    QTest::addColumn<int>("preset");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("out4Source");
    QTest::addColumn<int>("out4HpSlope");
    // A stored mark of 0 means the preset holds nothing, so a template is loaded instead: template
    // 0 for a user preset, and the factory preset's own settings for preset 4.
    QTest::newRow("user preset 14: template 0")
        << 14 << QByteArray("Default\0\0\0\0\0", 12) << 1 << 0;
    QTest::newRow("factory 4") << 4 << QByteArray("4Way+B\0\0\0\0\0\0", 12) << 0 << 7;
}

void TestPresetImages::emptyPresetLoadsTemplate() {
    QFETCH(int, preset);
    QFETCH(QByteArray, name);
    QFETCH(int, out4Source);
    QFETCH(int, out4HpSlope);
    auto img = fill::model().BuildStateImage();
    // Clearing the stored mark alone makes the image count as empty.
    img[358] = 0;
    LXover dst = fill::model();
    feedState(dst, img, preset, false);
    QCOMPARE(dst.presetNumber, preset);
    QCOMPARE(dst.GetPresetName(), name);
    QCOMPARE(dst.GetMixSource(3), out4Source);
    QCOMPARE(int(dst.GetXover(3).hpSlope), out4HpSlope);
    // The gain and input A band 1 come from the template and overwrite the filled model's values.
    QCOMPARE(dst.GetGain(0), 80);
    QCOMPARE(dst.GetPeq(0, 0, 0), (PeqBand{21, 24, 35, 0, 0}));
}

void TestPresetImages::repliesWithoutPlaceAreDropped_data() {
    QTest::addColumn<Bytes>("payload");
    const Bytes data(40, 0xAB);
    // Blocks 10 and 255 have no place in the image. The 41- and 43-byte payloads, the empty one
    // and the bare two-byte header all fail the 42-byte length.
    QTest::newRow("block 10") << blockReply(20, 10, data);
    QTest::newRow("block 255") << blockReply(20, 255, data);
    Bytes shorter = blockReply(20, 3, data);
    shorter.pop_back();
    QTest::newRow("41 bytes") << shorter;
    Bytes longer = blockReply(20, 3, data);
    longer.push_back(1);
    QTest::newRow("43 bytes") << longer;
    QTest::newRow("empty") << Bytes{};
    QTest::newRow("header only") << Bytes{20, 0};
}

void TestPresetImages::repliesWithoutPlaceAreDropped() {
    QFETCH(Bytes, payload);
    LXover m = fill::model();
    const LXover before = m;
    // All three intake paths must refuse the reply and leave the model unchanged.
    QCOMPARE(m.TakeStateBlock(payload, true), BlockIntake::Dropped);
    QCOMPARE(m.TakeStateBlock(payload, false), BlockIntake::Dropped);
    QCOMPARE(m.TakeUploadedBlock(payload), BlockIntake::Dropped);
    QVERIFY(sameModel(m, before));
}

void TestPresetImages::uploadedBlocksFillSlots() {
    const auto img = fill::model().BuildStateImage();
    LXover m;
    m.presetNumber = 3;
    // ClearPresetImages fills every slot with '0' characters, as the neighbour checks below show;
    // presetNumber 3 shows that uploads leave the current preset alone.
    m.ClearPresetImages();
    for (int k = 0; k < 10; ++k)
        QCOMPARE(m.TakeUploadedBlock(
                     blockReply(23, k, Bytes(img.begin() + 40 * k, img.begin() + 40 * k + 40))),
                 k < 9 ? BlockIntake::Taken : BlockIntake::Completed);
    // Preset 23 lands in slot 23 − 10 = 13: byte 0 holds the preset number, 1..400 the state image
    // and 401..499 stay '0'.
    const auto& slot = m.presetImages[13];
    QCOMPARE(int(slot[0]), 23);
    for (int j = 0; j < 400; ++j)
        QCOMPARE(slot[std::size_t(1 + j)], img[std::size_t(j)]);
    for (int j = 401; j < 500; ++j)
        QCOMPARE(int(slot[std::size_t(j)]), '0');
    QCOMPARE(m.presetNumber, 3);
    QVERIFY(m.SlotHoldsData(13));
    QVERIFY(!m.SlotHoldsData(12));
    // SlotBlock reads block 9 back from the slot, skipping the leading preset byte.
    QCOMPARE(m.SlotBlock(13, 9), Bytes(img.begin() + 360, img.end()));
    // Neighbouring slots untouched.
    for (auto b : m.presetImages[12])
        QCOMPARE(int(b), '0');
    for (auto b : m.presetImages[14])
        QCOMPARE(int(b), '0');
}

void TestPresetImages::uploadedEmptyPresetKeepsZeroCharacters() {
    auto img = fill::model().BuildStateImage();
    img[358] = 0;
    LXover m;
    m.ClearPresetImages();
    for (int k = 0; k < 10; ++k)
        m.TakeUploadedBlock(
            blockReply(30, k, Bytes(img.begin() + 40 * k, img.begin() + 40 * k + 40)));
    // With the stored mark cleared, the slot gets only its preset number: slot 20 for preset 30,
    // with its data bytes left as '0' characters.
    const auto& slot = m.presetImages[20];
    QCOMPARE(int(slot[0]), 30);
    for (int j = 1; j < 500; ++j)
        QCOMPARE(int(slot[std::size_t(j)]), '0');
    QVERIFY(!m.SlotHoldsData(20));
}

void TestPresetImages::uploadedRepliesWithoutSlotAreDropped_data() {
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("slot"); // -1: dropped
    // Slots cover presets 10..89; preset 9 and anything above 89 are dropped on every block.
    QTest::newRow("factory 9") << 9 << -1;
    QTest::newRow("90") << 90 << -1;
    QTest::newRow("255") << 255 << -1;
    QTest::newRow("10 is slot 0") << 10 << 0;
    QTest::newRow("79 is slot 69") << 79 << 69;
    QTest::newRow("89 is slot 79") << 89 << 79;
}

void TestPresetImages::uploadedRepliesWithoutSlotAreDropped() {
    QFETCH(int, preset);
    QFETCH(int, slot);
    const auto img = fill::model().BuildStateImage();
    LXover m;
    m.ClearPresetImages();
    const LXover before = m;
    for (int k = 0; k < 10; ++k) {
        const BlockIntake r = m.TakeUploadedBlock(
            blockReply(preset, k, Bytes(img.begin() + 40 * k, img.begin() + 40 * k + 40)));
        if (slot < 0) QCOMPARE(r, BlockIntake::Dropped);
    }
    if (slot < 0) {
        QVERIFY(sameModel(m, before));
        return;
    }
    QCOMPARE(int(m.presetImages[std::size_t(slot)][0]), preset);
    QVERIFY(m.SlotHoldsData(slot));
}

void TestPresetImages::storePresetSendsTenBlocks() {
    LXover m = fill::model();
    const auto img = m.BuildStateImage();
    std::vector<LCmd> sent;
    std::vector<int> pauses;
    // The callback receives each block's command and the pause to follow it; true means the preset
    // was in the user range.
    QVERIFY(m.StorePreset(25, 3, [&](const LCmd& c, int pause) {
        sent.push_back(c);
        pauses.push_back(pause);
    }));
    // Preset 25 is flag 15, and the stored count rises because the preset was not stored before.
    QCOMPARE(int(m.presetFlags[15]), 1);
    QCOMPARE(m.storedCount, fill::storedCount + 1);
    QCOMPARE(sent.size(), std::size_t(10));
    for (int k = 0; k < 10; ++k) {
        const LCmd& c = sent[std::size_t(k)];
        QCOMPARE(int(c.deviceId), 3);
        QCOMPARE(int(c.code), 0x07);
        Bytes expected{25, uint8_t(k)};
        expected.insert(expected.end(), img.begin() + 40 * k, img.begin() + 40 * k + 40);
        QCOMPARE(c.payload, expected);
        // The last block is followed by a longer pause, 224 against 152.
        QCOMPARE(pauses[std::size_t(k)], k < 9 ? 152 : 224);
    }
}

// Units 1 and 31 are the ends of the range a store is sent to.
void TestPresetImages::storePresetUnitsAtTheEnds_data() {
    QTest::addColumn<int>("unit");
    QTest::newRow("unit 1") << 1;
    QTest::newRow("unit 31") << 31;
}

void TestPresetImages::storePresetUnitsAtTheEnds() {
    QFETCH(int, unit);
    LXover m;
    std::vector<int> blocks;
    QVERIFY(m.StorePreset(10, unit, [&](const LCmd& c, int) {
        QCOMPARE(int(c.deviceId), unit);
        QCOMPARE(int(c.code), 0x07);
        QCOMPARE(int(c.payload.at(0)), 10);
        blocks.push_back(c.payload.at(1));
    }));
    QCOMPARE(blocks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(int(m.presetFlags[0]), 1);
}

void TestPresetImages::storePresetWithoutUnitOnlyMarks_data() {
    QTest::addColumn<int>("unit");
    QTest::newRow("unit 0") << 0;
    QTest::newRow("offline -1") << -1;
    QTest::newRow("unit 32") << 32;
}

void TestPresetImages::storePresetWithoutUnitOnlyMarks() {
    QFETCH(int, unit);
    LXover m;
    int sends = 0;
    // Outside units 1..31 nothing is sent, yet the call succeeds and the preset is still marked
    // and counted; preset 69 is the last flag, 59.
    QVERIFY(m.StorePreset(69, unit, [&](const LCmd&, int) { ++sends; }));
    QCOMPARE(sends, 0);
    QCOMPARE(int(m.presetFlags[59]), 1);
    QCOMPARE(m.storedCount, 1);
}

// The stored count is of presets holding data: storing over one already stored (the filled
// model marks preset 13) adds nothing, storing a new one adds one, however often it is stored.
void TestPresetImages::storePresetCountsEachPresetOnce_data() {
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("stores");
    QTest::addColumn<int>("added");
    QTest::newRow("stored one again") << 13 << 1 << 0;
    QTest::newRow("new one") << 25 << 1 << 1;
    QTest::newRow("new one, three times") << 25 << 3 << 1;
}

void TestPresetImages::storePresetCountsEachPresetOnce() {
    QFETCH(int, preset);
    QFETCH(int, stores);
    QFETCH(int, added);
    LXover m = fill::model();
    for (int i = 0; i < stores; ++i)
        QVERIFY(m.StorePreset(preset, 1, [](const LCmd&, int) {}));
    // Flag index is preset − 10; repeated stores set the same flag and add nothing more to the
    // count.
    QCOMPARE(int(m.presetFlags[std::size_t(preset - 10)]), 1);
    QCOMPARE(m.storedCount, fill::storedCount + added);
}

void TestPresetImages::storePresetOutsideUserRange_data() {
    QTest::addColumn<int>("preset");
    QTest::newRow("factory 9") << 9;
    QTest::newRow("70") << 70;
    QTest::newRow("negative") << -5;
}

void TestPresetImages::storePresetOutsideUserRange() {
    QFETCH(int, preset);
    LXover m = fill::model();
    const LXover before = m;
    int sends = 0;
    // Only presets 10..69 can be stored. For 9, 70 and negatives the call returns false, sends
    // nothing and changes nothing.
    QVERIFY(!m.StorePreset(preset, 1, [&](const LCmd&, int) { ++sends; }));
    QCOMPARE(sends, 0);
    QVERIFY(sameModel(m, before));
}

// Offsets written from the file image tables.
void TestPresetImages::fileLayout_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    // Source groups take the same 24 bytes as in the state image.
    for (int o = 0; o < 6; ++o)
        for (int s = 0; s < 4; ++s)
            QTest::addRow("source out %d byte %d", o + 1, s)
                << 4 * o + s << (fill::mix[o] == s ? 255 : 0);
    // Input bands interleave: band b of input i starts at 24 + 12b + 6i and takes six bytes with
    // bypass, so the 16 bands end at 120.
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 2; ++i) {
            const QByteArray what = QStringLiteral("input %1 band %2").arg(i).arg(b + 1).toLatin1();
            addBandRows(what.constData(), 24 + 12 * b + 6 * i, fill::inBand(i, b), true);
        }
    QTest::newRow("input A gain") << 120 << fill::gains[0];
    QTest::newRow("input A delay hi") << 121 << int(hi(fill::inDelay[0]));
    QTest::newRow("input A delay lo") << 122 << int(lo(fill::inDelay[0]));
    QTest::newRow("input B gain") << 123 << fill::gains[1];
    QTest::newRow("input B delay hi") << 124 << int(hi(fill::inDelay[1]));
    QTest::newRow("input B delay lo") << 125 << int(lo(fill::inDelay[1]));
    // Outputs take 45 bytes each from 126: 5 bands of 6, then the 15-byte tail at +30. The trailer
    // then starts at 126 + 6 × 45 = 396.
    const int outBase[6] = {126, 171, 216, 261, 306, 351};
    for (int o = 0; o < 6; ++o) {
        const int g = outBase[o];
        for (int b = 0; b < 5; ++b) {
            const QByteArray what =
                QStringLiteral("out %1 band %2").arg(o + 1).arg(b + 1).toLatin1();
            addBandRows(what.constData(), g + 6 * b, fill::outBand(o, b), true);
        }
        addOutputTailRows(o, g + 30);
    }
    // The trailer holds 255, the preset number, 255, the name at 399..410, 255, and then eight
    // 8-byte channel names at 412..475, which end the image.
    QTest::newRow("marker 396") << 396 << 255;
    QTest::newRow("preset number") << 397 << fill::presetNumber;
    QTest::newRow("marker 398") << 398 << 255;
    for (int c = 0; c < 12; ++c)
        QTest::addRow("name %d", c) << 399 + c << int(fill::presetName[c]);
    QTest::newRow("marker 411") << 411 << 255;
    for (int ch = 0; ch < 8; ++ch) {
        // Channel names shorter than 8 bytes are padded with spaces.
        const QByteArray n = QByteArray(fill::channelNames[ch]).leftJustified(8, ' ');
        for (int c = 0; c < 8; ++c)
            QTest::addRow("channel %d name %d", ch, c) << 412 + 8 * ch + c << int(n[c]);
    }
}

void TestPresetImages::fileLayout() {
    QFETCH(int, offset);
    QFETCH(int, value);
    const std::vector<uint8_t> img = fill::model().BuildSingleImage();
    QCOMPARE(img.size(), std::size_t(476));
    QCOMPARE(int(img[std::size_t(offset)]), value);
}

void TestPresetImages::releaseHundredTravelsAsThousand() {
    LXover m = fill::model();
    LimiterParams l = m.GetLimiter(0);
    l.release = 100;
    m.SetLimiter(0, l);
    const auto img = m.BuildSingleImage();
    // Output 1's release is at 126 + 30 + 11 = 167. The value 100 is written as 1000, bytes 3 and
    // 232 (3 × 256 + 232), and decoding turns it back into 100.
    QCOMPARE(int(img[167]), 3);
    QCOMPARE(int(img[168]), 232);
    LXover dst;
    dst.DecodeSingleImage(img);
    QCOMPARE(dst.GetLimiter(0).release, 100);
    // The state image carries 100 as it is.
    const auto state = m.BuildStateImage();
    // In the state image the same field is at 112 + 25 + 11 = 148 and 149, holding 0 and 100.
    QCOMPARE(int(state[112 + 36]), 0);
    QCOMPARE(int(state[112 + 37]), 100);
}

void TestPresetImages::fileRoundTrip() {
    const LXover src = fill::model();
    LXover dst;
    dst.SetPresetName("Keep me");
    // The name and preset number set beforehand must survive, because decoding does not read the
    // file's copies.
    dst.presetNumber = 12;
    const LXover before = dst;
    dst.DecodeSingleImage(src.BuildSingleImage());
    compareSignalChain(dst);
    // Names, preset number, mute, whole-unit bypass and delay units are not read back.
    QCOMPARE(dst.presetName, before.presetName);
    QCOMPARE(dst.channelName, before.channelName);
    QCOMPARE(dst.presetNumber, 12);
    QVERIFY(dst.mute == before.mute);
    QCOMPARE(int(dst.bypassAll), 0);
    QVERIFY(dst.delayUnit == before.delayUnit);
    QVERIFY(dst.presetFlags == before.presetFlags);
    QCOMPARE(dst.storedCount, 0);
}

void TestPresetImages::shortFileImageReadsZeros() {
    std::vector<uint8_t> img = fill::model().BuildSingleImage();
    img.resize(128); // ends after the frequency high byte of Output 1 band 1
    LXover dst = fill::model();
    dst.DecodeSingleImage(img);
    // Input B's gain at 123 lies before the cut and is still read.
    QCOMPARE(dst.GetGain(1), fill::gains[1]);
    // Bytes past the cut read as zero: the band keeps its gain and frequency high byte, and
    // everything after them is zero.
    QCOMPARE(dst.GetPeq(1, 0, 0), (PeqBand{fill::outBand(0, 0).freqIndex & 0xFF00,
                                           fill::outBand(0, 0).gainIndex, 0, 0, 0}));
    QCOMPARE(dst.GetPeq(1, 5, 4), PeqBand{});
    QCOMPARE(dst.GetGain(7), 0);
    QCOMPARE(dst.GetLimiter(5), LimiterParams{});
    // An empty image zeroes every value it covers, but the source groups then all read as zero and
    // so keep their sources.
    dst.DecodeSingleImage({});
    QCOMPARE(dst.GetGain(0), 0);
    QCOMPARE(dst.GetMixSource(0), fill::mix[0]); // all-zero source groups leave sources
}

void TestPresetImages::applySingleImageSequence() {
    const std::vector<uint8_t> img = fill::model().BuildSingleImage();
    LXover dst;
    std::vector<SingleImageStep> steps;
    // Every step is addressed to device 4 and reaches the callback in the order built below.
    dst.ApplySingleImage(img, 4, [&](const SingleImageStep& s) { steps.push_back(s); });
    compareSignalChain(dst);

    // One expected step: command code and payload, whether it goes through the limiter sender, and
    // whether it advances progress.
    struct Expected {
        int code;
        Bytes payload;
        bool limiter;
        bool progress;
    };
    std::vector<Expected> want;
    // Six source commands come first, then sixteen input bands in file order, then two input
    // delays; each of these 24 steps advances progress.
    for (int o = 0; o < 6; ++o)
        want.push_back({0x14, {uint8_t(o), uint8_t(fill::mix[o])}, false, true});
    auto band = [](int ch, int b, const PeqBand& p) {
        return Bytes{uint8_t(ch),     uint8_t(b),      uint8_t(p.gainIndex),
                     hi(p.freqIndex), lo(p.freqIndex), uint8_t(p.qIndex),
                     p.type,          p.bypass};
    };
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 2; ++i)
            want.push_back({0x08, band(i, b, fill::inBand(i, b)), false, true});
    for (int i = 0; i < 2; ++i)
        want.push_back(
            {0x0C, {uint8_t(i), hi(fill::inDelay[i]), lo(fill::inDelay[i])}, false, true});
    // For each output come five bands and a delay addressed as channel o + 2, then high-pass,
    // low-pass, limiter and polarity addressed as output o. Only the polarity step, the output's
    // last, advances progress, and only the limiter goes through the limiter sender.
    for (int o = 0; o < 6; ++o) {
        for (int b = 0; b < 5; ++b)
            want.push_back({0x08, band(o + 2, b, fill::outBand(o, b)), false, false});
        want.push_back(
            {0x0C, {uint8_t(o + 2), hi(fill::outDelay[o]), lo(fill::outDelay[o])}, false, false});
        const XoverParams x = fill::xover(o);
        want.push_back(
            {0x0D, {uint8_t(o), hi(x.hpFreqIndex), lo(x.hpFreqIndex), x.hpSlope}, false, false});
        want.push_back(
            {0x11, {uint8_t(o), hi(x.lpFreqIndex), lo(x.lpFreqIndex), x.lpSlope}, false, false});
        const LimiterParams l = fill::limiter(o);
        want.push_back({0x09,
                        {uint8_t(o), l.ratio, l.attack, hi(l.release), lo(l.release), l.threshold},
                        true,
                        false});
        // Polarity is sent as 255 when set and 0 otherwise.
        want.push_back({0x10, {uint8_t(o), uint8_t(fill::polarity[o] ? 255 : 0)}, false, true});
    }
    // The gains come last; only channel 7's step advances progress, closing the sequence.
    for (int ch = 0; ch < 8; ++ch)
        want.push_back({0x0B, {uint8_t(ch), uint8_t(fill::gains[ch])}, false, ch == 7});

    QCOMPARE(steps.size(), want.size());
    // That makes 6 + 16 + 2 + 60 + 8 = 92 steps.
    QCOMPARE(steps.size(), std::size_t(6 + 16 + 2 + 6 * 10 + 8));
    for (std::size_t k = 0; k < want.size(); ++k) {
        const QByteArray where = QByteArray::number(qulonglong(k));
        QVERIFY2(int(steps[k].command.deviceId) == 4, where);
        QVERIFY2(int(steps[k].command.code) == want[k].code, where);
        QVERIFY2(steps[k].command.payload == want[k].payload, where);
        QVERIFY2(steps[k].viaSendLimiter == want[k].limiter, where);
        QVERIFY2(steps[k].advancesProgress == want[k].progress, where);
    }
}

void TestPresetImages::limiterCommand() {
    LXover m;
    m.SetLimiter(5, LimiterParams{99, 199, 999, 180});
    const LCmd c = m.LimiterCommand(5, 2);
    QCOMPARE(int(c.deviceId), 2);
    QCOMPARE(int(c.code), 0x09);
    // The payload is output, ratio, attack, release high and low, and threshold. Release 999 goes
    // out unscaled as 3 × 256 + 231.
    QCOMPARE(c.payload, (Bytes{5, 99, 199, 3, 231, 180}));
}

QTEST_GUILESS_MAIN(TestPresetImages)
#include "test_presetimages.moc"
