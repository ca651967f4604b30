/*
 * Checks the equaliser section model against worked values: the logarithmic frequency grid and its
 * inverse, flat curves for new sections, zero gain, unknown types and parameters that would divide
 * by zero, peak and shelf levels at chosen frequencies, the corner of first-order filters, and how
 * a channel sums and counts its sections. Each test builds a fresh FEQ or Channel, calls
 * SetFilter, then reads curve() values in dB at indices found with nearestGridPoint.
 */
#include "Channel.h"
#include "Feq.h"

#include <QTest>
#include <cmath>

namespace {

// Grid point i lies at 24000^(i/1024) Hz; the point nearest f is the rounded inverse.
int nearestGridPoint(double f) {
    // Example: f = 1000 gives 1024 × ln 1000 / ln 24000 ≈ 1024 × 6.9078 / 10.0858 ≈ 701.3, so
    // index 701.
    return static_cast<int>(std::lround(1024.0 * std::log(f) / std::log(24000.0)));
}

// Largest magnitude in a curve, 0 when every point is 0; the tests use it to tell a flat curve.
double maxAbs(const FEQ::Curve& c) {
    double m = 0;
    for (double v : c)
        m = std::max(m, std::fabs(v));
    return m;
}

} // namespace

class TestFeq : public QObject {
    Q_OBJECT
  private slots:
    void grid_data();
    void grid();
    void newSectionIsFlat();
    void peakZeroGainIsFlat_data();
    void peakZeroGainIsFlat();
    void peakReachesItsGain_data();
    void peakReachesItsGain();
    void shelves_data();
    void shelves();
    void noFormulaGivesFlatCurve_data();
    void noFormulaGivesFlatCurve();
    void firstOrderCornerIsMinus3dB_data();
    void firstOrderCornerIsMinus3dB();
    void channelSumsItsSections();
    void channelSectionCountClamped_data();
    void channelSectionCountClamped();
};

void TestFeq::grid_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("hz");
    QTest::newRow("first point is 1 Hz") << 0 << 1.0;
    // Index 512 is exponent 1/2, so the middle of the grid is the geometric mean of 1 and 24000.
    QTest::newRow("middle is sqrt(24000)") << 512 << std::sqrt(24000.0);
    // Index 1023 lies one grid step below 24000, so the grid stops short of 24 kHz.
    QTest::newRow("last point just below 24 kHz")
        << 1023 << 24000.0 / std::pow(24000.0, 1.0 / 1024);
}

void TestFeq::grid() {
    QFETCH(int, index);
    QFETCH(double, hz);
    // The tolerance scales with hz because the grid spans 1 Hz to 24 kHz; the second check shows
    // PlotX inverts GridFrequency.
    QVERIFY(std::fabs(FEQ::GridFrequency(index) - hz) < 1e-9 * hz);
    QVERIFY(std::fabs(FEQ::PlotX(hz) - index) < 1e-9);
}

void TestFeq::newSectionIsFlat() {
    FEQ s;
    QCOMPARE(maxAbs(s.curve()), 0.0);
    QCOMPARE(s.params().alpha, 0.0);
    QCOMPARE(s.params().beta, 0.0);
}

void TestFeq::peakZeroGainIsFlat_data() {
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("q");
    QTest::newRow("19.7 Hz Q 0.4") << 19.7 << 0.4;
    QTest::newRow("1 kHz Q 1") << 1000.0 << 1.0;
    // The rows run from a broad Q of 0.4 to a very narrow Q of 128 and from near the bottom of the
    // grid to near its top.
    QTest::newRow("1 kHz Q 128") << 1000.0 << 128.0;
    QTest::newRow("20.16 kHz Q 3") << 20160.0 << 3.0;
}

void TestFeq::peakZeroGainIsFlat() {
    QFETCH(double, freq);
    QFETCH(double, q);
    FEQ s;
    // With gain 0 the peak must be flat to within 1e-9 at every point, whatever its centre and Q.
    s.SetFilter(FEQ_PEAK, 0.0, freq, q, 0, 0);
    QVERIFY2(maxAbs(s.curve()) < 1e-9, qPrintable(QString::number(maxAbs(s.curve()))));
}

void TestFeq::peakReachesItsGain_data() {
    QTest::addColumn<double>("gain");
    QTest::newRow("+6 dB") << 6.0;
    QTest::newRow("-6 dB") << -6.0;
    QTest::newRow("+12 dB") << 12.0;
}

void TestFeq::peakReachesItsGain() {
    QFETCH(double, gain);
    FEQ s;
    s.SetFilter(FEQ_PEAK, gain, 1000.0, 1.0, 0, 0);
    // Grid point 701 lies near 997 Hz rather than exactly at 1000 Hz, hence the 0.05 dB tolerance.
    const double atCentre = s.curve()[static_cast<size_t>(nearestGridPoint(1000.0))];
    QVERIFY2(std::fabs(atCentre - gain) <= 0.05, qPrintable(QString::number(atCentre)));
    // With Q 1 the peak dies away towards both ends of the grid, at 1 Hz and just below 24 kHz.
    QVERIFY(std::fabs(s.curve().front()) < 0.1);
    QVERIFY(std::fabs(s.curve().back()) < 0.1);
}

void TestFeq::shelves_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("lowHz");
    QTest::addColumn<double>("lowDb");
    QTest::addColumn<double>("highHz");
    QTest::addColumn<double>("highDb");
    // A shelf reaches its gain far on its own side and stays near 0 dB far on the other.
    QTest::newRow("low shelf -10 dB at 100 Hz")
        << 2 << -10.0 << 100.0 << 1.0 << -10.0 << 10000.0 << 0.0;
    QTest::newRow("low shelf +10 dB at 100 Hz")
        << 2 << 10.0 << 100.0 << 1.0 << 10.0 << 10000.0 << 0.0;
    // Type 2 is passed for the low-shelf rows and type 3 for the high-shelf rows; 10 Hz lies far
    // below this shelf's corner and 23 kHz far above it.
    QTest::newRow("high shelf +8 dB at 1 kHz")
        << 3 << 8.0 << 1000.0 << 10.0 << 0.0 << 23000.0 << 8.0;
    QTest::newRow("high shelf -8 dB at 1 kHz")
        << 3 << -8.0 << 1000.0 << 10.0 << 0.0 << 23000.0 << -8.0;
}

void TestFeq::shelves() {
    QFETCH(int, type);
    QFETCH(double, gain);
    QFETCH(double, freq);
    QFETCH(double, lowHz);
    QFETCH(double, lowDb);
    QFETCH(double, highHz);
    QFETCH(double, highDb);
    FEQ s;
    // Every shelf row uses Q 3.
    s.SetFilter(type, gain, freq, 3.0, 0, 0);
    const double low = s.curve()[static_cast<size_t>(nearestGridPoint(lowHz))];
    const double high = s.curve()[static_cast<size_t>(nearestGridPoint(highHz))];
    QVERIFY2(std::fabs(low - lowDb) < 0.1, qPrintable(QString::number(low)));
    QVERIFY2(std::fabs(high - highDb) < 0.1, qPrintable(QString::number(high)));
}

void TestFeq::noFormulaGivesFlatCurve_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("beta");
    // Types 0, 4, 17 and -1 get no curve formula, so a section set to any of them must come out
    // flat.
    QTest::newRow("type 0") << 0 << 1.0 << 1.0 << 1.0;
    QTest::newRow("type 4") << 4 << 1.0 << 1.0 << 1.0;
    QTest::newRow("type 17") << 17 << 1.0 << 1.0 << 1.0;
    QTest::newRow("type -1") << -1 << 1.0 << 1.0 << 1.0;
    // Type 10 is flat by design, even with gain 6 dB.
    QTest::newRow("flat type 10") << 10 << 1.0 << 1.0 << 1.0;
    // Parameters the formula would divide by zero with.
    QTest::newRow("peak with Q 0") << 1 << 0.0 << 0.0 << 0.0;
    // Type 11 with alpha 0 and type 13 with beta 0 would divide by zero, so the section falls back
    // to a flat curve.
    QTest::newRow("low-pass 1st order alpha 0") << 11 << 1.0 << 0.0 << 0.0;
    QTest::newRow("Bessel low-pass beta 0") << 13 << 1.0 << 1.0 << 0.0;
}

void TestFeq::noFormulaGivesFlatCurve() {
    QFETCH(int, type);
    QFETCH(double, q);
    QFETCH(double, alpha);
    QFETCH(double, beta);
    FEQ s;
    // A peak is set first so the test can show that the second call clears the old curve instead
    // of leaving it in place.
    s.SetFilter(FEQ_PEAK, 6.0, 1000.0, 1.0, 0, 0); // a curve that is not flat first
    s.SetFilter(type, 6.0, 1000.0, q, alpha, beta);
    QCOMPARE(maxAbs(s.curve()), 0.0);
    // The params keep the requested type even when no formula applied.
    QCOMPARE(s.params().type, type);
}

void TestFeq::firstOrderCornerIsMinus3dB_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("low-pass") << int(FEQ_LOWPASS1);
    QTest::newRow("high-pass") << int(FEQ_HIGHPASS1);
}

void TestFeq::firstOrderCornerIsMinus3dB() {
    QFETCH(int, type);
    // Index 700 is an exact grid point, so the corner frequency fc ≈ 986.7 Hz falls on it with no
    // rounding.
    const int i = 700;
    const double fc = std::pow(24000.0, i / 1024.0);
    FEQ s;
    // Alpha 1 is passed because the first-order formula needs a non-zero alpha; the alpha 0 row
    // above shows that it gives a flat curve.
    s.SetFilter(type, 0, fc, 0.05, 1.0, 0);
    // |1/(1+j)| = 1/sqrt(2): -3.0103 dB; the transform is prewarped to the corner.
    QVERIFY(std::fabs(s.curve()[i] - (-10 * std::log10(2.0))) < 1e-6);
}

void TestFeq::channelSumsItsSections() {
    // Three sections with colour 255, which Colour() returns unchanged.
    Channel ch(3, 255);
    QCOMPARE(ch.Colour(), 255);
    ch.Section(0).SetFilter(FEQ_PEAK, 6.0, 1000.0, 1.0, 0, 0);
    ch.Section(2).SetFilter(FEQ_PEAK, 6.0, 1000.0, 1.0, 0, 0);
    const FEQ::Curve& sum = ch.Sum();
    const int i = nearestGridPoint(1000.0);
    // Two identical +6 dB peaks add up to +12 dB, because the sum adds the dB curves point by
    // point.
    QVERIFY(std::fabs(sum[i] - 12.0) < 0.1);
    QVERIFY(std::fabs(sum[i] - 2 * ch.Section(0).curve()[i]) < 1e-12);
    // Summed() gives the same value as the Sum() just taken.
    QCOMPARE(ch.Summed()[i], sum[i]);
}

void TestFeq::channelSectionCountClamped_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("made");
    QTest::newRow("8 bands") << 8 << 8;
    QTest::newRow("global page") << 60 << 60;
    // Requested counts above 60 are held at 60, and negative counts become 0.
    QTest::newRow("more than 60") << 61 << 60;
    QTest::newRow("negative") << -1 << 0;
}

void TestFeq::channelSectionCountClamped() {
    QFETCH(int, asked);
    QFETCH(int, made);
    Channel ch(asked, 0);
    QCOMPARE(ch.SectionCount(), made);
    // Valid section indices run from 0 to made − 1, so index made is absent.
    QVERIFY(!ch.HasSection(made));
    // Fresh sections are flat, so their sum is flat too, and with zero sections the sum is also
    // flat.
    QCOMPARE(maxAbs(ch.Sum()), 0.0);
}

QTEST_GUILESS_MAIN(TestFeq)
#include "test_feq.moc"
