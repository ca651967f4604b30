// The complex response of the unit's processing between an input and an output, predictions
// from measurements, the sums of outputs and the time alignment of two ways. Expected values
// come from the filter formulas and from what a delay, an inversion or a sum does to a signal.
#include "Channel.h"
#include "ElectricalPath.h"
#include "MeasuredResponse.h"
#include "MeasurementFile.h"
#include "Mroutine.h"
#include "ResponseSet.h"
#include "TimeAlignment.h"

#include "Lxover.h"
#include "PeqSteps.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Factory preset F00: every band at 0 dB, crossovers "BYPASS", gains 0 dB, no delay.
LXover flatModel() {
    LXover m;
    m.LoadFactoryPreset(0);
    return m;
}

double dBOf(std::complex<double> v) {
    return 20.0 * std::log10(std::abs(v));
}
double degOf(std::complex<double> v) {
    return std::arg(v) * 180.0 / Pi;
}

// The difference of two angles in degrees, folded into (-180, 180].
double angleBetween(double a, double b) {
    return MeasuredResponse::WrapDegrees(a - b);
}

int nearestGridPoint(double hz) {
    return int(std::lround(1024.0 * std::log10(hz) / std::log10(24000.0)));
}

// A measurement with log-spaced points from 20 Hz to 20 kHz: level and phase given per Hz.
Measurement synthetic(const std::function<double(double)>& db,
                      const std::function<double(double)>& phase, int points = 2000) {
    Measurement m;
    m.hasPhase = true;
    for (int k = 0; k < points; ++k) {
        const double f = 20.0 * std::pow(1000.0, k / double(points - 1));
        m.freq.push_back(f);
        m.db.push_back(db(f));
        m.phase.push_back(MeasuredResponse::WrapDegrees(phase(f)));
    }
    return m;
}

Measurement flatMeasurement() {
    return synthetic([](double) { return 0.0; }, [](double) { return 0.0; });
}

using Edit = std::function<void(LXover&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(PeqBand)

class TestResponse : public QObject {
    Q_OBJECT
  private slots:
    void flatSettingsGiveZeroDbAndZeroDegrees_data();
    void flatSettingsGiveZeroDbAndZeroDegrees();
    void magnitudeEqualsThePlottedCurve_data();
    void magnitudeEqualsThePlottedCurve();
    void firstOrderPhaseFollowsTheBilinearFormula();
    void outOfRangeValuesAreTakenAtTheNearestEnd_data();
    void outOfRangeValuesAreTakenAtTheNearestEnd();
    void delayTurnsThePhase();
    void inversionAddsHalfATurn();
    void inputGainAndDelayAreOnThePath();
    void linkwitzRileyWaysSumFlat();
    void measurementIsInterpolatedInLogFrequency();
    void sumsOfOutputs_data();
    void sumsOfOutputs();
    void alignmentFindsTheOffset_data();
    void alignmentFindsTheOffset();
    void alignmentNeedsACrossing();
};

void TestResponse::flatSettingsGiveZeroDbAndZeroDegrees_data() {
    QTest::addColumn<Edit>("edit");
    QTest::newRow("factory preset F00") << Edit([](LXover&) {});
    QTest::newRow("bypassed +12 dB band") << Edit([](LXover& m) {
        m.outPeq[2][1] = PeqBand{170, 48, 35, 0, 1};
        m.inPeq[0][4] = PeqBand{100, 0, 10, 2, 1};
    });
    QTest::newRow("0 dB bands of every type") << Edit([](LXover& m) {
        m.outPeq[2][0] = PeqBand{120, 24, 70, 0, 0};
        m.outPeq[2][1] = PeqBand{60, 24, 35, 1, 0};
        m.outPeq[2][2] = PeqBand{250, 24, 35, 2, 0};
    });
    QTest::newRow("BYPASS crossovers at any corner") << Edit([](LXover& m) {
        m.xover[2] = XoverParams{150, 40, 0, 0};
    });
}

void TestResponse::flatSettingsGiveZeroDbAndZeroDegrees() {
    QFETCH(Edit, edit);
    LXover m = flatModel();
    edit(m);
    const FEQ::ComplexCurve h = ElectricalPath::Path(m, 2, 0);
    for (int i = 0; i < FEQ::Points; ++i) {
        QVERIFY2(std::fabs(dBOf(h[size_t(i)])) < 1e-9, qPrintable(QString::number(i)));
        QVERIFY2(std::fabs(degOf(h[size_t(i)])) < 1e-9, qPrintable(QString::number(i)));
    }
}

// The level of the path is the sum of the curves the channel page draws: each band set on an
// FEQ section from its table values, each crossover designed into a channel slot.
void TestResponse::magnitudeEqualsThePlottedCurve_data() {
    QTest::addColumn<PeqBand>("band");
    QTest::addColumn<int>("hpSlope");
    QTest::addColumn<int>("lpSlope");
    QTest::newRow("peak +6 dB 1 kHz Q 1") << PeqBand{170, 36, 16, 0, 0} << 0 << 0;
    QTest::newRow("peak -9.5 dB 63 Hz Q 12") << PeqBand{51, 5, 59, 0, 0} << 0 << 0;
    QTest::newRow("low shelf -10 dB 100 Hz") << PeqBand{71, 4, 35, 1, 0} << 0 << 0;
    QTest::newRow("high shelf +4 dB 8 kHz") << PeqBand{260, 32, 35, 2, 0} << 0 << 0;
    QTest::newRow("Link/Riley -24 high-pass") << PeqBand{170, 24, 35, 0, 0} << 10 << 0;
    QTest::newRow("Bessel -48 low-pass") << PeqBand{170, 24, 35, 0, 0} << 0 << 19;
    QTest::newRow("Butterworth -18 and -42") << PeqBand{200, 40, 20, 0, 0} << 6 << 16;
    // Slope code 9 as stored: Bessel -24 dB/oct whatever preset the model came from.
    QTest::newRow("Bessel -24 both ways") << PeqBand{170, 24, 35, 0, 0} << 9 << 9;
}

void TestResponse::magnitudeEqualsThePlottedCurve() {
    QFETCH(PeqBand, band);
    QFETCH(int, hpSlope);
    QFETCH(int, lpSlope);
    LXover m = flatModel();
    m.presetNumber = 3;
    m.outPeq[1][3] = band;
    m.xover[1] = XoverParams{110, 200, uint8_t(hpSlope), uint8_t(lpSlope)};

    Channel plotted(7, 255);
    plotted.Section(1).SetFilter(band.type + 1, PeqGainTable[size_t(band.gainIndex)],
                                 PeqFreqTable[size_t(band.freqIndex)],
                                 PeqQTable[size_t(band.qIndex)], 0, 0);
    QVERIFY(DesignCrossover(true, hpSlope, PeqFreqTable[110], 0, plotted));
    QVERIFY(DesignCrossover(false, lpSlope, PeqFreqTable[200], 6, plotted));
    const FEQ::Curve& curve = plotted.Sum();

    const FEQ::ComplexCurve h = ElectricalPath::Path(m, 1, 1);
    for (int i = 0; i < FEQ::Points; ++i)
        if (curve[size_t(i)] > -200)
            QVERIFY2(std::fabs(dBOf(h[size_t(i)]) - curve[size_t(i)]) < 1e-6,
                     qPrintable(QStringLiteral("point %1: %2 against %3")
                                    .arg(i)
                                    .arg(dBOf(h[size_t(i)]))
                                    .arg(curve[size_t(i)])));
}

// A first-order low-pass prewarped to fc has the phase -atan(tan(w/2) / tan(wc/2)), and the
// high-pass of the same corner 90 degrees more.
void TestResponse::firstOrderPhaseFollowsTheBilinearFormula() {
    for (const bool highPass : {false, true}) {
        LXover m = flatModel();
        m.xover[0] = highPass ? XoverParams{150, 300, 1, 0} : XoverParams{0, 150, 0, 1};
        const double K = std::tan(Pi * PeqFreqTable[150] / 48000.0);
        const FEQ::ComplexCurve h = ElectricalPath::Output(m, 0);
        for (int i = 0; i < FEQ::Points; i += 7) {
            const double f = FEQ::GridFrequency(i);
            const double expected =
                -std::atan(std::tan(Pi * f / 48000.0) / K) * 180.0 / Pi + (highPass ? 90.0 : 0.0);
            QVERIFY2(std::fabs(angleBetween(degOf(h[size_t(i)]), expected)) < 1e-6,
                     qPrintable(QString::number(f)));
        }
    }
}

void TestResponse::outOfRangeValuesAreTakenAtTheNearestEnd_data() {
    QTest::addColumn<Edit>("outOfRange");
    QTest::addColumn<Edit>("atTheEnd");
    QTest::newRow("band steps above their ranges") << Edit([](LXover& m) {
        m.outPeq[0][0] = PeqBand{900, 200, 500, 9, 0};
    }) << Edit([](LXover& m) {
        m.outPeq[0][0] = PeqBand{300, 48, 100, 2, 0};
    });
    QTest::newRow("band steps below their ranges") << Edit([](LXover& m) {
        m.inPeq[0][2] = PeqBand{-4, -9, -1, 0, 0};
    }) << Edit([](LXover& m) {
        m.inPeq[0][2] = PeqBand{0, 0, 0, 0, 0};
    });
    QTest::newRow("slope codes and corners") << Edit([](LXover& m) {
        m.xover[0] = XoverParams{-20, 999, 77, 21};
    }) << Edit([](LXover& m) {
        m.xover[0] = XoverParams{0, 300, 20, 20};
    });
    QTest::newRow("gains") << Edit([](LXover& m) {
        m.gain[0] = 300;
        m.gain[2] = -5;
    }) << Edit([](LXover& m) {
        m.gain[0] = 104;
        m.gain[2] = 0;
    });
    QTest::newRow("delays") << Edit([](LXover& m) {
        m.inDelay[0] = -40;
        m.outDelay[0] = 99999;
    }) << Edit([](LXover& m) {
        m.inDelay[0] = 0;
        m.outDelay[0] = 65280;
    });
}

void TestResponse::outOfRangeValuesAreTakenAtTheNearestEnd() {
    QFETCH(Edit, outOfRange);
    QFETCH(Edit, atTheEnd);
    LXover a = flatModel(), b = flatModel();
    outOfRange(a);
    atTheEnd(b);
    const FEQ::ComplexCurve ha = ElectricalPath::Path(a, 0, 0), hb = ElectricalPath::Path(b, 0, 0);
    const FEQ::ComplexCurve flat = ElectricalPath::Path(flatModel(), 0, 0);
    bool differsFromFlat = false;
    for (int i = 0; i < FEQ::Points; ++i) {
        QCOMPARE(ha[size_t(i)], hb[size_t(i)]);
        differsFromFlat = differsFromFlat || std::abs(hb[size_t(i)] - flat[size_t(i)]) > 1e-6;
    }
    QVERIFY(differsFromFlat);
}

// 48 samples are 1 ms: -360 f / 1000 degrees, a half turn at 500 Hz.
void TestResponse::delayTurnsThePhase() {
    LXover m = flatModel();
    m.outDelay[3] = 48;
    const GridResponse r = MeasuredResponse::Alone(ElectricalPath::Path(m, 3, 1));
    for (int i = 0; i < FEQ::Points; ++i) {
        QVERIFY(std::fabs(r.db[size_t(i)]) < 1e-9);
        QVERIFY(r.phase[size_t(i)] > -180.0 && r.phase[size_t(i)] <= 180.0);
        QVERIFY(std::fabs(angleBetween(r.phase[size_t(i)], -0.36 * FEQ::GridFrequency(i))) < 1e-6);
    }
    // The grid points beside 500 Hz lie within 1 % of it: within 2 degrees of a half turn.
    const int near500 = nearestGridPoint(500.0);
    QVERIFY(std::fabs(std::fabs(r.phase[size_t(near500)]) - 180.0) < 2.0);
}

void TestResponse::inversionAddsHalfATurn() {
    LXover m = flatModel();
    m.outPeq[4][2] = PeqBand{150, 40, 20, 0, 0}; // a band whose phase turns
    m.outDelay[4] = 7;
    const FEQ::ComplexCurve normal = ElectricalPath::Path(m, 4, 0);
    m.polarity[4] = 1;
    const FEQ::ComplexCurve inverted = ElectricalPath::Path(m, 4, 0);
    for (int i = 0; i < FEQ::Points; ++i) {
        QVERIFY(std::fabs(dBOf(normal[size_t(i)]) - dBOf(inverted[size_t(i)])) < 1e-9);
        QVERIFY(std::fabs(
                    std::fabs(angleBetween(degOf(inverted[size_t(i)]), degOf(normal[size_t(i)]))) -
                    180.0) < 1e-9);
    }
}

void TestResponse::inputGainAndDelayAreOnThePath() {
    LXover m = flatModel();
    m.gain[1] = 90;    // +5 dB on Input B
    m.inDelay[1] = 10; // -7.5 degrees per 100 Hz
    m.gain[4] = 70;    // -5 dB on Output 3
    const FEQ::ComplexCurve viaB = ElectricalPath::Path(m, 2, 1);
    const FEQ::ComplexCurve viaA = ElectricalPath::Path(m, 2, 0);
    for (int i = 0; i < FEQ::Points; i += 11) {
        const double f = FEQ::GridFrequency(i);
        QVERIFY(std::fabs(dBOf(viaB[size_t(i)])) < 1e-9);
        QVERIFY(std::fabs(angleBetween(degOf(viaB[size_t(i)]), -360.0 * f * 10 / 48000)) < 1e-6);
        QVERIFY(std::fabs(dBOf(viaA[size_t(i)]) + 5.0) < 1e-9);
    }
}

// A Linkwitz-Riley -24 dB/oct low-pass and high-pass at one corner add to a flat level.
void TestResponse::linkwitzRileyWaysSumFlat() {
    LXover m = flatModel();
    m.mixSource = {0, 0, 1, 1, 1, 1};
    m.xover[0] = XoverParams{0, 190, 0, 10};
    m.xover[1] = XoverParams{190, 300, 10, 0};
    ResponseSet set;
    set.SetMeasurement(0, flatMeasurement());
    set.SetMeasurement(1, flatMeasurement());
    set.Recompute(m);
    const GridResponse& sum = set.Sum(0);
    QVERIFY(!sum.empty());
    for (int i = sum.first; i <= sum.last; ++i)
        QVERIFY2(std::fabs(sum.db[size_t(i)]) < 0.01, qPrintable(QString::number(i)));
    // Each way alone is 6 dB down at the corner.
    const int corner = nearestGridPoint(PeqFreqTable[190]);
    QVERIFY(std::fabs(set.Prediction(0).db[size_t(corner)] + 6.02) < 0.15);
    QVERIFY(std::fabs(set.Prediction(1).db[size_t(corner)] + 6.02) < 0.15);
    QVERIFY(set.Sum(1).empty()); // Input B feeds no measured output
}

// Two points, 100 Hz at 0 dB and -170 degrees, 200 Hz at +6 dB and +170 degrees: between them
// the level rises 6 dB per octave and the phase falls on through -180 (20 degrees per octave).
void TestResponse::measurementIsInterpolatedInLogFrequency() {
    Measurement m;
    m.freq = {100.0, 200.0};
    m.db = {0.0, 6.0};
    m.phase = {-170.0, 170.0};
    m.hasPhase = true;
    const MeasuredOnGrid g = MeasuredResponse::OnGrid(m);
    const double perPoint = std::log10(24000.0) / 1024.0;
    QCOMPARE(g.first, int(std::ceil(2.0 / perPoint)));
    QCOMPARE(g.last, int(std::floor(std::log10(200.0) / perPoint)));
    LXover flat = flatModel();
    const GridResponse p = MeasuredResponse::Predict(g, ElectricalPath::Path(flat, 0, 0));
    QCOMPARE(p.first, g.first);
    QCOMPARE(p.last, g.last);
    for (int i = p.first; i <= p.last; ++i) {
        const double octaves = std::log2(FEQ::GridFrequency(i) / 100.0);
        QVERIFY(std::fabs(p.db[size_t(i)] - 6.0 * octaves) < 1e-9);
        QVERIFY(std::fabs(angleBetween(p.phase[size_t(i)], -170.0 - 20.0 * octaves)) < 1e-9);
        QVERIFY(p.phase[size_t(i)] > -180.0 && p.phase[size_t(i)] <= 180.0);
    }
    // A measurement that ends exactly on grid points includes them.
    Measurement onGrid;
    onGrid.freq = {FEQ::GridFrequency(400), FEQ::GridFrequency(410)};
    onGrid.db = {1.0, 1.0};
    onGrid.phase = {0.0, 0.0};
    const MeasuredOnGrid e = MeasuredResponse::OnGrid(onGrid);
    QCOMPARE(e.first, 400);
    QCOMPARE(e.last, 410);
}

void TestResponse::sumsOfOutputs_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<double>("sumDb");     // Input A's sum against one output; -300: cancelled
    QTest::addColumn<bool>("inputBEmpty"); // whether Input B's sum has no output

    QTest::newRow("two identical outputs") << Edit([](LXover&) {}) << 6.0206 << true;
    QTest::newRow("an inverted pair cancels")
        << Edit([](LXover& m) { m.polarity[2] = 1; }) << -300.0 << true;
    QTest::newRow("a muted output is left out")
        << Edit([](LXover& m) { m.mute[2] = 1; }) << 0.0 << true;
    QTest::newRow("an output of Input B is left out")
        << Edit([](LXover& m) { m.mixSource[2] = 1; }) << 0.0 << false;
    QTest::newRow("a Sum bus feeds both inputs' sums")
        << Edit([](LXover& m) { m.mixSource[2] = 2; }) << 6.0206 << false;
}

void TestResponse::sumsOfOutputs() {
    QFETCH(Edit, edit);
    QFETCH(double, sumDb);
    LXover m = flatModel();
    m.mixSource = {0, 1, 0, 1, 1, 1};
    m.outPeq[0][1] = PeqBand{140, 40, 20, 0, 0};
    m.outPeq[2][1] = PeqBand{140, 40, 20, 0, 0};
    // Shaped ways, measured alike: a level that falls 3 dB per octave and a turning phase.
    const Measurement way = synthetic([](double f) { return 90.0 - 3.0 * std::log2(f / 20.0); },
                                      [](double f) { return -0.02 * f; });
    ResponseSet set;
    set.SetMeasurement(0, way);
    set.SetMeasurement(2, way);
    edit(m);
    set.Recompute(m);
    const GridResponse& one = set.PredictionFor(0, 0);
    const GridResponse& sum = set.Sum(0);
    QCOMPARE(sum.first, one.first);
    QCOMPARE(sum.last, one.last);
    for (int i = sum.first; i <= sum.last; ++i) {
        const double level = sum.db[size_t(i)], alone = one.db[size_t(i)];
        if (sumDb < -299) // cancelled: far below either output, whatever rounding leaves
            QVERIFY2(level < alone - 120.0, qPrintable(QString::number(i)));
        else
            QVERIFY2(std::fabs(level - (alone + sumDb)) < 1e-6,
                     qPrintable(QStringLiteral("point %1: %2 against %3")
                                    .arg(i)
                                    .arg(level)
                                    .arg(alone + sumDb)));
    }
    QFETCH(bool, inputBEmpty);
    QCOMPARE(set.Sum(1).empty(), inputBEmpty);
}

// Two ways of a Linkwitz-Riley -24 dB/oct crossover at 2 kHz, measured with the unit flat:
// the low way arrives `lag` samples late, the high way possibly inverted; the high way's
// output starts at startDelay samples.
void TestResponse::alignmentFindsTheOffset_data() {
    QTest::addColumn<int>("lag");
    QTest::addColumn<bool>("highInverted");
    QTest::addColumn<int>("startDelay");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("low way late") << 37 << false << 0 << 37 << false;
    QTest::newRow("high way inverted") << 37 << true << 0 << 37 << true;
    QTest::newRow("high way delayed too much") << 12 << false << 100 << 12 << false;
    QTest::newRow("already aligned") << 0 << false << 0 << 0 << false;
}

void TestResponse::alignmentFindsTheOffset() {
    QFETCH(int, lag);
    QFETCH(bool, highInverted);
    QFETCH(int, startDelay);
    const double fc = 2000.0;
    // Linkwitz-Riley fourth order: |H|^2 = 1 / (1 + (f/fc)^4)^2 in level, phase of two
    // cascaded second-order Butterworth sections.
    auto lrDb = [fc](double f, bool high) {
        const double r = high ? fc / f : f / fc;
        return -20.0 * std::log10(1.0 + std::pow(r, 4));
    };
    auto lrPhase = [fc](double f, bool high) {
        const double x = f / fc;
        const double lp = -2.0 * std::atan2(std::sqrt(2.0) * x, 1.0 - x * x) * 180.0 / Pi;
        return high ? lp + 360.0 : lp; // (-s)^4 / ... : the high way has the low way's phase
    };
    Measurement low =
        synthetic([&](double f) { return 85.0 + lrDb(f, false); },
                  [&](double f) { return lrPhase(f, false) - 360.0 * f * lag / 48000; });
    Measurement high =
        synthetic([&](double f) { return 85.0 + lrDb(f, true); },
                  [&](double f) { return lrPhase(f, true) + (highInverted ? 180.0 : 0.0); });
    LXover m = flatModel();
    m.mixSource = {0, 0, 1, 1, 1, 1};
    m.outDelay[1] = startDelay; // set after the measurement, which was made without it
    ResponseSet set;
    set.SetMeasurement(0, low);
    set.SetMeasurement(1, high);
    set.Recompute(m);
    const TimeAlignment::Result r =
        TimeAlignment::Find(set.Prediction(0), set.Prediction(1), startDelay, false);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY2(std::fabs(r.crossoverHz - fc) < fc * 0.02, qPrintable(QString::number(r.crossoverHz)));
    QFETCH(int, delay);
    QVERIFY2(std::abs(r.delay - delay) <= 1, qPrintable(QString::number(r.delay)));
    QTEST(r.inverted, "inverted");
}

void TestResponse::alignmentNeedsACrossing() {
    const Measurement loud = synthetic([](double) { return 90.0; }, [](double) { return 0.0; });
    const Measurement quiet = synthetic([](double) { return 70.0; }, [](double) { return 0.0; });
    LXover m = flatModel();
    ResponseSet set;
    set.SetMeasurement(0, loud);
    set.SetMeasurement(2, quiet);
    set.Recompute(m);
    const TimeAlignment::Result r =
        TimeAlignment::Find(set.Prediction(0), set.Prediction(2), 0, false);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("The predicted levels of the two outputs do not cross "
                                       "within their measurements"));
}

QTEST_GUILESS_MAIN(TestResponse)
#include "test_response.moc"
