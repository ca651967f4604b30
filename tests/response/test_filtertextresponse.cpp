// How closely the unit's steps keep an imported filter text: the difference in dB per filter
// and for the channel, zero where every value is an entry of the step tables, the shortfall of a
// clamped value, filters left out counted, bypassed bands silent, and the report that gives the
// differences only once they are measured.
#include "FilterText.h"
#include "FilterTextResponse.h"
#include "PeqSteps.h"

#include <QtTest>

namespace {

// An output's five bands as they stand before an import: flat peaks, Q index 35.
std::vector<PeqBand> flatOutput() {
    std::vector<PeqBand> bands;
    for (int f : {72, 101, 170, 199, 240})
        bands.push_back(PeqBand{f, 24, 35, 0, 0});
    return bands;
}

FilterPlan measuredPlan(const QString& text, bool partial = false) {
    FilterText::Options options;
    options.allowPartial = partial;
    FilterPlan plan = FilterText::Plan(FilterText::Parse(text), flatOutput(),
                                       QStringLiteral("Output 1"), options);
    FilterTextResponse::Measure(plan);
    return plan;
}

QString peaks(int count) {
    QString text;
    for (int i = 1; i <= count; ++i)
        text +=
            QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain -2.0 dB Q 2.00\n").arg(i).arg(100 * i);
    return text;
}

} // namespace

class TestFilterTextResponse : public QObject {
    Q_OBJECT
  private slots:
    void filterOnTheStepsDiffersByNothing();
    void shortfallsAreCounted();
    void bypassedBandAddsNothing();
    void measuringKeepsThePlanAndAddsTheDifferences();
};

void TestFilterTextResponse::filterOnTheStepsDiffersByNothing() {
    // 1000 Hz, -3.5 dB and Q 3 are entries of the step tables, and 99.2 Hz is a step too:
    // nothing is snapped.
    const FilterPlan plan = measuredPlan("Filter 1: ON PK Fc 1000 Hz Gain -3.5 dB Q 3.00\n"
                                         "Filter 2: ON LS Fc 99.2 Hz Gain 4.0 dB\n");
    QVERIFY(plan.ok && plan.measured);
    QCOMPARE(plan.fates[0].differenceDb, 0.0);
    QCOMPARE(plan.fates[1].differenceDb, 0.0);
    QCOMPARE(plan.largestDifferenceDb, 0.0);
}

void TestFilterTextResponse::shortfallsAreCounted() {
    // +15 dB clamped to +12: the peak is 3 dB short at its centre.
    const FilterPlan clamped = measuredPlan("Filter 1: ON PK Fc 1000 Hz Gain 15 dB Q 3\n", true);
    QVERIFY(clamped.fates[0].differenceDb > 2.9 && clamped.fates[0].differenceDb <= 3.0 + 1e-9);
    QCOMPARE(clamped.largestDifferenceDb, clamped.fates[0].differenceDb);

    // A -6 dB filter left out for want of a band counts in the channel's difference.
    const FilterPlan cut =
        measuredPlan(peaks(5) + "Filter 6: ON PK Fc 5000 Hz Gain -6 dB Q 1\n", true);
    QVERIFY(cut.largestDifferenceDb > 5.5);
}

void TestFilterTextResponse::bypassedBandAddsNothing() {
    const QString on = QStringLiteral("Filter 1: ON PK Fc 63.5 Hz Gain -5.0 dB Q 4.00\n");
    const QString off = QStringLiteral("Filter 2: OFF PK Fc 250 Hz Gain 2.0 dB Q 1.00\n");
    const FilterPlan plan = measuredPlan(on + off);
    QVERIFY(plan.ok);
    QCOMPARE(int(plan.bands[1].bypass), 1);
    // Silent on both sides: the text's OFF filter and the bypassed band.
    QCOMPARE(plan.fates[1].differenceDb, 0.0);
    QCOMPARE(plan.largestDifferenceDb, measuredPlan(on).largestDifferenceDb);
}

// Measuring changes neither the bands nor the verdict; the report then gives each imported
// filter's difference and the channel's.
void TestFilterTextResponse::measuringKeepsThePlanAndAddsTheDifferences() {
    const QString text = QStringLiteral("Preamp: -6.8 dB\n"
                                        "Filter: ON PK Fc 100 Hz Gain -3.0 dB Q 1.41\n"
                                        "Filter: ON LSC Fc 45 Hz Gain 6.0 dB Q 0.71\n");
    const FilterPlan plain = FilterText::Plan(FilterText::Parse(text), flatOutput(),
                                              QStringLiteral("Output 1"), {});
    const FilterPlan measured = measuredPlan(text);
    QVERIFY(!plain.measured);
    QVERIFY(plain.ok && measured.ok);
    QCOMPARE(measured.bands, plain.bands);
    QVERIFY(measured.largestDifferenceDb > 0.0);

    const QStringList before = plain.Report();
    const QStringList after = measured.Report();
    QCOMPARE(after.size(), before.size() + 1);
    for (int i : {0, 1}) {
        QVERIFY2(!before[i].contains(QStringLiteral("difference")), qPrintable(before[i]));
        QVERIFY2(after[i].contains(QStringLiteral(", largest difference ")), qPrintable(after[i]));
    }
    QVERIFY2(after[0].startsWith("Filter on line 2: PK 100 Hz -3.0 dB Q 1.41 -> band 1: Peak "
                                 "99.2 Hz -3.0 dB Q 1.4, largest difference "),
             qPrintable(after[0]));
    QVERIFY(after.last().startsWith(
        QStringLiteral("Largest difference between the text's response and Output 1's: ")));
}

QTEST_GUILESS_MAIN(TestFilterTextResponse)
#include "test_filtertextresponse.moc"
