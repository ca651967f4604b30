// The unit's vocabulary: channel words, preset labels and lines, step values and limiter texts,
// and the slope a crossover list shows. Expected values come from the unit's step encodings
// and the texts its editor shows.
#include "PeqSteps.h"
#include "UnitWords.h"

#include <QtTest>

#include <cmath>

// Data-driven QtTest slots check UnitWords' texts and PeqSteps' step conversions against fixed
// expected tables. Each `_data` slot declares columns and rows, and its twin slot fetches one row
// at a time and compares. Several slots also check that a conversion inverts, for example a tag
// back to its channel, a label back to its preset number, or a step's frequency back to its index.
// The slots share no state, so they can run in any order.
class TestUnitWords : public QObject {
    Q_OBJECT
  private slots:
    // Channels 0 and 1 are inputs A and B, and 2 to 7 are outputs 1 to 6, so output 6 is channel
    // 7. The rows -1 and 8 sit one past each end and expect all four words to be empty.
    void channelWords_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("designed");
        QTest::addColumn<QString>("tag");
        QTest::newRow("input A") << 0 << "Input A"
                                 << "In A"
                                 << "InPutA"
                                 << "InA";
        QTest::newRow("input B") << 1 << "Input B"
                                 << "In B"
                                 << "InPutB"
                                 << "InB";
        QTest::newRow("output 1") << 2 << "Output 1"
                                  << "Out 1"
                                  << "OutPut1"
                                  << "Out1";
        QTest::newRow("output 6") << 7 << "Output 6"
                                  << "Out 6"
                                  << "OutPut6"
                                  << "Out6";
        QTest::newRow("below") << -1 << ""
                               << ""
                               << ""
                               << "";
        QTest::newRow("above") << 8 << ""
                               << ""
                               << ""
                               << "";
    }
    void channelWords() {
        QFETCH(int, channel);
        QFETCH(QString, words);
        QFETCH(QString, shortName);
        QFETCH(QString, designed);
        QFETCH(QString, tag);
        QCOMPARE(UnitWords::ChannelWords(channel), words);
        QCOMPARE(UnitWords::ChannelShortName(channel), shortName);
        QCOMPARE(UnitWords::DesignedChannelName(channel), designed);
        QCOMPARE(UnitWords::ChannelTag(channel), tag);
        // The lookup is given the lowercased tag, so ChannelOfTag must match without regard to
        // case. Empty tags are skipped because an out-of-range channel has no tag to map back.
        if (!tag.isEmpty()) QCOMPARE(UnitWords::ChannelOfTag(tag.toLower()), channel);
    }

    // Numbers 0 to 9 are factory presets F00 to F09, and 10 to 69 are user presets U00 to U59,
    // labelled with the number minus 10. For example, 15 gives U05.
    void presetLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("number");
        QTest::newRow("F00") << "F00" << 0;
        QTest::newRow("F03") << "F03" << 3;
        QTest::newRow("F09") << "F09" << 9;
        QTest::newRow("U00") << "U00" << 10;
        QTest::newRow("U05") << "U05" << 15;
        QTest::newRow("U59") << "U59" << 69;
    }
    void presetLabels() {
        QFETCH(QString, label);
        QFETCH(int, number);
        QCOMPARE(UnitWords::PresetLabel(number), label);
        QCOMPARE(UnitWords::PresetOfLabel(label), number);
        // Parsing must ignore case: "u59" gives 69 just as "U59" does.
        QCOMPARE(UnitWords::PresetOfLabel(label.toLower()), number);
    }

    // Each text is refused with -1: a factory or user number past its last preset, bare digits
    // with no letter, an unknown letter, and the empty string.
    void presetLabelsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("factory beyond 9") << "F10";
        QTest::newRow("user beyond 59") << "U60";
        QTest::newRow("number beyond 69") << "70";
        QTest::newRow("other letter") << "X05";
        QTest::newRow("empty") << "";
    }
    void presetLabelsRefused() {
        QFETCH(QString, text);
        QCOMPARE(UnitWords::PresetOfLabel(text), -1);
    }

    // Factory lines put a space on both sides of the colon ("F03 : Vocal"), while user lines put
    // one only before it ("U00 :Live"). The name is copied unchanged, trailing spaces included.
    void presetLines_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("F03") << 3 << "Vocal"
                             << "F03 : Vocal";
        QTest::newRow("U00") << 10 << "Live"
                             << "U00 :Live";
        QTest::newRow("U09") << 19 << "A"
                             << "U09 :A";
        QTest::newRow("U15 keeps trailing spaces") << 25 << "ROCK  "
                                                   << "U15 :ROCK  ";
        QTest::newRow("U59") << 69 << "Last"
                             << "U59 :Last";
    }
    void presetLines() {
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(QString, line);
        QCOMPARE(UnitWords::PresetLine(number, name), line);
    }

    // Frequency, Q and band gain of a step, the index taken at the nearest end of its range.
    void stepValues_data() {
        QTest::addColumn<int>("which"); // 0 frequency, 1 Q, 2 band gain
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("value");
        // Frequency steps run 0 to 300, with 170 at 1 kHz. For example, step 168 is 1000 *
        // 2^(-2/30) ≈ 954.8. Q runs 0 to 100, with 35 giving 3.0. Band gain runs 0 to 48 in 0.5 dB
        // steps centred on 24, so step 23 is -0.5 dB.
        QTest::newRow("lowest frequency") << 0 << 0 << 19.7;
        QTest::newRow("954.8 Hz") << 0 << 168 << 954.8;
        QTest::newRow("977.2 Hz") << 0 << 169 << 977.2;
        QTest::newRow("1 kHz") << 0 << 170 << 1000.0;
        QTest::newRow("16 kHz") << 0 << 290 << 16000.0;
        QTest::newRow("highest frequency") << 0 << 300 << 20160.0;
        QTest::newRow("frequency below") << 0 << -4 << 19.7;
        QTest::newRow("frequency above") << 0 << 65535 << 20160.0;
        QTest::newRow("lowest Q") << 1 << 0 << 0.4;
        QTest::newRow("initial Q") << 1 << 35 << 3.0;
        QTest::newRow("highest Q") << 1 << 100 << 128.0;
        QTest::newRow("Q above") << 1 << 101 << 128.0;
        QTest::newRow("Q below") << 1 << -1 << 0.4;
        QTest::newRow("-12 dB") << 2 << 0 << -12.0;
        QTest::newRow("-0.5 dB") << 2 << 23 << -0.5;
        QTest::newRow("0 dB") << 2 << 24 << 0.0;
        QTest::newRow("+12 dB") << 2 << 48 << 12.0;
        QTest::newRow("gain above") << 2 << 60 << 12.0;
        QTest::newRow("gain below") << 2 << -3 << -12.0;
    }
    void stepValues() {
        QFETCH(int, which);
        QFETCH(int, index);
        QFETCH(double, value);
        // `which` picks the conversion. QCOMPARE on doubles is a fuzzy compare, so each table
        // value only has to match to about a dozen significant digits.
        const double got = which == 0   ? StepFrequency(index)
                           : which == 1 ? StepQ(index)
                                        : StepGainDb(index);
        QCOMPARE(got, value);
    }

    // Each step's own frequency 1000 * 2^((i - 170) / 30), snapped as a band control snaps it,
    // lands on the step itself, and the step of a table frequency is its own index.
    void stepFrequencyRoundTrip() {
        for (int i = 0; i < int(PeqFreqTable.size()); ++i) {
            // Snapping the exact formula frequency must land on step i. This fails for any table
            // entry that is rounded so far that it sits nearer a neighbouring step.
            QCOMPARE(SnapFrequencyIndex(StepHz(i)), i);
            QCOMPARE(frequencyStep(StepFrequency(i)), i);
        }
    }

    // StepHz is the plain formula with no table and no clamp. Step 320 is 1000 * 2^(150/30) =
    // 32000 Hz and step 110 is 1000 * 2^(-60/30) = 250 Hz.
    void stepHz_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("hz");
        QTest::newRow("1 kHz") << 170 << 1000.0;
        QTest::newRow("an octave up") << 200 << 2000.0;
        QTest::newRow("two octaves down") << 110 << 250.0;
        QTest::newRow("beyond the table") << 320 << 32000.0;
    }
    void stepHz() {
        QFETCH(int, index);
        QFETCH(double, hz);
        // A relative tolerance of 1e-9 allows for pow rounding. The failure message prints the
        // value actually returned.
        QVERIFY2(std::fabs(StepHz(index) - hz) < 1e-9 * hz,
                 qPrintable(QString::number(StepHz(index))));
    }

    // The index is 24 plus two per dB, rounded. For example, +1.5 dB gives 24 + 3 = 27, and 0.25
    // dB gives 24.5, which rounds up to 25.
    void bandGainIndex_data() {
        QTest::addColumn<double>("dB");
        QTest::addColumn<int>("index");
        QTest::newRow("-12 dB") << -12.0 << 0;
        QTest::newRow("0 dB") << 0.0 << 24;
        QTest::newRow("+1.5 dB") << 1.5 << 27;
        QTest::newRow("+12 dB") << 12.0 << 48;
        QTest::newRow("a quarter rounds away from zero") << 0.25 << 25;
    }
    void bandGainIndex() {
        QFETCH(double, dB);
        QFETCH(int, index);
        QCOMPARE(BandGainIndex(dB), index);
    }

    // A code is 0.5 dB per step from -40 dB at code 0, so the value is (code - 80) / 2 dB. For
    // example, 104 gives +12 and 79 gives -0.5. Codes outside 0 to 104 take the nearest end.
    void channelGain_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("dB");
        QTest::newRow("0 dB") << 80 << 0.0;
        QTest::newRow("-40 dB") << 0 << -40.0;
        QTest::newRow("+12 dB") << 104 << 12.0;
        QTest::newRow("-0.5 dB") << 79 << -0.5;
        QTest::newRow("above the range") << 200 << 12.0;
        QTest::newRow("below the range") << -5 << -40.0;
    }
    void channelGain() {
        QFETCH(int, code);
        QFETCH(double, dB);
        QCOMPARE(UnitWords::ChannelGainDb(code), dB);
    }

    // The threshold is (value - 180) / 2 dB, shown with one decimal. At 0 dB a space stands where
    // the minus sign would be. A ratio value v reads "1:" followed by v + 1, except 99, which
    // reads "Limit". Times are the plain number followed by "ms".
    void limiterTexts_data() {
        QTest::addColumn<int>("which"); // 0 threshold, 1 ratio, 2 time
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("threshold -90 dB") << 0 << 0 << "-90.0dB";
        QTest::newRow("threshold -40 dB") << 0 << 100 << "-40.0dB";
        QTest::newRow("threshold -0.5 dB") << 0 << 179 << "-0.5dB";
        QTest::newRow("threshold 0 dB") << 0 << 180 << " 0.0dB";
        QTest::newRow("ratio 1:1") << 1 << 0 << "1:1";
        QTest::newRow("ratio 1:4") << 1 << 3 << "1:4";
        QTest::newRow("ratio 1:99") << 1 << 98 << "1:99";
        QTest::newRow("ratio Limit") << 1 << 99 << "Limit";
        QTest::newRow("no time") << 2 << 0 << "0ms";
        QTest::newRow("release 999") << 2 << 999 << "999ms";
    }
    void limiterTexts() {
        QFETCH(int, which);
        QFETCH(int, value);
        QFETCH(QString, text);
        const QString got = which == 0   ? UnitWords::ThresholdText(value)
                            : which == 1 ? UnitWords::RatioText(value)
                                         : UnitWords::MillisecondsText(value);
        QCOMPARE(got, text);
    }

    // Codes above 20 show as 20; while a factory preset's codes are raised, a non-zero code
    // shows one lower (after the limit).
    void shownSlope_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<int>("shown");
        QTest::newRow("as stored") << 5 << false << 5;
        QTest::newRow("above 20") << 25 << false << 20;
        QTest::newRow("raised") << 5 << true << 4;
        QTest::newRow("raised bypass stays") << 0 << true << 0;
        // For example, code 21 is first limited to 20 and then lowered to 19.
        QTest::newRow("raised above 20") << 21 << true << 19;
        QTest::newRow("raised 1 becomes bypass") << 1 << true << 0;
    }
    void shownSlope() {
        QFETCH(int, code);
        QFETCH(bool, raised);
        QFETCH(int, shown);
        QCOMPARE(UnitWords::ShownSlope(code, raised), shown);
    }

    // Raising applies only while the model has not been filled and the preset is a factory one (0
    // to 9). Preset 10, the first user preset, and any preset after the fill are not raised.
    void factorySlopesRaised_data() {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("raised");
        QTest::newRow("factory before the first fill") << false << 3 << true;
        QTest::newRow("last factory before the first fill") << false << 9 << true;
        QTest::newRow("user before the first fill") << false << 10 << false;
        QTest::newRow("factory after the first fill") << true << 3 << false;
    }
    void factorySlopesRaised() {
        QFETCH(bool, filled);
        QFETCH(int, preset);
        QFETCH(bool, raised);
        QCOMPARE(UnitWords::FactorySlopesRaised(filled, preset), raised);
    }
};

// The moc include is needed because TestUnitWords declares Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(TestUnitWords)
#include "test_unitwords.moc"
