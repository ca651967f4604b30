/*
 * Checks the parametric-EQ step tables and conversions in PeqSteps.h. The 301-entry frequency
 * table must be the 170 low entries in Hz followed by the 131 high entries in kHz, and every step
 * follows a one-thirtieth-octave rule. The functions that turn frequencies, Q values and gains
 * into step indices and text must clamp, snap and break ties as the rows expect. Each data
 * function feeds rows through QFETCH to the test of the same name, so a new case is one more row.
 */
#include "PeqSteps.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestPeqSteps : public QObject {
    Q_OBJECT
  private slots:
    void tableShapes();
    void tableEntries_data();
    void tableEntries();
    void lowStepsFollowTheOctaveRule();
    void highStepsAreRaisedToTensOfHz();
    void frequencyStepGivesEveryEntryItsOwnIndex();
    void frequencyStepClamps_data();
    void frequencyStepClamps();
    void snapFrequency_data();
    void snapFrequency();
    void qIndex_data();
    void qIndex();
    void gainIndex_data();
    void gainIndex();
    void formatDoublePre_data();
    void formatDoublePre();
    void texts_data();
    void texts();
    void converedIndex_data();
    void converedIndex();
    void isDigits_data();
    void isDigits();
};

void TestPeqSteps::tableShapes() {
    // 170 low entries plus 131 high entries make exactly the 301 frequency steps, with no overlap
    // between the two parts.
    QCOMPARE(PeqFreqTable.size(), std::size_t(301));
    QCOMPARE(PeqLowFreqTable.size(), std::size_t(170));
    QCOMPARE(PeqHighFreqTable.size(), std::size_t(131));
    QCOMPARE(PeqQTable.size(), std::size_t(101));
    QCOMPARE(PeqGainTable.size(), std::size_t(49));
    // Strictly rising tables: no two steps share a value, so each value can name exactly one
    // index.
    for (std::size_t i = 1; i < PeqFreqTable.size(); ++i)
        QVERIFY2(PeqFreqTable[i] > PeqFreqTable[i - 1], qPrintable(QString::number(i)));
    for (std::size_t i = 1; i < PeqQTable.size(); ++i)
        QVERIFY2(PeqQTable[i] > PeqQTable[i - 1], qPrintable(QString::number(i)));
    for (std::size_t i = 0; i < 170; ++i)
        QCOMPARE(PeqLowFreqTable[i], PeqFreqTable[i]);
    // The high table holds the same steps in kHz, so entry k times 1000 is entry 170 + k (1.03 *
    // 1000 = 1030 at index 171). A tolerance is used because the product need not be exact in
    // binary floating point.
    for (std::size_t k = 0; k < 131; ++k)
        QVERIFY(std::fabs(PeqHighFreqTable[k] * 1000.0 - PeqFreqTable[170 + k]) < 1e-9);
}

void TestPeqSteps::tableEntries_data() {
    QTest::addColumn<int>("which"); // 0 frequency, 1 Q, 2 gain, 3 high kHz
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    // Rows sit at the table edges and boundaries: 169/170 are the last 0.1 Hz step and the first
    // 10 Hz step, and 200/230/260 are the lifted octave points.
    QTest::newRow("f0") << 0 << 0 << 19.7;
    QTest::newRow("f69") << 0 << 69 << 96.9;
    QTest::newRow("f169") << 0 << 169 << 977.2;
    QTest::newRow("f170") << 0 << 170 << 1000.0;
    QTest::newRow("f200") << 0 << 200 << 2010.0;
    QTest::newRow("f230") << 0 << 230 << 4010.0;
    QTest::newRow("f260") << 0 << 260 << 8010.0;
    QTest::newRow("f290") << 0 << 290 << 16000.0;
    QTest::newRow("f300") << 0 << 300 << 20160.0;
    QTest::newRow("q0") << 1 << 0 << 0.4;
    QTest::newRow("q20") << 1 << 20 << 1.26;
    QTest::newRow("q35") << 1 << 35 << 3.0;
    QTest::newRow("q69") << 1 << 69 << 21.0;
    QTest::newRow("q70") << 1 << 70 << 23.0;
    QTest::newRow("q100") << 1 << 100 << 128.0;
    QTest::newRow("g0") << 2 << 0 << -12.0;
    QTest::newRow("g23") << 2 << 23 << -0.5;
    QTest::newRow("g24") << 2 << 24 << 0.0;
    QTest::newRow("g48") << 2 << 48 << 12.0;
    QTest::newRow("khz0") << 3 << 0 << 1.0;
    QTest::newRow("khz1") << 3 << 1 << 1.03;
    QTest::newRow("khz130") << 3 << 130 << 20.16;
}

void TestPeqSteps::tableEntries() {
    QFETCH(int, which);
    QFETCH(int, index);
    QFETCH(double, value);
    const auto i = static_cast<std::size_t>(index);
    const double got = which == 0   ? PeqFreqTable[i]
                       : which == 1 ? PeqQTable[i]
                       : which == 2 ? PeqGainTable[i]
                                    : PeqHighFreqTable[i];
    QVERIFY2(std::fabs(got - value) < 1e-9, qPrintable(QString::number(got)));
}

// Below 1 kHz every step is 1000 * 2^((i - 170) / 30) rounded to 0.1 Hz (an exact half, as
// 31.25 Hz at index 20, may have gone either way).
void TestPeqSteps::lowStepsFollowTheOctaveRule() {
    for (int i = 0; i < 170; ++i) {
        // Worked values: i = 140 gives 1000 * 2^-1 = 500 exactly, and i = 20 gives 1000 * 2^-5 =
        // 31.25, the half case. A tolerance of 0.05 accepts rounding to the nearest 0.1 Hz in
        // either direction.
        const double exact = 1000.0 * std::pow(2.0, (i - 170) / 30.0);
        QVERIFY2(std::fabs(PeqFreqTable[std::size_t(i)] - exact) <= 0.05 + 1e-9,
                 qPrintable(QString::number(i)));
    }
}

// From 1 kHz on every step is 1000 * 2^((i - 170) / 30) raised to a multiple of 10 Hz: never
// below that value and less than 10 Hz above it, except that an exact octave point above
// 1 kHz other than 16 kHz (2000, 4000, 8000) sits a full 10 Hz higher.
void TestPeqSteps::highStepsAreRaisedToTensOfHz() {
    for (int i = 170; i <= 300; ++i) {
        const double entry = PeqFreqTable[std::size_t(i)];
        const double exact = 1000.0 * std::pow(2.0, (i - 170) / 30.0);
        const QByteArray where = QByteArray::number(i) + " " + QByteArray::number(entry);
        // Exact fmod comparison is sound because multiples of 10 in this range are stored exactly
        // as doubles.
        QVERIFY2(std::fmod(entry, 10.0) == 0.0, where.constData());
        QVERIFY2(entry >= exact - 1e-6, where.constData());
        // At i = 200 the exact value is 2000 but the table holds 2010. At i = 290 the exact value
        // is 16000 and the table holds 16000, so 290 is not in this list.
        const bool octaveLifted = i == 200 || i == 230 || i == 260;
        if (octaveLifted)
            QVERIFY2(std::fabs(entry - exact - 10.0) < 1e-6, where.constData());
        else
            QVERIFY2(entry - exact < 10.0, where.constData());
    }
}

void TestPeqSteps::frequencyStepGivesEveryEntryItsOwnIndex() {
    // Every table value must map back to its own index, including the closely spaced low steps
    // only about 0.5 Hz apart at the bottom.
    for (int i = 0; i <= 300; ++i)
        QVERIFY2(frequencyStep(PeqFreqTable[std::size_t(i)]) == i, qPrintable(QString::number(i)));
}

void TestPeqSteps::frequencyStepClamps_data() {
    QTest::addColumn<double>("f");
    QTest::addColumn<int>("step");
    // Anything below the first entry (zero, negative and NaN too) clamps to step 0; anything above
    // the last entry, infinity included, clamps to 300.
    QTest::newRow("1 Hz") << 1.0 << 0;
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("negative") << -50.0 << 0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("40 kHz") << 40000.0 << 300;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 300;
    QTest::newRow("one octave up") << 2000.0 << 200;
    // 500 Hz is exactly 1000 * 2^(-30/30), the value at step 140. 2000 Hz lies between 1960 (step
    // 199) and 2010 (step 200) and is nearer 2010.
    QTest::newRow("one octave down") << 500.0 << 140;
}

void TestPeqSteps::frequencyStepClamps() {
    QFETCH(double, f);
    QFETCH(int, step);
    QCOMPARE(frequencyStep(f), step);
}

void TestPeqSteps::snapFrequency_data() {
    QTest::addColumn<double>("f");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // Rounds to 1000.0 but lies below 1 kHz: searched among the Hz steps.
    QTest::newRow("999.96") << 999.96 << 169 << "977.2Hz";
    QTest::newRow("1004.9") << 1004.9 << 170 << "1.00KHz";
    // 1.04 kHz is equally far from 1.03 and 1.05: the lower step wins.
    QTest::newRow("1040") << 1040.0 << 171 << "1.03KHz";
    QTest::newRow("25000") << 25000.0 << 300 << "20.16KHz";
    QTest::newRow("1") << 1.0 << 0 << "19.7Hz";
    QTest::newRow("250") << 250.0 << 110 << "250.0Hz";
    // 250 Hz is step 110 (1000 * 2^(-60/30)); step 111 is about 257.7 Hz, so 251 snaps down.
    QTest::newRow("251") << 251.0 << 110 << "250.0Hz";
    QTest::newRow("2000") << 2000.0 << 200 << "2.01KHz";
    QTest::newRow("16000") << 16000.0 << 290 << "16.00KHz";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 300 << "20.16KHz";
}

void TestPeqSteps::snapFrequency() {
    QFETCH(double, f);
    QFETCH(int, index);
    QFETCH(QString, text);
    const int got = SnapFrequencyIndex(f);
    QCOMPARE(got, index);
    // Formatting the snapped entry checks the text rule as well: below 1 kHz one decimal plus
    // "Hz", from 1 kHz on two decimals plus "KHz".
    QCOMPARE(Covert_freQ_to_EQFreqs(PeqFreqTable[std::size_t(got)]), text);
}

void TestPeqSteps::qIndex_data() {
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("index");
    // 1.28 is midway between 1.26 (index 20) and 1.30 (index 21), and 22 is midway between 21 and
    // 23. Both ties go to the lower index.
    QTest::newRow("1.28 tie goes low") << 1.28 << 20;
    QTest::newRow("exact 3") << 3.0 << 35;
    QTest::newRow("22 tie goes low") << 22.0 << 69;
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("0.1") << 0.1 << 0;
    QTest::newRow("200") << 200.0 << 100;
    QTest::newRow("500") << 500.0 << 100;
    QTest::newRow("1.27 nearer 1.26") << 1.27 << 20;
    QTest::newRow("1.29 nearer 1.3") << 1.29 << 21;
}

void TestPeqSteps::qIndex() {
    QFETCH(double, q);
    QFETCH(int, index);
    QCOMPARE(QToIndex(q), index);
    // Both Q lookups must agree on every row.
    QCOMPARE(NearestQIndex(q), index);
}

void TestPeqSteps::gainIndex_data() {
    QTest::addColumn<double>("gain");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // Gain steps are half a dB from -12 dB at index 0, so the index is (gain + 12) * 2. For
    // example, +0.25 gives 24.5 and ties down to 24, -0.25 gives 23.5 and ties to 23, and 1.6
    // gives 27.2 and becomes 27. ±20 clamps to 0 and 48.
    QTest::newRow("+0.25 tie goes low") << 0.25 << 24 << "0dB";
    QTest::newRow("-0.25 tie goes low") << -0.25 << 23 << "-0.5dB";
    QTest::newRow("-20") << -20.0 << 0 << "-12dB";
    QTest::newRow("+20") << 20.0 << 48 << "12dB";
    QTest::newRow("1.5") << 1.5 << 27 << "1.5dB";
    QTest::newRow("1.6") << 1.6 << 27 << "1.5dB";
}

void TestPeqSteps::gainIndex() {
    QFETCH(double, gain);
    QFETCH(int, index);
    QFETCH(QString, text);
    const int got = GainToIndex(gain);
    QCOMPARE(got, index);
    // Whole dB values print without a decimal ("0dB", "12dB"); half steps keep one ("1.5dB").
    QCOMPARE(GainValueText(PeqGainTable[std::size_t(got)]), text);
}

void TestPeqSteps::formatDoublePre_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // 1.2349 to two decimals: only the third decimal, 4, decides, and the 9 after it does not
    // carry, so the result is 1.23.
    QTest::newRow("only the next digit decides") << 2 << 1.2349 << 1.23;
    // 999.96 to one decimal gives 1000.0, the rounding behind the "999.96" snap row.
    QTest::newRow("round up") << 1 << 999.96 << 1000.0;
    QTest::newRow("sign kept") << 1 << -2.46 << -2.5;
    QTest::newRow("down") << 1 << 19.74 << 19.7;
    QTest::newRow("zero decimals") << 0 << 7.6 << 8.0;
    QTest::newRow("already exact") << 2 << 1.04 << 1.04;
}

void TestPeqSteps::formatDoublePre() {
    QFETCH(int, n);
    QFETCH(double, x);
    QFETCH(double, expected);
    QVERIFY2(std::fabs(FormatDoublePre(n, x) - expected) < 1e-12,
             qPrintable(QString::number(FormatDoublePre(n, x), 'g', 17)));
}

void TestPeqSteps::texts_data() {
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    // These rows are computed when the data function runs and compared as strings. duplStr(n)
    // gives "0." followed by n zeros.
    QTest::newRow("duplStr 1") << duplStr(1) << "0.0";
    QTest::newRow("duplStr 3") << duplStr(3) << "0.000";
    QTest::newRow("ToStr 1") << FormatDoublePreToStr(1, 19.66) << "19.7";
    QTest::newRow("ToStr 2") << FormatDoublePreToStr(2, 3.0) << "3.00";
    QTest::newRow("1000 Hz") << Covert_freQ_to_EQFreqs(1000.0) << "1.00KHz";
    QTest::newRow("20160 Hz") << Covert_freQ_to_EQFreqs(20160.0) << "20.16KHz";
    QTest::newRow("19.7 Hz") << Covert_freQ_to_EQFreqs(19.7) << "19.7Hz";
    // Whole Q values print without decimals ("3", "128"); 0.42 keeps two.
    QTest::newRow("Q 0.42") << QValueText(0.42) << "0.42";
    QTest::newRow("Q 3") << QValueText(3.0) << "3";
    QTest::newRow("Q 128") << QValueText(128.0) << "128";
    QTest::newRow("gain 0") << GainValueText(0.0) << "0dB";
}

void TestPeqSteps::texts() {
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

void TestPeqSteps::converedIndex_data() {
    QTest::addColumn<int>("part");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("index");
    // Part 0 looks up an exact Hz value in the low table. Part 1 looks up a kHz value in the high
    // table, offset by 170, so high entry 130 is index 300. A value missing from the chosen part,
    // or a part other than 0 or 1, gives -1.
    QTest::newRow("low first") << 0 << 19.7 << 0;
    QTest::newRow("low last") << 0 << 977.2 << 169;
    QTest::newRow("high first") << 1 << PeqHighFreqTable[0] << 170;
    QTest::newRow("high last") << 1 << PeqHighFreqTable[130] << 300;
    QTest::newRow("not an entry") << 0 << 20.0 << -1;
    QTest::newRow("Hz value in kHz part") << 1 << 1000.0 << -1;
    QTest::newRow("unknown part") << 2 << 19.7 << -1;
}

void TestPeqSteps::converedIndex() {
    QFETCH(int, part);
    QFETCH(double, value);
    QFETCH(int, index);
    QCOMPARE(convered_freqs_To_Index(part, value), index);
}

void TestPeqSteps::isDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");
    QTest::newRow("123") << "123" << true;
    QTest::newRow("12a") << "12a" << false;
    // Empty text counts as digits.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("space") << "1 2" << false;
    QTest::newRow("minus") << "-1" << false;
    // U+0661 is a Unicode digit but outside ASCII 0-9, and it is rejected just like a sign or a
    // space.
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0661)) << false;
}

void TestPeqSteps::isDigits() {
    QFETCH(QString, text);
    QFETCH(bool, digits);
    QCOMPARE(IsDigits(text), digits);
}

QTEST_GUILESS_MAIN(TestPeqSteps)
#include "test_peqsteps.moc"
