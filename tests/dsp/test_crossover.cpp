#include "Channel.h"
#include "Mroutine.h"

#include <QTest>
#include <cmath>

namespace {

double gridHz(int i) {
    return std::pow(24000.0, i / 1024.0);
}

double maxAbs(const FEQ::Curve& c) {
    double m = 0;
    for (double v : c)
        m = std::max(m, std::fabs(v));
    return m;
}

// The slope list texts name each code's family and its slope in dB/oct (6 dB per order).
struct SlopeRow {
    const char* text;
    CrossoverFamily family;
    int order;
    int design;
};

const SlopeRow slopeRows[] = {
    {"BYPASS ", CrossoverFamily::None, 0, 0},
    {"Butterworth -6dB/oct", CrossoverFamily::Butterworth, 1, 1},
    {"Bessel -6dB/oct", CrossoverFamily::Bessel, 1, 9},
    {"Butterworth -12dB/oct", CrossoverFamily::Butterworth, 2, 2},
    {"Bessel -12dB/oct", CrossoverFamily::Bessel, 2, 10},
    {"Link/Riley -12dB/oct", CrossoverFamily::LinkwitzRiley, 2, 17},
    {"Butterworth -18dB/oct", CrossoverFamily::Butterworth, 3, 3},
    {"Bessel -18dB/oct", CrossoverFamily::Bessel, 3, 11},
    {"Butterworth -24dB/oct", CrossoverFamily::Butterworth, 4, 4},
    {"Bessel -24dB/oct", CrossoverFamily::Bessel, 4, 12},
    {"Link/Riley -24dB/oct ", CrossoverFamily::LinkwitzRiley, 4, 18},
    {"Butterworth -30dB/oct", CrossoverFamily::Butterworth, 5, 5},
    {"Bessel -30dB/oct", CrossoverFamily::Bessel, 5, 13},
    {"Butterworth -36dB/oct", CrossoverFamily::Butterworth, 6, 6},
    {"Bessel -36dB/oct", CrossoverFamily::Bessel, 6, 14},
    {"Link/Riley -36dB/oct", CrossoverFamily::LinkwitzRiley, 6, 19},
    {"Butterworth -42dB/oct", CrossoverFamily::Butterworth, 7, 7},
    {"Bessel -42dB/oct", CrossoverFamily::Bessel, 7, 15},
    {"Butterworth -48dB/oct", CrossoverFamily::Butterworth, 8, 8},
    {"Bessel -48dB/oct", CrossoverFamily::Bessel, 8, 16},
    {"Link/Riley -48dB/oct", CrossoverFamily::LinkwitzRiley, 8, 20},
};

// Bessel designs above first order are checked more closely by besselCornerLevel.
bool cornerLevelKnown(const SlopeRow& r) {
    return r.family != CrossoverFamily::Bessel || r.order == 1;
}

void addSlopeRows(bool withHighPass, bool cornerKnownOnly = false) {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("design");
    QTest::addColumn<bool>("highPass");
    for (int code = 0; code < 21; ++code) {
        const SlopeRow& r = slopeRows[code];
        if (cornerKnownOnly && !cornerLevelKnown(r)) continue;
        for (int hp = withHighPass ? 0 : 1; hp < 2; ++hp) {
            const QByteArray name =
                QByteArray::number(code) + " " + r.text + (hp ? " high-pass" : " low-pass");
            QTest::newRow(name.constData())
                << code << int(r.family) << r.order << r.design << bool(hp);
        }
    }
}

} // namespace

class TestCrossover : public QObject {
    Q_OBJECT
  private slots:
    void slopeTable_data();
    void slopeTable();
    void cornerLevel_data();
    void cornerLevel();
    void besselCornerLevel_data();
    void besselCornerLevel();
    void slopeFarBelowHighPass_data();
    void slopeFarBelowHighPass();
    void codesOneAndTwoAreTheSameSection();
    void codeZeroIsFlat();
    void markerSitsAtCorner();
    void badArgumentsChangeNothing_data();
    void badArgumentsChangeNothing();
    void scratchChannelGivesTheSameCurveAndIsLeftFlat_data();
    void scratchChannelGivesTheSameCurveAndIsLeftFlat();
};

void TestCrossover::slopeTable_data() {
    addSlopeRows(false);
}

void TestCrossover::slopeTable() {
    QFETCH(int, code);
    QFETCH(int, family);
    QFETCH(int, order);
    QFETCH(int, design);
    QCOMPARE(DesignOfSlope(code), design);
    const CrossoverDesign& d = CrossoverDesignOf(design);
    QCOMPARE(int(d.family), family);
    QCOMPARE(d.order, order);
    int sectionOrders = 0;
    for (const CrossoverSection& s : d.sections)
        sectionOrders += s.order;
    QCOMPARE(sectionOrders, order);
}

void TestCrossover::cornerLevel_data() {
    addSlopeRows(true, true);
}

// Butterworth designs are 3.01 dB down at the corner, Linkwitz-Riley designs 6.02 dB (the
// square of a Butterworth); the first-order Bessel is the same single section.
void TestCrossover::cornerLevel() {
    QFETCH(int, family);
    QFETCH(int, order);
    QFETCH(int, code);
    QFETCH(bool, highPass);
    double expected = 0;
    if (family == int(CrossoverFamily::Butterworth) ||
        (family == int(CrossoverFamily::Bessel) && order == 1))
        expected = -10 * std::log10(2.0);
    else if (family == int(CrossoverFamily::LinkwitzRiley))
        expected = -20 * std::log10(2.0);
    const int i = 720;
    Channel ch(7, 255);
    QVERIFY(DesignCrossover(highPass, code, gridHz(i), 0, ch));
    const double got = ch.Section(0).curve()[i];
    QVERIFY2(std::fabs(got - expected) <= 0.05, qPrintable(QString::number(got)));
}

void TestCrossover::besselCornerLevel_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("highPass");
    for (int code = 0; code < 21; ++code) {
        const SlopeRow& r = slopeRows[code];
        if (r.family != CrossoverFamily::Bessel) continue;
        for (bool hp : {false, true}) {
            const QByteArray name =
                QByteArray::number(code) + " " + r.text + (hp ? " high-pass" : " low-pass");
            QTest::newRow(name.constData()) << code << hp;
        }
    }
}

// The Bessel sections are those of the textbook tables normalised to 3.01 dB down at the
// corner (the roots of the reverse Bessel polynomial scaled to |H(j1)|^2 = 1/2); rounded to four
// places every design still lies within a few thousandths of a dB of -3.0103 dB there. A
// mistyped coefficient moves the corner further than that.
void TestCrossover::besselCornerLevel() {
    QFETCH(int, code);
    QFETCH(bool, highPass);
    const int i = 720;
    Channel ch(1, 255);
    QVERIFY(DesignCrossover(highPass, code, gridHz(i), 0, ch));
    const double got = ch.Section(0).curve()[i];
    QVERIFY2(std::fabs(got - (-10 * std::log10(2.0))) <= 0.005, qPrintable(QString::number(got)));
}

void TestCrossover::slopeFarBelowHighPass_data() {
    addSlopeRows(false);
}

// Two octave-apart points around 20 Hz, far below a 2 kHz high-pass: each order adds about
// 6.02 dB per octave (20 log10 of the frequency ratio).
void TestCrossover::slopeFarBelowHighPass() {
    QFETCH(int, code);
    QFETCH(int, order);
    const int i1 = 304, i2 = 374;
    Channel ch(1, 255);
    QVERIFY(DesignCrossover(true, code, 2000.0, 0, ch));
    const double rise = ch.Section(0).curve()[i2] - ch.Section(0).curve()[i1];
    const double expected = 20.0 * order * std::log10(gridHz(i2) / gridHz(i1));
    QVERIFY2(std::fabs(rise - expected) < 0.02 * order + 0.02,
             qPrintable(QString("%1 vs %2").arg(rise).arg(expected)));
}

void TestCrossover::codesOneAndTwoAreTheSameSection() {
    for (bool hp : {false, true}) {
        Channel a(1, 0), b(1, 0);
        QVERIFY(DesignCrossover(hp, 1, 1234.0, 0, a));
        QVERIFY(DesignCrossover(hp, 2, 1234.0, 0, b));
        QVERIFY(maxAbs(a.Section(0).curve()) > 1.0);
        for (int i = 0; i < FEQ::Points; ++i)
            QVERIFY(std::fabs(a.Section(0).curve()[i] - b.Section(0).curve()[i]) < 1e-12);
    }
}

void TestCrossover::codeZeroIsFlat() {
    Channel ch(7, 255);
    QVERIFY(DesignCrossover(true, 20, 500.0, 6, ch));
    QVERIFY(maxAbs(ch.Section(6).curve()) > 10);
    QVERIFY(DesignCrossover(true, 0, 500.0, 6, ch));
    QCOMPARE(maxAbs(ch.Section(6).curve()), 0.0);
}

void TestCrossover::markerSitsAtCorner() {
    Channel ch(7, 255);
    ch.Section(0).SetFilter(FEQ_PEAK, 6.0, 100.0, 1.0, 0, 0);
    QVERIFY(DesignCrossover(false, 18, 3000.0, 0, ch));
    QCOMPARE(ch.Section(0).params().freq, 3000.0);
    QCOMPARE(ch.Section(0).params().gain, 0.0);
}

void TestCrossover::badArgumentsChangeNothing_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("slot");
    QTest::newRow("slot past the end") << 3 << 7;
    QTest::newRow("negative slot") << 3 << -1;
    QTest::newRow("code 21") << 21 << 0;
    QTest::newRow("code -1") << -1 << 0;
}

void TestCrossover::badArgumentsChangeNothing() {
    QFETCH(int, code);
    QFETCH(int, slot);
    Channel ch(7, 255);
    ch.Section(0).SetFilter(FEQ_PEAK, 6.0, 100.0, 1.0, 0, 0);
    const FEQ::Curve before = ch.Section(0).curve();
    QVERIFY(!DesignCrossover(true, code, 1000.0, slot, ch));
    QVERIFY(ch.Section(0).curve() == before);
    QCOMPARE(DesignOfSlope(code < 0 || code > 20 ? code : 0), code < 0 || code > 20 ? -1 : 0);
}

void TestCrossover::scratchChannelGivesTheSameCurveAndIsLeftFlat_data() {
    addSlopeRows(true);
}

// Built in a six-section scratch channel, or in a scratch too small for the design, the
// crossover is the same curve; the scratch sections hold the design's corner and are flat
// again afterwards.
void TestCrossover::scratchChannelGivesTheSameCurveAndIsLeftFlat() {
    QFETCH(int, code);
    QFETCH(int, order);
    QFETCH(bool, highPass);
    Channel alone(7, 255), shared(7, 255), cramped(7, 255);
    Channel scratch(6, 255), small(1, 255);
    QVERIFY(DesignCrossover(highPass, code, 850.0, 6, alone));
    QVERIFY(DesignCrossover(highPass, code, 850.0, 6, shared, &scratch));
    QVERIFY(DesignCrossover(highPass, code, 850.0, 6, cramped, &small));
    QVERIFY(shared.Section(6).curve() == alone.Section(6).curve());
    QVERIFY(cramped.Section(6).curve() == alone.Section(6).curve());
    for (int i = 0; i < scratch.SectionCount(); ++i)
        QCOMPARE(maxAbs(scratch.Section(i).curve()), 0.0);
    QCOMPARE(maxAbs(small.Section(0).curve()), 0.0);
    // A design of two or more orders is built from prototype sections in the scratch.
    if (order >= 2) QCOMPARE(scratch.Section(0).params().freq, 850.0);
}

QTEST_GUILESS_MAIN(TestCrossover)
#include "test_crossover.moc"
