// Fitting a channel's equaliser to a target. The known answers are measurements made by
// applying the inverse of bands the unit can hold to a flat driver: the fit must find bands
// that undo them. The other cases are driver and room faults that no band of the unit matches
// exactly: the fit must improve them within the constraints it was given.
#include "EqFit.h"

#include "BandsLevel.h"
#include "Feq.h"
#include "Lxover.h"
#include "MeasurementFile.h"
#include "PeqSteps.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using Grids = std::array<const MeasuredOnGrid*, LXover::kOutputs>;
using Level = std::function<double(double)>; // dB at a frequency in Hz

// Factory preset F00: every band flat, crossovers "BYPASS", 0 dB, no delay.
LXover flatModel() {
    LXover m;
    m.LoadFactoryPreset(0);
    return m;
}

// A measurement at the grid's own frequencies from lo to hi Hz, phase 0.
Measurement onGridPoints(const std::function<double(int)>& dbAtPoint, double lo, double hi) {
    Measurement m;
    m.hasPhase = true;
    for (int i = 0; i < FEQ::Points; ++i) {
        const double f = FEQ::GridFrequency(i);
        if (f < lo || f > hi) continue;
        m.freq.push_back(f);
        m.db.push_back(dbAtPoint(i));
        m.phase.push_back(0.0);
    }
    return m;
}

// A flat driver seen through the inverse of the given bands.
Measurement inverseOf(const std::vector<PeqBand>& bands) {
    const FEQ::Curve level = BandsLevel(bands);
    return onGridPoints([level](int i) { return 80.0 - level[size_t(i)]; }, 10.0, 22000.0);
}

// A measurement at 2000 log-spaced frequencies from 15 Hz to 22 kHz.
Measurement measured(const Level& db) {
    Measurement m;
    for (int k = 0; k < 2000; ++k) {
        const double f = 15.0 * std::pow(22000.0 / 15.0, k / 1999.0);
        m.freq.push_back(f);
        m.db.push_back(db(f));
        m.phase.push_back(0.0);
    }
    return m;
}

// A bump of height dB at f0, falling to half its height at +-width octaves: shaped in log
// frequency, not as any of the unit's filters.
double bump(double f, double f0, double height, double width) {
    const double x = std::log2(f / f0) / width;
    return height / (1.0 + x * x);
}

// Fits a channel with the given measurements per output.
FitResult fit(const LXover& model, int channel, const std::vector<std::pair<int, Measurement>>& ms,
              const FitOptions& options) {
    std::array<MeasuredOnGrid, LXover::kOutputs> grids{};
    Grids pointers{};
    for (const auto& [o, m] : ms) {
        grids[size_t(o)] = MeasuredResponse::OnGrid(m);
        pointers[size_t(o)] = &grids[size_t(o)];
    }
    return EqFit::Fit(model, channel, pointers, options);
}

QString describe(const FitResult& r) {
    QString s = QStringLiteral("rms %1 -> %2 dB over %3..%4 Hz;")
                    .arg(r.before.rmsDb)
                    .arg(r.after.rmsDb)
                    .arg(r.loHz)
                    .arg(r.hiHz);
    for (const PeqBand& b : r.bands)
        s += QStringLiteral(" [t%1 %2 Hz %3 dB Q%4%5]")
                 .arg(b.type)
                 .arg(PeqFreqTable[size_t(b.freqIndex)])
                 .arg(PeqGainTable[size_t(b.gainIndex)])
                 .arg(PeqQTable[size_t(b.qIndex)])
                 .arg(b.bypass ? QStringLiteral(" bypassed") : QString());
    return s;
}

// Every band on the unit's steps, no free one boosting above maxBoostDb.
void checkBands(const FitResult& r, double maxBoostDb) {
    for (std::size_t k = 0; k < r.bands.size(); ++k) {
        const PeqBand& b = r.bands[k];
        QVERIFY(b.freqIndex >= 0 && b.freqIndex <= 300);
        QVERIFY(b.qIndex >= 0 && b.qIndex <= 100);
        QVERIFY(b.gainIndex >= 0 && b.gainIndex <= 48);
        QVERIFY(b.type <= 2);
        if (!b.bypass && r.free[k])
            QVERIFY2(PeqGainTable[size_t(b.gainIndex)] <= maxBoostDb + 1e-9,
                     qPrintable(describe(r)));
    }
}

using Setup = std::function<void(LXover&)>;

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Level)
Q_DECLARE_METATYPE(std::vector<PeqBand>)
Q_DECLARE_METATYPE(std::vector<int>)

class TestEqFit : public QObject {
    Q_OBJECT
  private slots:
    void outputKnownAnswer_data();
    void outputKnownAnswer();
    void inputKnownAnswerThroughTheSumOfItsOutputs();
    void faultsAreImprovedWithinTheConstraints_data();
    void faultsAreImprovedWithinTheConstraints();
    void neverEndsWorseThanItStarted();
    void peaksOnlyWhenShelvesAreNotAllowed();
    void largestBoost_data();
    void largestBoost();
    void tiltAndHouseCurveTargets();
    void outputRangeFollowsItsCrossovers();
    void refusals_data();
    void refusals();
};

// Three bands of an output's five are known: the measurement is their inverse; the output has
// a Link/Riley band-pass, which the error takes off (X), so the three bands are all the fit
// has to find. The bands may be anywhere in the channel's five.
void TestEqFit::outputKnownAnswer_data() {
    QTest::addColumn<std::vector<PeqBand>>("answer");
    QTest::addColumn<int>("hpSlope");
    QTest::addColumn<int>("lpSlope");
    QTest::newRow("three peaks in a band-pass")
        << std::vector<PeqBand>{{100, 16, 28, 0, 0}, {150, 30, 40, 0, 0}, {190, 12, 16, 0, 0}} << 10
        << 10;
    QTest::newRow("two peaks and a high shelf, no crossover")
        << std::vector<PeqBand>{{60, 14, 22, 0, 0}, {175, 34, 50, 0, 0}, {255, 18, 35, 2, 0}} << 0
        << 0;
    QTest::newRow("near neighbours: 500 and 800 Hz")
        << std::vector<PeqBand>{{140, 16, 30, 0, 0}, {160, 20, 35, 0, 0}, {230, 32, 20, 0, 0}} << 10
        << 0;
}

void TestEqFit::outputKnownAnswer() {
    QFETCH(std::vector<PeqBand>, answer);
    QFETCH(int, hpSlope);
    QFETCH(int, lpSlope);
    LXover m = flatModel();
    m.xover[2] = XoverParams{50, 250, uint8_t(hpSlope), uint8_t(lpSlope)}; // 62.5 Hz, 6.35 kHz
    const FitResult r = fit(m, 4, {{2, inverseOf(answer)}}, FitOptions{});
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY2(r.after.rmsDb <= 0.05, qPrintable(describe(r)));
    QVERIFY(r.before.rmsDb > 1.0);
    QCOMPARE(r.after.within1, 1.0);
    QVERIFY(r.changed);
    checkBands(r, 6.0);
}

// Input A feeds a two-way: Output 1 low-passed and Output 2 high-passed at 2 kHz, Link/Riley
// -24 dB/oct, which sum flat. Both drivers were measured through the inverse of five bands, so
// the sum is their inverse; Input A's eight bands must find them through the complex sum.
// Output 3 is fed by Input B and stays out of the sum.
void TestEqFit::inputKnownAnswerThroughTheSumOfItsOutputs() {
    const std::vector<PeqBand> answer = {{40, 32, 35, 1, 0},
                                         {78, 14, 35, 0, 0},
                                         {140, 29, 22, 0, 0},
                                         {210, 18, 44, 0, 0},
                                         {260, 16, 35, 2, 0}};
    LXover m = flatModel();
    m.mixSource = {0, 0, 1, 1, 1, 1};
    m.xover[0] = XoverParams{0, 200, 0, 10};
    m.xover[1] = XoverParams{200, 300, 10, 0};
    const Measurement driver = inverseOf(answer);
    const Measurement other =
        onGridPoints([](int i) { return 70.0 + 5.0 * std::sin(i / 9.0); }, 10.0, 22000.0);
    const FitResult r = fit(m, 0, {{0, driver}, {1, driver}, {2, other}}, FitOptions{});
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY2(r.after.rmsDb <= 0.05, qPrintable(describe(r)));
    QVERIFY(r.before.rmsDb > 1.0);
    // The default range of an input: 20 Hz to 20 kHz, on the grid.
    QVERIFY(r.loHz >= 20.0 && r.loHz < 20.0 * std::pow(2.0, 0.015));
    QVERIFY(r.hiHz <= 20000.0 && r.hiHz > 20000.0 / std::pow(2.0, 0.015));
    checkBands(r, 6.0);
}

// Faults no band matches exactly. The fit must lower the error, keep every band it was not
// given as it was, boost no band above the largest boost, and cut only when asked.
void TestEqFit::faultsAreImprovedWithinTheConstraints_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("output");
    QTest::addColumn<Level>("driver");
    QTest::addColumn<std::vector<int>>("freeBands");
    QTest::addColumn<double>("maxBoost");
    QTest::addColumn<bool>("cutsOnly");
    QTest::addColumn<double>("atMostShare"); // of the error before
    // The output's protection: the largest boost its driver is allowed; NaN for none.
    QTest::addColumn<double>("protection");
    const double none = qQNaN();

    // A tweeter on Output 1 above 2 kHz, with a 4 dB resonance at 6 kHz and a slow droop.
    const Setup tweeter = [](LXover& m) {
        m.xover[0] = XoverParams{200, 300, 10, 0};
        m.outPeq[0][0] = PeqBand{100, 30, 35, 0, 0}; // below the range: kept as it is
    };
    const Level tweeterLevel = [](double f) {
        return 90.0 + bump(f, 6000.0, 4.0, 0.25) - 1.5 * std::log2(std::max(f, 2000.0) / 2000.0);
    };
    QTest::newRow("tweeter resonance, every band free")
        << tweeter << 0 << tweeterLevel << std::vector<int>{} << 6.0 << false << 0.35 << none;
    QTest::newRow("tweeter resonance, bands 2 to 4, cuts only")
        << tweeter << 0 << tweeterLevel << std::vector<int>{1, 2, 3} << 6.0 << true << 0.6 << none;
    QTest::newRow("tweeter resonance, boost at most 1.5 dB")
        << tweeter << 0 << tweeterLevel << std::vector<int>{1, 2, 3, 4} << 1.5 << false << 0.6 << none;

    // A woofer on Output 2 from 40 to 250 Hz in a room with modes at 55 Hz (+9 dB, narrow)
    // and 130 Hz (+6 dB), and a 4 dB dip between them.
    const Setup woofer = [](LXover& m) {
        m.xover[1] = XoverParams{31, 110, 8, 10};
        m.outPeq[1][4] = PeqBand{260, 10, 35, 2, 0}; // fixed: a high shelf the installer set
    };
    const Level wooferLevel = [](double f) {
        return 85.0 + bump(f, 55.0, 9.0, 0.08) + bump(f, 130.0, 6.0, 0.15) -
               bump(f, 85.0, 4.0, 0.2);
    };
    QTest::newRow("woofer modes, bands 1 to 4")
        << woofer << 1 << wooferLevel << std::vector<int>{0, 1, 2, 3} << 6.0 << false << 0.35 << none;
    QTest::newRow("woofer modes, bands 1 to 4, cuts only")
        << woofer << 1 << wooferLevel << std::vector<int>{0, 1, 2, 3} << 6.0 << true << 0.6 << none;
    QTest::newRow("woofer modes, two bands, boost 0.5 dB")
        << woofer << 1 << wooferLevel << std::vector<int>{1, 3} << 0.5 << false << 0.7 << none;
    // The protection bounds the boost below the largest boost asked for, in the search itself:
    // the fit still improves what cuts and small boosts can mend.
    QTest::newRow("woofer modes, protection +1 dB")
        << woofer << 1 << wooferLevel << std::vector<int>{0, 1, 2, 3} << 6.0 << false << 0.6
        << 1.0;
    QTest::newRow("tweeter resonance, protection -2 dB: cuts only")
        << tweeter << 0 << tweeterLevel << std::vector<int>{1, 2, 3, 4} << 6.0 << false << 0.6
        << -2.0;
}

void TestEqFit::faultsAreImprovedWithinTheConstraints() {
    QFETCH(Setup, setup);
    QFETCH(int, output);
    QFETCH(Level, driver);
    QFETCH(std::vector<int>, freeBands);
    QFETCH(double, maxBoost);
    QFETCH(bool, cutsOnly);
    QFETCH(double, atMostShare);
    QFETCH(double, protection);
    LXover m = flatModel();
    setup(m);
    FitOptions options;
    options.freeBands = freeBands;
    options.maxBoostDb = maxBoost;
    options.cutsOnly = cutsOnly;
    if (!qIsNaN(protection)) {
        OutputProtection limits;
        limits.outputs[size_t(output)].boostMaxDb = protection;
        options.protectionBoostDb = EqFit::ProtectionBoost(limits, output + 2);
    }
    const FitResult r = fit(m, output + 2, {{output, measured(driver)}}, options);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY2(r.after.rmsDb <= atMostShare * r.before.rmsDb, qPrintable(describe(r)));
    QVERIFY(r.after.within1 >= r.before.within1);
    QVERIFY(r.after.within2 >= r.before.within2);
    double bound = cutsOnly ? 0.0 : maxBoost;
    if (!qIsNaN(protection)) bound = std::min(bound, std::max(protection, 0.0));
    checkBands(r, bound);
    for (int b = 0; b < LXover::kOutBands; ++b) {
        const bool free = freeBands.empty() || std::count(freeBands.begin(), freeBands.end(), b);
        QCOMPARE(bool(r.free[size_t(b)]), free);
        if (!free) QCOMPARE(r.bands[size_t(b)], m.outPeq[size_t(output)][size_t(b)]);
    }
}

// Bands that already undo the fault exactly, one of them boosting 8 dB, above the largest
// boost the fit may use: nothing the fit may choose is as good, so the bands stay as they are.
void TestEqFit::neverEndsWorseThanItStarted() {
    const std::vector<PeqBand> answer = {{120, 40, 30, 0, 0}, {200, 18, 20, 0, 0}};
    LXover m = flatModel();
    m.outPeq[3][1] = answer[0];
    m.outPeq[3][3] = answer[1];
    const FitResult r = fit(m, 5, {{3, inverseOf(answer)}}, FitOptions{});
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.before.rmsDb < 1e-6);
    QCOMPARE(r.after.rmsDb, r.before.rmsDb);
    QVERIFY(!r.changed);
    for (int b = 0; b < LXover::kOutBands; ++b)
        QCOMPARE(r.bands[size_t(b)], m.outPeq[3][size_t(b)]);
}

// A flat driver fitted to a tilt of -1.5 dB/oct from 30 Hz to 15 kHz: with shelves allowed the
// fit stands a shelf at an end of the range (this case needs one, or the test shows nothing);
// with peaks only no band it uses is a shelf, and it still improves the error.
void TestEqFit::peaksOnlyWhenShelvesAreNotAllowed() {
    LXover m = flatModel();
    const Measurement flat = measured([](double) { return 80.0; });
    FitOptions options;
    options.target.kind = FitTarget::Kind::Tilt;
    options.target.tiltDbPerOctave = -1.5;
    options.range = std::make_pair(30.0, 15000.0);
    const auto shelves = [](const FitResult& r) {
        int n = 0;
        for (const PeqBand& b : r.bands)
            n += b.type != 0 && b.gainIndex != 24 && !b.bypass ? 1 : 0;
        return n;
    };
    const FitResult with = fit(m, 2, {{0, flat}}, options);
    QVERIFY2(with.ok && with.changed, qPrintable(with.message));
    QVERIFY2(shelves(with) > 0, qPrintable(describe(with)));
    options.shelves = false;
    const FitResult peaks = fit(m, 2, {{0, flat}}, options);
    QVERIFY2(peaks.ok && peaks.changed, qPrintable(peaks.message));
    QCOMPARE(shelves(peaks), 0);
    QVERIFY2(peaks.after.rmsDb < 0.6 * peaks.before.rmsDb, qPrintable(describe(peaks)));
}

// The largest boost a fit may give: the lowest of the boost asked for, the unit's 12 dB and
// an output's protection, on the gain step at or below it (steps of 0.5 dB); none with cuts
// only or a protection below 0 dB. An input has no protection of its own.
void TestEqFit::largestBoost_data() {
    QTest::addColumn<double>("maxBoost");
    QTest::addColumn<bool>("cutsOnly");
    QTest::addColumn<double>("protection"); // of Output 3; NaN: none
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("largest");
    QTest::addColumn<bool>("byProtection");
    const double none = qQNaN();
    QTest::newRow("default") << 6.0 << false << none << 4 << 6.0 << false;
    QTest::newRow("between steps") << 2.7 << false << none << 4 << 2.5 << false;
    QTest::newRow("the unit's largest") << 12.0 << false << none << 4 << 12.0 << false;
    QTest::newRow("protection lower") << 6.0 << false << 2.5 << 4 << 2.5 << true;
    QTest::newRow("protection between steps") << 6.0 << false << 1.2 << 4 << 1.0 << true;
    QTest::newRow("protection higher") << 3.0 << false << 5.0 << 4 << 3.0 << false;
    QTest::newRow("protection below 0 dB") << 6.0 << false << -3.0 << 4 << 0.0 << true;
    QTest::newRow("cuts only") << 6.0 << true << 2.5 << 4 << 0.0 << false;
    QTest::newRow("another output's protection") << 6.0 << false << 2.5 << 5 << 6.0 << false;
    QTest::newRow("an input") << 6.0 << false << 2.5 << 0 << 6.0 << false;
}

void TestEqFit::largestBoost() {
    QFETCH(double, maxBoost);
    QFETCH(bool, cutsOnly);
    QFETCH(double, protection);
    QFETCH(int, channel);
    QFETCH(double, largest);
    QFETCH(bool, byProtection);
    OutputProtection limits;
    if (!qIsNaN(protection)) limits.outputs[2].boostMaxDb = protection;
    FitOptions options;
    options.maxBoostDb = maxBoost;
    options.cutsOnly = cutsOnly;
    options.protectionBoostDb = EqFit::ProtectionBoost(limits, channel);
    QCOMPARE(EqFit::LargestBoost(options), largest);
    QCOMPARE(EqFit::BoostBoundByProtection(options), byProtection);
}

// A flat driver fitted to a tilt of -1 dB/oct, and to a house curve that falls 6 dB from 100 Hz
// to 1 kHz and is flat beyond: the error is against the target, so a flat driver starts off
// and the fit brings it close.
void TestEqFit::tiltAndHouseCurveTargets() {
    LXover m = flatModel();
    const Measurement flat = measured([](double) { return 80.0; });
    FitOptions tilt;
    tilt.target.kind = FitTarget::Kind::Tilt;
    tilt.target.tiltDbPerOctave = -1.0;
    tilt.range = std::make_pair(100.0, 10000.0);
    QCOMPARE(tilt.target.LevelAt(4000.0), -2.0);
    QCOMPARE(tilt.target.LevelAt(250.0), 2.0);
    const FitResult t = fit(m, 2, {{0, flat}}, tilt);
    QVERIFY2(t.ok, qPrintable(t.message));
    // A straight -1 dB/oct line over 6.6 octaves deviates 1.9 dB RMS from its mean.
    QVERIFY(std::fabs(t.before.rmsDb - 6.64 / std::sqrt(12.0)) < 0.05);
    QVERIFY2(t.after.rmsDb < 0.3, qPrintable(describe(t)));

    FitOptions house;
    house.target.kind = FitTarget::Kind::Curve;
    house.target.curve.freq = {100.0, 1000.0};
    house.target.curve.db = {0.0, -6.0};
    const FitResult h = fit(m, 2, {{0, flat}}, house);
    QVERIFY2(h.ok, qPrintable(h.message));
    QVERIFY(h.before.rmsDb > 2.0);
    QVERIFY2(h.after.rmsDb < 0.3, qPrintable(describe(h)));
}

// An output's default range: where its crossovers together are above -6 dB. A Link/Riley
// -24 dB/oct high-pass is -6 dB at its corner, so the range starts at the first grid point
// above 1 kHz; narrowed, it keeps within what was asked.
void TestEqFit::outputRangeFollowsItsCrossovers() {
    LXover m = flatModel();
    m.xover[4] = XoverParams{170, 300, 10, 0};
    const Measurement flat = measured([](double) { return 80.0; });
    const double gridStep = std::pow(24000.0, 1.0 / 1024.0);
    const FitResult r = fit(m, 6, {{4, flat}}, FitOptions{});
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.loHz > 1000.0 && r.loHz <= 1000.0 * gridStep);
    QVERIFY(r.hiHz <= 22000.0 && r.hiHz > 22000.0 / gridStep);
    QCOMPARE(r.points, r.last - r.first + 1);

    FitOptions narrow;
    narrow.range = std::make_pair(500.0, 5000.0);
    const FitResult n = fit(m, 6, {{4, flat}}, narrow);
    QVERIFY(n.loHz > 1000.0 && n.loHz <= 1000.0 * gridStep);
    QVERIFY(n.hiHz <= 5000.0 && n.hiHz > 5000.0 / gridStep);

    // Below the high-pass there is nothing to fit.
    FitOptions below;
    below.range = std::make_pair(100.0, 800.0);
    const FitResult none = fit(m, 6, {{4, flat}}, below);
    QVERIFY(!none.ok);
    QCOMPARE(none.message, QStringLiteral("the band where Output 5's crossovers are above -6 dB, "
                                          "within the measurements and 100 to 800 Hz, holds "
                                          "fewer than two points of the grid: nothing to fit"));
}

void TestEqFit::refusals_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<std::vector<int>>("freeBands");
    QTest::addColumn<double>("maxBoost");
    QTest::addColumn<QString>("message");
    QTest::newRow("no measurement")
        << 3 << std::vector<int>{} << 6.0 << QStringLiteral("Output 2 has no measurement");
    QTest::newRow("band 6 of an output") << 2 << std::vector<int>{0, 5} << 6.0
                                         << QStringLiteral("band 6: Output 1 has bands 1 to 5");
    QTest::newRow("boost above the unit's 12 dB")
        << 2 << std::vector<int>{} << 12.5
        << QStringLiteral("the largest boost must lie within 0 to 12 dB, not 12.5 dB");
    QTest::newRow("input with no measured output")
        << 1 << std::vector<int>{} << 6.0
        << QStringLiteral("no measured, unmuted output carries Input B, or their measurements "
                          "share no point of the grid");
}

void TestEqFit::refusals() {
    QFETCH(int, channel);
    QFETCH(std::vector<int>, freeBands);
    QFETCH(double, maxBoost);
    QFETCH(QString, message);
    LXover m = flatModel();
    m.mixSource = {0, 0, 0, 0, 0, 0};
    FitOptions options;
    options.freeBands = freeBands;
    options.maxBoostDb = maxBoost;
    const FitResult r = fit(m, channel, {{0, measured([](double) { return 80.0; })}}, options);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
}

QTEST_GUILESS_MAIN(TestEqFit)
#include "test_eqfit.moc"
