/*
 * Qt Test cases that fix how the LXover model behaves: its constructor defaults, the range-checked
 * getters and setters, how fixed-width names are padded and cut, what LoadFactoryPreset writes and
 * leaves alone, and how ApplyPresetFlagsPage turns a page of bytes into presetFlags and
 * storedCount. Each slot builds its own LXover, so no state passes from one test to the next.
 * Data-driven slots pair a _data function that adds rows with a test that QFETCHes one row per
 * run. Many checks read the public arrays beside the getters, so the tests also pin the stored
 * layout, such as space-padded raw names next to trimmed returned ones.
 */
#include "Lxover.h"

#include <QtTest>

#include <cstring>

// QtTest runs each private slot as one test case, and a slot named X_data supplies the rows for
// slot X.
class TestLXover : public QObject {
    Q_OBJECT
  private slots:
    void constructionDefaults();
    void accessorsStoreWhatTheyAreGiven();
    void sidesOutsideTheirRangeChangeNothing();
    void presetName_data();
    void presetName();
    void channelName_data();
    void channelName();
    void factoryCrossovers_data();
    void factoryCrossovers();
    void factoryBandsGainsLimiters();
    void factoryLeavesOtherFieldsAlone();
    void factoryNames_data();
    void factoryNames();
    void presetFlagsPageOne();
    void presetFlagsPageZeroClears();
    void presetFlagsShortPage();
    void clearPresetImages();
};

void TestLXover::constructionDefaults() {
    const LXover m;
    QCOMPARE(m.GetChannelName(0), QString("InPutA"));
    QCOMPARE(m.GetChannelName(1), QString("InPutB"));
    QCOMPARE(m.GetChannelName(2), QString("OutPut1"));
    QCOMPARE(m.GetChannelName(7), QString("OutPut6"));
    // The raw array holds exactly eight bytes padded with spaces, while GetChannelName returns the
    // name trimmed.
    QCOMPARE(QByteArray(m.channelName[0].data(), 8), QByteArray("InPutA  "));
    QCOMPARE(QByteArray(m.channelName[2].data(), 8), QByteArray("OutPut1 "));
    // Output o starts on source o % 2, so sources alternate 0, 1 across the six outputs, the same
    // pattern the F00 rows expect after a factory load.
    const int sources[6] = {0, 1, 0, 1, 0, 1};
    for (int o = 0; o < 6; ++o) {
        QCOMPARE(m.GetMixSource(o), sources[o]);
        // The default limiter ends in 1, while LoadFactoryPreset(3) writes 180 there, so a fresh
        // model and a loaded template differ in this field.
        QCOMPARE(m.GetLimiter(o), (LimiterParams{0, 0, 0, 1}));
        QCOMPARE(m.GetXover(o), XoverParams{});
        QCOMPARE(m.GetMute(o), 0);
        QCOMPARE(m.GetPolarity(o), 0);
        // The first argument of GetDelay and GetPeq picks the side: 0 for the two inputs with
        // eight PEQ bands each, 1 for the six outputs with five.
        QCOMPARE(m.GetDelay(1, o), 0);
        for (int b = 0; b < 5; ++b)
            QCOMPARE(m.GetPeq(1, o, b), PeqBand{});
    }
    // Gain covers eight channels, the two inputs first and then the six outputs, which
    // factoryBandsGainsLimiters reads as output o + 2.
    for (int ch = 0; ch < 8; ++ch)
        QCOMPARE(m.GetGain(ch), 0);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(m.GetDelay(0, i), 0);
        QCOMPARE(m.GetDelayUnit(i), 0);
        for (int b = 0; b < 8; ++b)
            QCOMPARE(m.GetPeq(0, i, b), PeqBand{});
    }
    QCOMPARE(m.presetNumber, 0);
    QCOMPARE(m.storedCount, 0);
    QCOMPARE(int(m.bypassAll), 0);
    for (auto f : m.presetFlags)
        QCOMPARE(int(f), 0);
}

// Every value differs from its default so a dropped write would show, and 65280 is above 255, so
// inDelay must hold more than one byte per entry.
void TestLXover::accessorsStoreWhatTheyAreGiven() {
    LXover m;
    m.SetGain(7, 104);
    m.SetMute(5, 1);
    m.SetPolarity(4, 1);
    m.SetMixSource(3, 3);
    m.SetDelay(0, 1, 65280);
    m.SetDelay(1, 5, 4800);
    m.SetDelayUnit(1, 2);
    const PeqBand band{300, 48, 100, 2, 1};
    m.SetPeq(0, 1, 7, band);
    m.SetPeq(1, 5, 4, PeqBand{7, 8, 9, 1, 0});
    m.SetLimiter(2, LimiterParams{99, 199, 999, 180});
    m.SetXover(1, XoverParams{19, 170, 7, 9});
    // Where a field is public, the test reads both the getter and the array, so storage and
    // accessor must agree.
    QCOMPARE(m.GetGain(7), 104);
    QCOMPARE(m.gain[7], 104);
    QCOMPARE(m.GetMute(5), 1);
    QCOMPARE(m.GetPolarity(4), 1);
    QCOMPARE(m.GetMixSource(3), 3);
    QCOMPARE(m.GetDelay(0, 1), 65280);
    QCOMPARE(m.inDelay[1], 65280);
    QCOMPARE(m.GetDelay(1, 5), 4800);
    QCOMPARE(m.outDelay[5], 4800);
    QCOMPARE(m.GetDelayUnit(1), 2);
    QCOMPARE(m.GetPeq(0, 1, 7), band);
    QCOMPARE(m.inPeq[1][7], band);
    QCOMPARE(m.GetPeq(1, 5, 4), (PeqBand{7, 8, 9, 1, 0}));
    QCOMPARE(m.outPeq[5][4], (PeqBand{7, 8, 9, 1, 0}));
    QCOMPARE(m.GetLimiter(2), (LimiterParams{99, 199, 999, 180}));
    QCOMPARE(m.GetXover(1), (XoverParams{19, 170, 7, 9}));
    // Neighbours untouched.
    QCOMPARE(m.GetPeq(0, 0, 7), PeqBand{});
    // Output 4 band 4 sits beside the written output 5 band 4, so an off-by-one in the output
    // index would land here.
    QCOMPARE(m.GetPeq(1, 4, 4), PeqBand{});
}

// Each call uses an index just outside its range: side 2 or -1, input 2, input band 8, output band
// 5, gain channel 8, mute output 6 and limiter -1.
void TestLXover::sidesOutsideTheirRangeChangeNothing() {
    LXover m;
    const LXover before;
    m.SetDelay(2, 0, 100);
    m.SetDelay(-1, 0, 100);
    m.SetDelay(0, 2, 100); // only two inputs
    m.SetPeq(2, 0, 0, PeqBand{1, 2, 3, 1, 1});
    m.SetPeq(0, 0, 8, PeqBand{1, 2, 3, 1, 1}); // inputs have 8 bands
    m.SetPeq(1, 0, 5, PeqBand{1, 2, 3, 1, 1}); // outputs have 5 bands
    m.SetGain(8, 50);
    m.SetMute(6, 1);
    m.SetLimiter(-1, LimiterParams{1, 1, 1, 1});
    // Getters given an out-of-range index return zero or a default band instead of reading past
    // the arrays.
    QCOMPARE(m.GetDelay(2, 0), 0);
    QCOMPARE(m.GetPeq(2, 0, 0), PeqBand{});
    QCOMPARE(m.GetPeq(0, 0, 8), PeqBand{});
    QCOMPARE(m.GetGain(8), 0);
    // Comparing whole arrays with a default-built model shows that the bad calls wrote nowhere,
    // not even to a neighbouring slot.
    QVERIFY(m.inDelay == before.inDelay);
    QVERIFY(m.outDelay == before.outDelay);
    QVERIFY(m.inPeq == before.inPeq);
    QVERIFY(m.outPeq == before.outPeq);
    QVERIFY(m.gain == before.gain);
    QVERIFY(m.mute == before.mute);
    QVERIFY(m.limiter == before.limiter);
}

// Preset names take 12 bytes: short text is padded with spaces, long text is cut to its first 12
// characters, and GetPresetName returns all 12 bytes untrimmed, so an empty name reads back as 12
// spaces.
void TestLXover::presetName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("short") << "Abc" << QByteArray("Abc         ");
    QTest::newRow("long") << "ABCDEFGHIJKLMNOPQRST" << QByteArray("ABCDEFGHIJKL");
    QTest::newRow("exact") << "123456789012" << QByteArray("123456789012");
    QTest::newRow("empty") << "" << QByteArray("            ");
}

void TestLXover::presetName() {
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    LXover m;
    m.SetPresetName(text);
    QCOMPARE(m.GetPresetName(), stored);
    QCOMPARE(QByteArray(m.presetName.data(), 12), stored);
}

// Channel names take 8 bytes; reading back trims leading and trailing spaces, so "  Hi" is stored
// as "  Hi    " and read as "Hi", while inner spaces stay.
void TestLXover::channelName_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("short") << 0 << "Kick" << QByteArray("Kick    ") << "Kick";
    QTest::newRow("long") << 7 << "Subwoofer L" << QByteArray("Subwoofe") << "Subwoofe";
    QTest::newRow("leading spaces") << 3 << "  Hi" << QByteArray("  Hi    ") << "Hi";
    QTest::newRow("inner space kept") << 4 << "Mid Hi" << QByteArray("Mid Hi  ") << "Mid Hi";
}

void TestLXover::channelName() {
    QFETCH(int, channel);
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QFETCH(QString, read);
    LXover m;
    m.SetChannelName(channel, text);
    QCOMPARE(QByteArray(m.channelName[std::size_t(channel)].data(), 8), stored);
    QCOMPARE(m.GetChannelName(channel), read);
}

// Crossover and source of every output of every template, from the factory table.
void TestLXover::factoryCrossovers_data() {
    QTest::addColumn<int>("tpl");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("hpSlope");
    QTest::addColumn<int>("hpStep");
    QTest::addColumn<int>("lpSlope");
    QTest::addColumn<int>("lpStep");
    // F00 gives every output a high pass of 0/0 and a low pass of 0/300, with sources alternating
    // by o % 2.
    for (int o = 0; o < 6; ++o)
        QTest::addRow("F00 out %d", o + 1) << 0 << o << o % 2 << 0 << 0 << 0 << 300;
    QTest::newRow("F01 out 1") << 1 << 0 << 0 << 9 << 170 << 0 << 170;
    QTest::newRow("F01 out 2") << 1 << 1 << 1 << 9 << 170 << 0 << 300;
    QTest::newRow("F01 out 3") << 1 << 2 << 0 << 7 << 19 << 9 << 170;
    QTest::newRow("F01 out 4") << 1 << 3 << 1 << 7 << 19 << 9 << 170;
    QTest::newRow("F01 out 5") << 1 << 4 << 3 << 0 << 0 << 0 << 300;
    QTest::newRow("F01 out 6") << 1 << 5 << 3 << 0 << 0 << 0 << 300;
    QTest::newRow("F02 out 1") << 2 << 0 << 0 << 9 << 170 << 0 << 170;
    QTest::newRow("F02 out 2") << 2 << 1 << 1 << 9 << 170 << 0 << 300;
    QTest::newRow("F02 out 3") << 2 << 2 << 0 << 7 << 19 << 9 << 170;
    QTest::newRow("F02 out 4") << 2 << 3 << 1 << 7 << 19 << 9 << 170;
    QTest::newRow("F02 out 5") << 2 << 4 << 2 << 0 << 0 << 0 << 300;
    QTest::newRow("F02 out 6") << 2 << 5 << 2 << 0 << 0 << 0 << 300;
    QTest::newRow("F03 out 1") << 3 << 0 << 0 << 9 << 200 << 0 << 300;
    QTest::newRow("F03 out 2") << 3 << 1 << 1 << 9 << 200 << 0 << 300;
    QTest::newRow("F03 out 3") << 3 << 2 << 0 << 9 << 110 << 9 << 200;
    QTest::newRow("F03 out 4") << 3 << 3 << 1 << 9 << 110 << 9 << 200;
    QTest::newRow("F03 out 5") << 3 << 4 << 0 << 7 << 19 << 9 << 110;
    QTest::newRow("F03 out 6") << 3 << 5 << 1 << 7 << 19 << 9 << 110;
    QTest::newRow("F04 out 1") << 4 << 0 << 0 << 9 << 200 << 0 << 300;
    QTest::newRow("F04 out 2") << 4 << 1 << 0 << 9 << 110 << 9 << 200;
    QTest::newRow("F04 out 3") << 4 << 2 << 0 << 9 << 62 << 9 << 110;
    QTest::newRow("F04 out 4") << 4 << 3 << 0 << 7 << 0 << 9 << 62;
    QTest::newRow("F04 out 5") << 4 << 4 << 1 << 0 << 0 << 0 << 300;
    QTest::newRow("F04 out 6") << 4 << 5 << 1 << 0 << 0 << 0 << 300;
    QTest::newRow("F05 out 1") << 5 << 0 << 0 << 9 << 200 << 0 << 300;
    QTest::newRow("F05 out 2") << 5 << 1 << 0 << 9 << 110 << 9 << 200;
    QTest::newRow("F05 out 3") << 5 << 2 << 0 << 9 << 62 << 9 << 110;
    QTest::newRow("F05 out 4") << 5 << 3 << 0 << 7 << 0 << 9 << 62;
    QTest::newRow("F05 out 5") << 5 << 4 << 2 << 0 << 0 << 0 << 300;
    QTest::newRow("F05 out 6") << 5 << 5 << 1 << 0 << 0 << 0 << 300;
    QTest::newRow("F06 out 1") << 6 << 0 << 0 << 9 << 241 << 0 << 300;
    QTest::newRow("F06 out 2") << 6 << 1 << 0 << 9 << 178 << 9 << 241;
    QTest::newRow("F06 out 3") << 6 << 2 << 0 << 9 << 120 << 9 << 178;
    QTest::newRow("F06 out 4") << 6 << 3 << 0 << 9 << 62 << 9 << 120;
    QTest::newRow("F06 out 5") << 6 << 4 << 0 << 7 << 0 << 9 << 62;
    QTest::newRow("F06 out 6") << 6 << 5 << 1 << 0 << 0 << 0 << 300;
    QTest::newRow("F07 out 1") << 7 << 0 << 0 << 9 << 241 << 0 << 300;
    QTest::newRow("F07 out 2") << 7 << 1 << 0 << 9 << 178 << 9 << 241;
    QTest::newRow("F07 out 3") << 7 << 2 << 0 << 9 << 120 << 9 << 178;
    QTest::newRow("F07 out 4") << 7 << 3 << 0 << 9 << 62 << 9 << 120;
    QTest::newRow("F07 out 5") << 7 << 4 << 0 << 7 << 0 << 9 << 62;
    QTest::newRow("F07 out 6") << 7 << 5 << 2 << 0 << 0 << 0 << 300;
    QTest::newRow("F08 out 1") << 8 << 0 << 0 << 9 << 241 << 0 << 300;
    QTest::newRow("F08 out 2") << 8 << 1 << 0 << 9 << 178 << 9 << 241;
    QTest::newRow("F08 out 3") << 8 << 2 << 0 << 9 << 120 << 9 << 178;
    QTest::newRow("F08 out 4") << 8 << 3 << 0 << 9 << 62 << 9 << 120;
    QTest::newRow("F08 out 5") << 8 << 4 << 0 << 7 << 0 << 9 << 62;
    QTest::newRow("F08 out 6") << 8 << 5 << 3 << 0 << 0 << 0 << 300;
    QTest::newRow("F09 out 1") << 9 << 0 << 0 << 9 << 249 << 0 << 300;
    QTest::newRow("F09 out 2") << 9 << 1 << 0 << 9 << 200 << 9 << 249;
    QTest::newRow("F09 out 3") << 9 << 2 << 0 << 9 << 150 << 9 << 200;
    QTest::newRow("F09 out 4") << 9 << 3 << 0 << 9 << 101 << 9 << 150;
    QTest::newRow("F09 out 5") << 9 << 4 << 0 << 9 << 50 << 9 << 101;
    QTest::newRow("F09 out 6") << 9 << 5 << 0 << 7 << 0 << 9 << 50;
    // Template 12 falls back to F00's crossovers, but its name becomes "**Default***" rather than
    // F00's "Default", as factoryNames shows.
    QTest::newRow("above 9 is F00") << 12 << 4 << 0 << 0 << 0 << 0 << 300;
}

void TestLXover::factoryCrossovers() {
    QFETCH(int, tpl);
    QFETCH(int, output);
    QFETCH(int, source);
    QFETCH(int, hpSlope);
    QFETCH(int, hpStep);
    QFETCH(int, lpSlope);
    QFETCH(int, lpStep);
    LXover m;
    // Start from a different template so every field has to be written.
    m.LoadFactoryPreset(tpl == 9 ? 1 : 9);
    // For tpl 9 the earlier load is F01, whose output 6 has source 3 and high pass 0/0 where F09
    // has 0 and 7/0, so any field the second load skipped would fail the checks.
    m.LoadFactoryPreset(tpl);
    QCOMPARE(m.GetMixSource(output), source);
    const XoverParams x = m.GetXover(output);
    // The slopes are cast to int so that QCOMPARE compares values of the same type.
    QCOMPARE(int(x.hpSlope), hpSlope);
    QCOMPARE(x.hpFreqIndex, hpStep);
    QCOMPARE(int(x.lpSlope), lpSlope);
    QCOMPARE(x.lpFreqIndex, lpStep);
}

// Each field the template writes is first set away from its default, so template 3 must reset
// gains to 80 on all eight channels, delays and polarity to 0, limiters to {0, 0, 0, 180}, and
// every PEQ band to its step with 24, 35, 0, 0.
void TestLXover::factoryBandsGainsLimiters() {
    LXover m;
    for (int ch = 0; ch < 8; ++ch)
        m.SetGain(ch, 3);
    m.SetDelay(0, 0, 11);
    m.SetDelay(0, 1, 12);
    for (int o = 0; o < 6; ++o) {
        m.SetDelay(1, o, 20 + o);
        m.SetPolarity(o, 1);
        m.SetLimiter(o, LimiterParams{5, 6, 7, 8});
    }
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 8; ++b)
            m.SetPeq(0, i, b, PeqBand{1, 2, 3, 2, 1});
    m.LoadFactoryPreset(3);
    // Inputs and outputs use different step lists: output bands 1 to 4 repeat input steps 101 to
    // 240, but output band 0 is 72 where input band 1 is 71.
    const int inSteps[8] = {21, 71, 101, 170, 199, 240, 265, 274};
    const int outSteps[5] = {72, 101, 170, 199, 240};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(m.GetGain(i), 80);
        QCOMPARE(m.GetDelay(0, i), 0);
        for (int b = 0; b < 8; ++b)
            QCOMPARE(m.GetPeq(0, i, b), (PeqBand{inSteps[b], 24, 35, 0, 0}));
    }
    for (int o = 0; o < 6; ++o) {
        QCOMPARE(m.GetGain(o + 2), 80);
        QCOMPARE(m.GetDelay(1, o), 0);
        QCOMPARE(m.GetPolarity(o), 0);
        QCOMPARE(m.GetLimiter(o), (LimiterParams{0, 0, 0, 180}));
        for (int b = 0; b < 5; ++b)
            QCOMPARE(m.GetPeq(1, o, b), (PeqBand{outSteps[b], 24, 35, 0, 0}));
    }
}

// Mute, bypassAll, the delay units, the preset flags, storedCount and the channel names are all
// set away from their defaults, and after the template load each must still hold its value.
void TestLXover::factoryLeavesOtherFieldsAlone() {
    LXover m;
    m.SetMute(2, 1);
    m.bypassAll = 1;
    m.SetDelayUnit(0, 1);
    m.SetDelayUnit(1, 2);
    m.presetFlags[7] = 1;
    m.storedCount = 4;
    m.presetNumber = 17;
    m.SetChannelName(3, "Tweeter");
    m.LoadFactoryPreset(6);
    QCOMPARE(m.GetMute(2), 1);
    QCOMPARE(int(m.bypassAll), 1);
    QCOMPARE(m.GetDelayUnit(0), 1);
    QCOMPARE(m.GetDelayUnit(1), 2);
    QCOMPARE(int(m.presetFlags[7]), 1);
    QCOMPARE(m.storedCount, 4);
    QCOMPARE(m.GetChannelName(3), QString("Tweeter"));
}

// Templates 0 to 9 pad their names with zero bytes, not the spaces SetPresetName uses; any other
// template number, negatives included, gets "**Default***" in all 12 bytes.
void TestLXover::factoryNames_data() {
    QTest::addColumn<int>("tpl");
    QTest::addColumn<QByteArray>("name"); // all 12 bytes
    QTest::newRow("F00") << 0 << QByteArray("Default\0\0\0\0\0", 12);
    QTest::newRow("F01") << 1 << QByteArray("2x2Way+D\0\0\0\0", 12);
    QTest::newRow("F02") << 2 << QByteArray("2x2Way+P\0\0\0\0", 12);
    QTest::newRow("F03") << 3 << QByteArray("2x3Way\0\0\0\0\0\0", 12);
    QTest::newRow("F04") << 4 << QByteArray("4Way+B\0\0\0\0\0\0", 12);
    QTest::newRow("F05") << 5 << QByteArray("4Way+BP\0\0\0\0\0", 12);
    QTest::newRow("F06") << 6 << QByteArray("5Way+B\0\0\0\0\0\0", 12);
    QTest::newRow("F07") << 7 << QByteArray("5Way+P\0\0\0\0\0\0", 12);
    QTest::newRow("F08") << 8 << QByteArray("5Way+D\0\0\0\0\0\0", 12);
    QTest::newRow("F09") << 9 << QByteArray("6Way\0\0\0\0\0\0\0\0", 12);
    QTest::newRow("12") << 12 << QByteArray("**Default***");
    QTest::newRow("10") << 10 << QByteArray("**Default***");
    QTest::newRow("negative") << -1 << QByteArray("**Default***");
}

void TestLXover::factoryNames() {
    QFETCH(int, tpl);
    QFETCH(QByteArray, name);
    LXover m;
    // Filling the name with twelve X bytes first makes any byte the template leaves unwritten show
    // up in the comparison.
    m.SetPresetName("XXXXXXXXXXXX");
    m.LoadFactoryPreset(tpl);
    QCOMPARE(m.GetPresetName(), name);
}

// Byte 0 picks the page and byte i stands for preset index page * 40 + i - 1, so on page 1 bytes 1
// to 20 set flags 40 to 59, and the 255s in bytes 21 to 40 set nothing.
void TestLXover::presetFlagsPageOne() {
    LXover m;
    std::vector<uint8_t> page(41, 0);
    page[0] = 1;
    for (int i = 1; i <= 20; ++i)
        page[std::size_t(i)] = 255;
    for (int i = 21; i <= 40; ++i)
        page[std::size_t(i)] = 255; // indexes 60..79: no preset
    // A copy taken before the call lets whole arrays be compared afterwards, so the page may
    // change only presetFlags and storedCount.
    const LXover before = m;
    m.ApplyPresetFlagsPage(page);
    for (int n = 0; n < 40; ++n)
        QCOMPARE(int(m.presetFlags[std::size_t(n)]), 0);
    for (int n = 40; n < 60; ++n)
        QCOMPARE(int(m.presetFlags[std::size_t(n)]), 1);
    // In each flag test, storedCount ends equal to the number of flags that are 1, here the 20
    // stored presets on page 1.
    QCOMPARE(m.storedCount, 20);
    // Nothing after the flag table moves.
    QCOMPARE(m.presetName, before.presetName);
    QCOMPARE(m.channelName, before.channelName);
    QCOMPARE(m.mixSource, before.mixSource);
    QVERIFY(m.inPeq == before.inPeq);
    QVERIFY(m.outPeq == before.outPeq);
    QVERIFY(m.limiter == before.limiter);
    QVERIFY(m.xover == before.xover);
    QVERIFY(m.presetImages == before.presetImages);
    QVERIFY(m.rxImage == before.rxImage);
}

// On page 0, byte n + 1 maps to index n, so byte 40 is index 39, and a flag set earlier is cleared
// when its byte is anything but 255.
void TestLXover::presetFlagsPageZeroClears() {
    LXover m;
    m.presetFlags[3] = 1;
    m.presetFlags[4] = 1;
    std::vector<uint8_t> page(41, 0);
    page[0] = 0;
    page[4] = 0;   // preset index 3: cleared
    page[5] = 255; // preset index 4: stays stored, counted
    page[40] = 7;  // anything but 255 is "not stored"
    m.ApplyPresetFlagsPage(page);
    QCOMPARE(int(m.presetFlags[3]), 0);
    QCOMPARE(int(m.presetFlags[4]), 1);
    QCOMPARE(int(m.presetFlags[39]), 0);
    QCOMPARE(m.storedCount, 1);
}

void TestLXover::presetFlagsShortPage() {
    LXover m;
    // An empty page must be accepted without reading byte 0; the short page after it sets only
    // indexes 0 and 1, the ones its two bytes cover.
    m.ApplyPresetFlagsPage({});
    m.ApplyPresetFlagsPage({0, 255, 255});
    QCOMPARE(int(m.presetFlags[0]), 1);
    QCOMPARE(int(m.presetFlags[1]), 1);
    QCOMPARE(int(m.presetFlags[2]), 0);
    QCOMPARE(m.storedCount, 2);
    const LXover before = m;
    std::vector<uint8_t> page(41, 255);
    page[0] = 2; // no such page: every index would be 80 or more
    m.ApplyPresetFlagsPage(page);
    // Page 2 is refused as a whole, even though every byte in it is 255, so the flags and the
    // count stay as they were.
    QVERIFY(m.presetFlags == before.presetFlags);
    QCOMPARE(m.storedCount, 2);
}

// ClearPresetImages must write 0x30 to every byte of every slot, including the last byte of slot
// 79 set just before the call.
void TestLXover::clearPresetImages() {
    LXover m;
    m.presetImages[79][499] = 7;
    m.ClearPresetImages();
    for (const auto& slot : m.presetImages)
        for (auto b : slot)
            QCOMPARE(int(b), 0x30);
}

QTEST_GUILESS_MAIN(TestLXover)
#include "test_lxover.moc"
