// Filter text in and out of a channel: reading Room EQ Wizard and Equalizer APO lines (units
// left out, words not understood, line ends, "Channel:" sections), the bands they become after
// snapping to the unit's steps, disabled filters kept as bypassed bands, the refusal rules and
// partial import, the report, and the export that an import takes back. The differences in dB
// a report gives once the plan is measured are tested with the response maths.
#include "FilterText.h"
#include "PeqSteps.h"

#include <QtTest>

#include <cmath>

namespace {

using Kind = FilterFate::Kind;

// A Room EQ Wizard filter settings file for an output: peaking, shelves, a disabled and a
// "None" filter.
const char* const kRewFile = "Filter Settings file\n"
                             "\n"
                             "Room EQ V5.20\n"
                             "Dated: 13-Dec-2026 01:00:00\n"
                             "\n"
                             "Notes:\n"
                             "\n"
                             "Equaliser: Generic\n"
                             "Average 1\n"
                             "Filter  1: ON  PK       Fc   63.5 Hz  Gain  -5.0 dB  Q  4.00\n"
                             "Filter  2: OFF PK       Fc    250 Hz  Gain   2.0 dB  Q  1.00\n"
                             "Filter  3: ON  LS       Fc    105 Hz  Gain   5.0 dB\n"
                             "Filter  4: ON  None\n"
                             "Filter  5: ON  HS       Fc   8000 Hz  Gain   2.5 dB\n";

// Equalizer APO lines: a preamp, unnumbered filters, a shelf with Q and a bandwidth.
const char* const kApoFile = "Preamp: -6.8 dB\n"
                             "# generated for the living room\n"
                             "Filter: ON PK Fc 100 Hz Gain -3.0 dB Q 1.41\n"
                             "Filter: ON LSC Fc 45 Hz Gain 6.0 dB Q 0.71\n"
                             "Filter: ON PK Fc 2.5 kHz Gain 1.5 dB BW Oct 1\n";

// Equalizer APO with channel sections: L, then R, then every channel again.
const char* const kApoChannels = "Preamp: -3 dB\n"
                                 "Channel: L\n"
                                 "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
                                 "Channel: R\n"
                                 "Filter 2: ON PK Fc 200 Hz Gain -4 dB Q 2\n"
                                 "Filter 3: ON PK Fc 400 Hz Gain -5 dB Q 2\n"
                                 "Channel: all\n"
                                 "Filter 4: ON HS Fc 8000 Hz Gain 2 dB\n";

// An output's five bands as they stand before an import: flat peaks, Q index 35.
std::vector<PeqBand> flatOutput() {
    std::vector<PeqBand> bands;
    for (int f : {72, 101, 170, 199, 240})
        bands.push_back(PeqBand{f, 24, 35, 0, 0});
    return bands;
}

FilterText::Options partialIf(bool partial) {
    FilterText::Options options;
    options.allowPartial = partial;
    return options;
}

FilterPlan planOutput(const QString& text, bool partial = false) {
    return FilterText::Plan(FilterText::Parse(text), flatOutput(), QStringLiteral("Output 1"),
                            partialIf(partial));
}

QString filters(int count) {
    QString text;
    for (int i = 1; i <= count; ++i)
        text +=
            QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain -2.0 dB Q 2.00\n").arg(i).arg(100 * i);
    return text;
}

QList<int> kinds(const FilterPlan& plan) {
    QList<int> out;
    for (const FilterFate& f : plan.fates)
        out << int(f.kind);
    return out;
}

} // namespace

class TestFilterText : public QObject {
    Q_OBJECT
  private slots:
    void readsLines_data();
    void readsLines();
    void readsPreampAndPassesOverOtherLines();
    void importsIntoAnOutput_data();
    void importsIntoAnOutput();
    void offKeepsItsPlaceNoneTakesNoBand();
    void disabledFilterTheUnitLacksIsSkipped_data();
    void disabledFilterTheUnitLacksIsSkipped();
    void moreFiltersThanBands_data();
    void moreFiltersThanBands();
    void unsupportedTypesRefused_data();
    void unsupportedTypesRefused();
    void valuesOutOfRange_data();
    void valuesOutOfRange();
    void reportListsEveryFilter();
    void planHoldsTheBandsOnTheUnitsSteps();
    void refusedPlanChangesNothing();
    void lineEnds_data();
    void lineEnds();
    void channelSections_data();
    void channelSections();
    void oneSectionNeedsNoChoice_data();
    void oneSectionNeedsNoChoice();
    void absurdValuesAreShortened_data();
    void absurdValuesAreShortened();
    void exportLayout();
    void exportCrossoverWords_data();
    void exportCrossoverWords();
    void exportThenImportGivesTheSameBands_data();
    void exportThenImportGivesTheSameBands();
};

void TestFilterText::readsLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<double>("freq"); // 0: none given
    QTest::addColumn<double>("gain"); // NaN: none given
    QTest::addColumn<double>("q");    // 0: none given
    const double none = std::nan("");
    QTest::newRow("REW peaking") << "Filter  1: ON  PK       Fc   63.5 Hz  Gain  -5.0 dB  Q  4.00"
                                 << true << true << "PK" << 1 << 63.5 << -5.0 << 4.0;
    QTest::newRow("REW none") << "Filter 8: ON None" << true << true << "None" << 8 << 0.0 << none
                              << 0.0;
    QTest::newRow("APO peaking") << "Filter 1: ON PK Fc 100 Hz Gain -3.0 dB Q 1.41" << true << true
                                 << "PK" << 1 << 100.0 << -3.0 << 1.41;
    QTest::newRow("APO unnumbered shelf with Q")
        << "Filter: ON LSC Fc 105 Hz Gain 5.0 dB Q 0.71" << true << true << "LSC" << 0 << 105.0
        << 5.0 << 0.71;
    QTest::newRow("shelf without Q") << "Filter 2: ON HS Fc 8000 Hz Gain 2.5 dB" << true << true
                                     << "HS" << 2 << 8000.0 << 2.5 << 0.0;
    QTest::newRow("disabled, in kHz") << "Filter 3: OFF PK Fc 1 kHz Gain 1 dB Q 2" << true << false
                                      << "PK" << 3 << 1000.0 << 1.0 << 2.0;
    QTest::newRow("two-word type") << "Filter 4: ON LS 6dB Fc 80 Hz Gain 3 dB" << true << true
                                   << "LS 6dB" << 4 << 80.0 << 3.0 << 0.0;
    // One octave: Q = sqrt(2) / (2 - 1).
    QTest::newRow("bandwidth in octaves") << "Filter 5: ON PK Fc 1000 Hz Gain 3 dB BW Oct 1" << true
                                          << true << "PK" << 5 << 1000.0 << 3.0 << std::sqrt(2.0);
    QTest::newRow("notch") << "Filter 6: ON NO Fc 60 Hz Q 30" << true << true << "NO" << 6 << 60.0
                           << none << 30.0;
    QTest::newRow("frequency not a number") << "Filter 7: ON PK Fc abc Hz Gain 3 dB Q 1" << false
                                            << true << "PK" << 7 << 0.0 << none << 0.0;
    QTest::newRow("no frequency") << "Filter 8: ON PK Gain 3 dB Q 1" << false << true << "PK" << 8
                                  << 0.0 << 3.0 << 1.0;
    // Reading stops at the first value that cannot be read: the Q after it is not taken.
    QTest::newRow("gain not a number") << "Filter 9: ON PK Fc 100 Hz Gain x dB Q 1" << false << true
                                       << "PK" << 9 << 100.0 << none << 0.0;
    QTest::newRow("zero frequency") << "Filter 10: ON PK Fc 0 Hz Gain 1 dB Q 1" << false << true
                                    << "PK" << 10 << 0.0 << 1.0 << 1.0;
    // A number without its unit is in the unit the value is written in: Hz, dB.
    QTest::newRow("gain without dB") << "Filter 1: ON PK Fc 100 Hz Gain -3 Q 2" << true << true
                                     << "PK" << 1 << 100.0 << -3.0 << 2.0;
    QTest::newRow("nothing with a unit") << "Filter: ON PK Fc 250 Gain 4.5 Q 1.5" << true << true
                                         << "PK" << 0 << 250.0 << 4.5 << 1.5;
    QTest::newRow("units written onto the numbers")
        << "Filter 2: ON PK Fc 2.5kHz Gain -1.5dB Q 3" << true << true << "PK" << 2 << 2500.0
        << -1.5 << 3.0;
    QTest::newRow("words in any case") << "filter 3: off pk fc 0.1 KHZ gain 2 DB q 4" << true
                                       << false << "pk" << 3 << 100.0 << 2.0 << 4.0;
    // Any word that is not understood makes the line unreadable.
    QTest::newRow("word after the values") << "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 2 slope"
                                           << false << true << "PK" << 1 << 100.0 << -3.0 << 2.0;
    QTest::newRow("unit of another value") << "Filter 1: ON PK Fc 100 Hz Gain -3 Hz Q 2" << false
                                           << true << "PK" << 1 << 100.0 << -3.0 << 0.0;
    QTest::newRow("unit written onto Q") << "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 2dB" << false
                                         << true << "PK" << 1 << 100.0 << -3.0 << 0.0;
    QTest::newRow("gain given twice") << "Filter 1: ON PK Fc 100 Hz Gain -3 dB Gain 2 dB Q 2"
                                      << false << true << "PK" << 1 << 100.0 << -3.0 << 0.0;
    QTest::newRow("neither ON nor OFF") << "Filter 1: YES PK Fc 100 Hz Gain -3 dB Q 2" << false
                                        << true << "" << 1 << 0.0 << none << 0.0;
    QTest::newRow("BW without Oct") << "Filter 1: ON PK Fc 100 Hz Gain -3 dB BW 1" << false << true
                                    << "PK" << 1 << 100.0 << -3.0 << 0.0;
}

void TestFilterText::readsLines() {
    QFETCH(QString, line);
    QFETCH(bool, readable);
    QFETCH(bool, enabled);
    QFETCH(QString, type);
    QFETCH(int, number);
    QFETCH(double, freq);
    QFETCH(double, gain);
    QFETCH(double, q);
    const FilterTextFile file = FilterText::Parse(line);
    QCOMPARE(int(file.filters.size()), 1);
    const TextFilter& f = file.filters[0];
    QCOMPARE(f.readable, readable);
    QCOMPARE(f.problem.isEmpty(), readable);
    QCOMPARE(f.enabled, enabled);
    QCOMPARE(f.type, type);
    QCOMPARE(f.number, number);
    QCOMPARE(f.line, 1);
    if (freq > 0) QCOMPARE(f.freq.value_or(-1), freq);
    if (!std::isnan(gain)) QCOMPARE(f.gain.value_or(-100), gain);
    if (readable && std::isnan(gain)) QVERIFY(!f.gain);
    if (q > 0)
        QVERIFY(std::fabs(f.q.value_or(-1) - q) < 1e-12);
    else
        QVERIFY(!f.q);
}

void TestFilterText::readsPreampAndPassesOverOtherLines() {
    const FilterTextFile apo = FilterText::Parse(kApoFile);
    QCOMPARE(apo.preampDb.value_or(0), -6.8);
    QCOMPARE(int(apo.filters.size()), 3);
    QCOMPARE(apo.filters[0].line, 3); // after the preamp and the comment
    const FilterTextFile rew = FilterText::Parse(kRewFile);
    QVERIFY(!rew.preampDb);
    QCOMPARE(int(rew.filters.size()), 5);
    QCOMPARE(rew.filters[0].line, 10);
    // Windows line ends and a leading byte-order mark read the same.
    QString crlf = QString::fromLatin1(kApoFile);
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const FilterTextFile windows = FilterText::Parse(QChar(0xFEFF) + crlf);
    QCOMPARE(windows.preampDb.value_or(0), -6.8);
    QCOMPARE(int(windows.filters.size()), 3);
    QCOMPARE(windows.filters[2].q.value_or(0), std::sqrt(2.0));
    QCOMPARE(windows.filters[2].freq.value_or(0), 2500.0);
    // A commented-out filter line is not a filter.
    QVERIFY(FilterText::Parse("# Filter 1: ON PK Fc 100 Hz Gain 3 dB Q 1\n").filters.empty());
}

void TestFilterText::importsIntoAnOutput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("freqIndex");
    QTest::addColumn<double>("freqHz"); // the step table's value at freqIndex
    QTest::addColumn<int>("gainIndex");
    QTest::addColumn<int>("qIndex");
    // 63.5 Hz: 30 log2(63.5 / 1000) = -119.3 steps from 1 kHz, so step 51 (64.0 Hz); -5 dB is
    // gain step 24 - 10; Q 4 is entry 40 of the Q table.
    QTest::newRow("REW peaking") << kRewFile << 0 << 0 << 51 << 64.0 << 14 << 40;
    // 105 Hz: -97.5 steps, so step 72 (103.9 Hz); +5 dB is step 34. A shelf keeps the band's Q.
    // Band 2 holds the disabled filter before it.
    QTest::newRow("REW low shelf") << kRewFile << 2 << 1 << 72 << 103.9 << 34 << 35;
    // 8000 Hz: exactly +90 steps, step 260 (shown as 8010 Hz); +2.5 dB is step 29.
    QTest::newRow("REW high shelf") << kRewFile << 3 << 2 << 260 << 8010.0 << 29 << 35;
    // 100 Hz: -99.66 steps, so step 70 (99.2 Hz); -3 dB is step 18; Q 1.41 is nearest 1.4 (22).
    QTest::newRow("APO peaking") << kApoFile << 0 << 0 << 70 << 99.2 << 18 << 22;
    // 45 Hz: 30 log2(0.045) = -134.2, step 36 (45.2 Hz); +6 dB is step 36.
    QTest::newRow("APO low shelf with Q") << kApoFile << 1 << 1 << 36 << 45.2 << 36 << 35;
    // 2.5 kHz: 30 log2(2.5) = 39.66, step 210 (2520 Hz); +1.5 dB is step 27; one octave is
    // Q 1.414, nearest 1.4 (22).
    QTest::newRow("APO peaking in kHz with bandwidth")
        << kApoFile << 2 << 0 << 210 << 2520.0 << 27 << 22;
}

void TestFilterText::importsIntoAnOutput() {
    QFETCH(QString, text);
    QFETCH(int, band);
    QFETCH(int, type);
    QFETCH(int, freqIndex);
    QFETCH(double, freqHz);
    QFETCH(int, gainIndex);
    QFETCH(int, qIndex);
    const FilterPlan plan = planOutput(text);
    QVERIFY2(plan.ok, qPrintable(plan.refusal));
    const PeqBand& b = plan.bands[std::size_t(band)];
    QCOMPARE(int(b.type), type);
    QCOMPARE(b.freqIndex, freqIndex);
    QCOMPARE(PeqFreqTable[std::size_t(b.freqIndex)], freqHz);
    QCOMPARE(b.gainIndex, gainIndex);
    QCOMPARE(b.qIndex, qIndex);
    QCOMPARE(int(b.bypass), 0);
}

void TestFilterText::offKeepsItsPlaceNoneTakesNoBand() {
    const FilterPlan plan = planOutput(kRewFile);
    QVERIFY(plan.ok);
    // PK, OFF, LS, None, HS: the disabled filter takes its band, the empty one none.
    QCOMPARE(kinds(plan), (QList<int>{int(Kind::Imported), int(Kind::Imported), int(Kind::Imported),
                                      int(Kind::Skipped), int(Kind::Imported)}));
    QCOMPARE(plan.fates[1].band, 1);
    QCOMPARE(plan.fates[4].band, 3);
    // The OFF filter's settings in a bypassed band: 250 Hz is 60 steps below 1 kHz (step 110),
    // +2 dB gain step 28, Q 1 entry 16.
    QCOMPARE(plan.bands[1], (PeqBand{110, 28, 16, 0, 1}));
    QCOMPARE(int(plan.bands[0].bypass), 0);
    // Band 5 gets no filter: flat, at 0 dB, where it was.
    QCOMPARE(plan.flattened, (std::vector<int>{4}));
    QCOMPARE(plan.bands[4], flatOutput()[4]);
}

// A disabled filter of a type the unit lacks changes nothing where it is left out: skipped,
// not refused. Enabled, the same filter refuses the text.
void TestFilterText::disabledFilterTheUnitLacksIsSkipped_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::newRow("OFF notch") << "Filter 2: OFF NO Fc 60 Hz Q 30" << true;
    QTest::newRow("OFF unknown type") << "Filter 2: OFF XYZ Fc 60 Hz" << true;
    QTest::newRow("ON notch") << "Filter 2: ON NO Fc 60 Hz Q 30" << false;
    // Unreadable is refused, disabled or not.
    QTest::newRow("OFF unreadable") << "Filter 2: OFF PK Fc 60 Hz Gain 2 dB Q 1 x" << false;
}

void TestFilterText::disabledFilterTheUnitLacksIsSkipped() {
    QFETCH(QString, line);
    QFETCH(bool, ok);
    const FilterPlan plan =
        planOutput(QStringLiteral("Filter 1: ON PK Fc 1000 Hz Gain 3.0 dB Q 3.00\n") + line);
    QCOMPARE(plan.ok, ok);
    QCOMPARE(plan.fates[1].kind, ok ? Kind::Skipped : Kind::Refused);
    QCOMPARE(plan.fates[1].band, -1);
    QCOMPARE(plan.flattened, (std::vector<int>{1, 2, 3, 4}));
}

void TestFilterText::moreFiltersThanBands_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("imported");
    QTest::newRow("five into five") << 5 << false << true << 5;
    QTest::newRow("six into five refused") << 6 << false << false << 5;
    QTest::newRow("six into five in part") << 6 << true << true << 5;
    QTest::newRow("nine into five in part") << 9 << true << true << 5;
}

void TestFilterText::moreFiltersThanBands() {
    QFETCH(int, count);
    QFETCH(bool, partial);
    QFETCH(bool, ok);
    QFETCH(int, imported);
    const FilterPlan plan = planOutput(filters(count), partial);
    QCOMPARE(plan.ok, ok);
    int took = 0;
    for (const FilterFate& f : plan.fates)
        if (f.kind == Kind::Imported) ++took;
    QCOMPARE(took, imported);
    for (int i = 5; i < count; ++i) {
        QCOMPARE(plan.fates[std::size_t(i)].kind, Kind::Refused);
        QCOMPARE(plan.fates[std::size_t(i)].notes,
                 QStringList{QStringLiteral("no band left: Output 1 has 5")});
    }
    if (!ok)
        QCOMPARE(plan.refusal, QStringLiteral("The filter text cannot be imported into Output 1: "
                                              "Filter 6 (line 6): PK 600 Hz -2.0 dB Q 2: no band "
                                              "left: Output 1 has 5; nothing was changed."));
    // The fifth filter (500 Hz: one octave, 30 steps below 1 kHz, so step 140) sits in band 5.
    if (ok) QCOMPARE(plan.bands[4].freqIndex, 140);
}

void TestFilterText::unsupportedTypesRefused_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("why");
    QTest::newRow("notch") << "Filter 2: ON NO Fc 60 Hz Q 30"
                           << "the unit has no notch filter";
    QTest::newRow("all-pass") << "Filter 2: ON AP Fc 600 Hz Q 0.7"
                              << "the unit has no all-pass filter";
    QTest::newRow("high-pass") << "Filter 2: ON HP Fc 80 Hz"
                               << "the unit has no high-pass filter";
    QTest::newRow("first-order shelf") << "Filter 2: ON LS 6dB Fc 80 Hz Gain 3 dB"
                                       << "the unit has no first-order low shelf filter";
    QTest::newRow("unknown") << "Filter 2: ON XYZ Fc 80 Hz Gain 3 dB"
                             << "unknown filter type \"XYZ\"";
    QTest::newRow("peaking without Q") << "Filter 2: ON PK Fc 80 Hz Gain 3 dB"
                                       << "a peaking filter needs a Q";
    QTest::newRow("unreadable") << "Filter 2: ON PK Fc 80 Hz Gain many dB Q 1"
                                << "cannot be read: gain \"many\" is not a number";
    QTest::newRow("word not understood") << "Filter 2: ON PK Fc 80 Hz Gain 3 dB Q 1 slope 12"
                                         << "cannot be read: the word \"slope\" is not understood";
    QTest::newRow("unit of another value") << "Filter 2: ON PK Fc 80 Hz Gain 3 Hz Q 1"
                                           << "cannot be read: the word \"Hz\" is not understood";
    // A type the unit lacks is named as such, whatever else the line holds.
    QTest::newRow("modal with its own words")
        << "Filter 2: ON Modal Fc 42 Hz Gain -7.6 dB Q 10.5 T60 target 300 ms"
        << "the unit has no modal filter";
}

void TestFilterText::unsupportedTypesRefused() {
    QFETCH(QString, line);
    QFETCH(QString, why);
    const QString text = QStringLiteral("Filter 1: ON PK Fc 1000 Hz Gain 3.0 dB Q 3.00\n") + line;
    const FilterPlan refused = planOutput(text);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.fates[1].kind, Kind::Refused);
    QCOMPARE(refused.fates[1].notes, QStringList{why});
    QVERIFY2(refused.refusal.contains(why), qPrintable(refused.refusal));

    // In part: the line is left out, the other filter imported.
    const FilterPlan partial = planOutput(text, true);
    QVERIFY(partial.ok);
    QCOMPARE(kinds(partial), (QList<int>{int(Kind::Imported), int(Kind::Refused)}));
    QCOMPARE(partial.bands[0].freqIndex, 170);
    QCOMPARE(partial.bands[0].gainIndex, 30);
}

void TestFilterText::valuesOutOfRange_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("freqIndex"); // after clamping
    QTest::addColumn<int>("gainIndex");
    QTest::addColumn<int>("qIndex");
    QTest::newRow("+15 dB") << "Filter 1: ON PK Fc 1000 Hz Gain 15.0 dB Q 3.00"
                            << "gain +15.0 dB is outside -12 to +12 dB" << 170 << 48 << 35;
    QTest::newRow("-12.5 dB") << "Filter 1: ON PK Fc 1000 Hz Gain -12.5 dB Q 3.00"
                              << "gain -12.5 dB is outside -12 to +12 dB" << 170 << 0 << 35;
    QTest::newRow("15 Hz") << "Filter 1: ON PK Fc 15 Hz Gain 3.0 dB Q 3.00"
                           << "frequency 15 Hz is outside 19.7 Hz to 20160 Hz" << 0 << 30 << 35;
    QTest::newRow("22 kHz") << "Filter 1: ON HS Fc 22 kHz Gain 3.0 dB"
                            << "frequency 22000 Hz is outside 19.7 Hz to 20160 Hz" << 300 << 30
                            << 35;
    QTest::newRow("Q 200") << "Filter 1: ON PK Fc 1000 Hz Gain 3.0 dB Q 200"
                           << "Q 200 is outside 0.4 to 128" << 170 << 30 << 100;
    QTest::newRow("Q 0.3") << "Filter 1: ON PK Fc 1000 Hz Gain 3.0 dB Q 0.3"
                           << "Q 0.3 is outside 0.4 to 128" << 170 << 30 << 0;
}

void TestFilterText::valuesOutOfRange() {
    QFETCH(QString, line);
    QFETCH(QString, why);
    QFETCH(int, freqIndex);
    QFETCH(int, gainIndex);
    QFETCH(int, qIndex);
    const FilterPlan refused = planOutput(line);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.fates[0].notes, QStringList{why});

    const FilterPlan clamped = planOutput(line, true);
    QVERIFY(clamped.ok);
    QCOMPARE(clamped.fates[0].kind, Kind::Clamped);
    QCOMPARE(clamped.fates[0].notes, QStringList{why + QStringLiteral(": clamped")});
    QCOMPARE(clamped.bands[0].freqIndex, freqIndex);
    QCOMPARE(clamped.bands[0].gainIndex, gainIndex);
    QCOMPARE(clamped.bands[0].qIndex, qIndex);
}

void TestFilterText::reportListsEveryFilter() {
    const FilterPlan plan =
        planOutput(QString::fromLatin1(kApoFile) + "Filter: ON NO Fc 60 Hz Q 30\n", true);
    const QStringList report = plan.Report();
    QCOMPARE(report.size(), 4 + 2 + 1); // filters, flat bands, preamp
    QVERIFY2(report[0].startsWith("Filter on line 3: PK 100 Hz -3.0 dB Q 1.41 -> band 1: Peak "
                                  "99.2 Hz -3.0 dB Q 1.4"),
             qPrintable(report[0]));
    QCOMPARE(report[3], QStringLiteral("Filter on line 6: NO 60 Hz Q 30 -> not imported (the unit "
                                       "has no notch filter)"));
    QCOMPARE(report[4], QStringLiteral("Band 4: no filter, set to 0 dB"));
    QCOMPARE(report[6],
             QStringLiteral("Preamp -6.8 dB: not applied; the channel gain stays as it is"));
    // Not measured, the report claims no difference.
    QVERIFY(!plan.measured);
    QVERIFY(!report.join('\n').contains(QStringLiteral("difference")));
    // Refused, the report ends in the refusal.
    const FilterPlan refused = planOutput(filters(6));
    QCOMPARE(refused.Report().last(), refused.refusal);
}

void TestFilterText::planHoldsTheBandsOnTheUnitsSteps() {
    LXover m;
    m.LoadFactoryPreset(0);
    const FilterPlan plan = FilterText::Plan(FilterText::Parse(kRewFile), m, 3, {});
    QVERIFY(plan.ok);
    QCOMPARE(plan.channelWords, QStringLiteral("Output 2"));
    QCOMPARE(int(plan.bands.size()), 5);
    QCOMPARE(plan.bands[0], (PeqBand{51, 14, 40, 0, 0}));
    // Band 2 holds the OFF filter, bypassed: 250 Hz step 110, +2 dB step 28, Q 1 entry 16.
    QCOMPARE(plan.bands[1], (PeqBand{110, 28, 16, 0, 1}));
    // Band 4 is the high shelf at step 260.
    QCOMPARE(plan.bands[3], (PeqBand{260, 29, 35, 2, 0}));

    // An input takes eight bands.
    QCOMPARE(FilterText::Plan(FilterText::Parse(filters(8)), m, 1, {}).ok, true);
    QCOMPARE(FilterText::Plan(FilterText::Parse(filters(9)), m, 1, {}).ok, false);
}

void TestFilterText::refusedPlanChangesNothing() {
    LXover m;
    m.LoadFactoryPreset(0);
    const LXover before = m;
    const FilterPlan plan = FilterText::Plan(FilterText::Parse(filters(6)), m, 2, {});
    QVERIFY(!plan.ok);
    QVERIFY(m.outPeq == before.outPeq && m.inPeq == before.inPeq);
    // Nothing the unit can take is refused too.
    QVERIFY(!FilterText::Plan(FilterText::Parse("Filter 1: ON None\n"), m, 2, {}).ok);
    QVERIFY(!FilterText::Plan(FilterText::Parse(""), m, 2, partialIf(true)).ok);
}

void TestFilterText::lineEnds_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("LF") << "\n";
    QTest::newRow("CR LF") << "\r\n";
    QTest::newRow("CR only") << "\r";
}

// Every line end gives every filter, on its own line number.
void TestFilterText::lineEnds() {
    QFETCH(QString, end);
    QString text = QString::fromLatin1(kApoFile);
    text.replace(QStringLiteral("\n"), end);
    const FilterTextFile file = FilterText::Parse(text);
    QCOMPARE(file.preampDb.value_or(0), -6.8);
    QCOMPARE(int(file.filters.size()), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(file.filters[std::size_t(i)].line, 3 + i);
    QCOMPARE(file.filters[2].freq.value_or(0), 2500.0);
}

void TestFilterText::channelSections_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("refusal");        // part of it; empty: the plan may be applied
    QTest::addColumn<QList<int>>("freqIndices"); // of the bands that took a filter
    QTest::addColumn<QList<int>>("gainIndices");
    QTest::addColumn<int>("skipped"); // filters left for another channel
    // Without a choice the text is refused, in part too, naming the channels.
    QTest::newRow("no choice") << "" << false
                               << "the text holds filters for several channels (L, R, and "
                                  "some for every channel): choose the channel to import"
                               << QList<int>{} << QList<int>{} << 0;
    QTest::newRow("no choice, in part")
        << "" << true << "several channels (L, R, and" << QList<int>{} << QList<int>{} << 0;
    // L: 100 Hz (step 70) -3 dB (18), then the high shelf for every channel at 8 kHz (step
    // 260) +2 dB (28).
    QTest::newRow("L") << "L" << false << "" << QList<int>{70, 260} << QList<int>{18, 28} << 2;
    // R, in any case: 200 Hz is 30 log2(0.2) = -69.7 steps (step 100), -4 dB (16); 400 Hz
    // -39.7 steps (step 130), -5 dB (14); then the shelf.
    QTest::newRow("r") << "r" << false << "" << QList<int>{100, 130, 260} << QList<int>{16, 14, 28}
                       << 1;
    QTest::newRow("a channel the text lacks") << "C" << true
                                              << "the text has no filters for channel \"C\" "
                                                 "(its channels: L, R, and some for every channel)"
                                              << QList<int>{} << QList<int>{} << 0;
}

void TestFilterText::channelSections() {
    QFETCH(QString, choice);
    QFETCH(bool, partial);
    QFETCH(QString, refusal);
    QFETCH(QList<int>, freqIndices);
    QFETCH(QList<int>, gainIndices);
    QFETCH(int, skipped);
    const FilterTextFile file = FilterText::Parse(kApoChannels);
    QCOMPARE(file.filters[0].channels, QStringList{"L"});
    QVERIFY(file.filters[3].channels.isEmpty());
    FilterText::Options options;
    options.allowPartial = partial;
    options.fileChannel = choice;
    const FilterPlan plan =
        FilterText::Plan(file, flatOutput(), QStringLiteral("Output 1"), options);
    QCOMPARE(plan.fileChannels, (QStringList{"L", "R"}));
    QCOMPARE(plan.ok, refusal.isEmpty());
    QCOMPARE(plan.needsFileChannel, !refusal.isEmpty());
    QVERIFY2(plan.refusal.contains(refusal), qPrintable(plan.refusal));
    if (!plan.ok) return;
    int left = 0;
    for (const FilterFate& f : plan.fates)
        if (f.kind == Kind::Skipped) ++left;
    QCOMPARE(left, skipped);
    for (int b = 0; b < freqIndices.size(); ++b) {
        QCOMPARE(plan.bands[std::size_t(b)].freqIndex, freqIndices[b]);
        QCOMPARE(plan.bands[std::size_t(b)].gainIndex, gainIndices[b]);
    }
    QCOMPARE(int(plan.flattened.size()), 5 - int(freqIndices.size()));
    QCOMPARE(plan.Report().first(),
             QStringLiteral("The text's filters for channel %1:").arg(choice.toUpper()));
}

// One section, or channels named together, need no choice.
void TestFilterText::oneSectionNeedsNoChoice_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("choice");
    QTest::newRow("one channel") << "Channel: L\nFilter: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
                                 << "";
    QTest::newRow("two channels together")
        << "Channel: L R\nFilter: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
           "Filter: ON PK Fc 400 Hz Gain -5 dB Q 2\n"
        << "";
    QTest::newRow("a section without filters")
        << "Channel: L\nFilter: ON PK Fc 100 Hz Gain -3 dB Q 2\nChannel: R\n"
        << "";
    // Without sections every filter is for every channel, the one chosen too.
    QTest::newRow("no sections, a channel chosen") << "Filter: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
                                                   << "L";
}

void TestFilterText::oneSectionNeedsNoChoice() {
    QFETCH(QString, text);
    QFETCH(QString, choice);
    FilterText::Options options;
    options.fileChannel = choice;
    const FilterPlan plan = FilterText::Plan(FilterText::Parse(text), flatOutput(),
                                             QStringLiteral("Output 1"), options);
    QVERIFY2(plan.ok, qPrintable(plan.refusal));
    QVERIFY(!plan.needsFileChannel);
    QCOMPARE(plan.bands[0].freqIndex, 70);
}

// A value far outside any range is not written out in full in the report or the refusal.
void TestFilterText::absurdValuesAreShortened_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    const QString digits = QStringLiteral("1") + QString(299, QLatin1Char('0'));
    QTest::newRow("300-digit gain") << "Filter 1: ON PK Fc 1000 Hz Gain " + digits + " dB Q 2"
                                    << "gain +1e+299 dB is outside -12 to +12 dB";
    QTest::newRow("300-digit frequency") << "Filter 1: ON PK Fc " + digits + " Hz Gain 1 dB Q 2"
                                         << "frequency 1e+299 Hz is outside";
    QTest::newRow("300-letter word")
        << "Filter 1: ON PK Fc 1000 Hz Gain 1 dB Q 2 " + QString(300, QLatin1Char('x'))
        << QStringLiteral("the word \"%1\u2026\" is not understood")
               .arg(QString(23, QLatin1Char('x')));
    QTest::newRow("300-letter type")
        << "Filter 1: ON " + QString(300, QLatin1Char('y')) + " Fc 1000 Hz Gain 1 dB"
        << QStringLiteral("unknown filter type \"%1\u2026\"").arg(QString(23, QLatin1Char('y')));
}

void TestFilterText::absurdValuesAreShortened() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    const FilterPlan plan = planOutput(line);
    QVERIFY(!plan.ok);
    QVERIFY2(plan.refusal.contains(shown), qPrintable(plan.refusal));
    for (const QString& l : plan.Report())
        QVERIFY2(l.size() < 300, qPrintable(l));
}

void TestFilterText::exportLayout() {
    LXover m;
    m.LoadFactoryPreset(0);
    m.SetChannelName(2, QStringLiteral("Sub L"));
    m.SetPeq(1, 0, 0, PeqBand{51, 14, 40, 0, 0});
    m.SetPeq(1, 0, 1, PeqBand{72, 34, 35, 1, 0});
    m.SetPeq(1, 0, 4, PeqBand{300, 48, 100, 0, 1});
    m.SetXover(0, XoverParams{101, 300, 8, 0}); // Butterworth -24 dB/oct high-pass, no low-pass
    const QStringList lines = FilterText::Export(m, 2).split('\n');
    const QStringList want = {"Filter Settings file",
                              "",
                              "Notes: Output 1 (Sub L)",
                              "# High-pass: Butterworth -24dB/oct at 203.1 Hz",
                              "# Low-pass: off",
                              "",
                              "Equaliser: Generic",
                              "Filter  1: ON  PK       Fc     64 Hz  Gain  -5.0 dB  Q  4.00",
                              "Filter  2: ON  LS       Fc  103.9 Hz  Gain   5.0 dB",
                              "Filter  3: ON  PK       Fc   1000 Hz  Gain   0.0 dB  Q  3.00",
                              "Filter  4: ON  PK       Fc   1960 Hz  Gain   0.0 dB  Q  3.00",
                              "Filter  5: OFF PK       Fc  20160 Hz  Gain  12.0 dB  Q 128.00",
                              ""};
    QCOMPARE(lines, want);
    // An input has no crossover lines and eight bands.
    const QString input = FilterText::Export(m, 0);
    QVERIFY(!input.contains('#'));
    QCOMPARE(input.count(QStringLiteral("Filter ")), 8 + 1);
}

// The crossover lines name the slope's family in full and its steepness as the slope lists
// give it: Butterworth and Bessel of order n fall 6n dB/oct, Linkwitz-Riley is listed by its
// total order.
void TestFilterText::exportCrossoverWords_data() {
    QTest::addColumn<int>("slope");
    QTest::addColumn<QString>("words");
    QTest::newRow("BYPASS") << 0 << "off";
    QTest::newRow("Butterworth 1st order") << 1 << "Butterworth -6dB/oct at 1000 Hz";
    QTest::newRow("Bessel 2nd order") << 4 << "Bessel -12dB/oct at 1000 Hz";
    QTest::newRow("Link/Riley 12") << 5 << "Linkwitz-Riley -12dB/oct at 1000 Hz";
    // The list's item carries a trailing blank; the line does not.
    QTest::newRow("Link/Riley 24") << 10 << "Linkwitz-Riley -24dB/oct at 1000 Hz";
    QTest::newRow("Bessel 8th order") << 19 << "Bessel -48dB/oct at 1000 Hz";
    QTest::newRow("Link/Riley 48") << 20 << "Linkwitz-Riley -48dB/oct at 1000 Hz";
    QTest::newRow("code the unit lacks") << 21 << "off";
    QTest::newRow("damaged code") << 255 << "off";
}

void TestFilterText::exportCrossoverWords() {
    QFETCH(int, slope);
    QFETCH(QString, words);
    LXover m;
    // Output 3's low-pass at step 170 (1 kHz); its high-pass BYPASS.
    m.xover[2] = XoverParams{170, 170, 0, uint8_t(slope)};
    const QStringList lines = FilterText::Export(m, 4).split('\n');
    QVERIFY(lines.contains(QStringLiteral("# High-pass: off")));
    QVERIFY2(lines.contains(QStringLiteral("# Low-pass: ") + words), qPrintable(lines.join('\n')));
}

void TestFilterText::exportThenImportGivesTheSameBands_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("bypassed"); // bit b: band b + 1 is bypassed
    QTest::newRow("Input B") << 1 << 0;
    QTest::newRow("Output 4") << 5 << 0;
    // A bypassed band in the middle keeps its place and settings; the bands after it stay.
    QTest::newRow("Input A, band 6 bypassed") << 0 << 0x20;
    QTest::newRow("Output 2, first and last bypassed") << 3 << 0x11;
    QTest::newRow("Output 6, every band bypassed") << 7 << 0x1F;
}

void TestFilterText::exportThenImportGivesTheSameBands() {
    QFETCH(int, channel);
    QFETCH(int, bypassed);
    LXover m;
    m.LoadFactoryPreset(3);
    const int side = channel < 2 ? 0 : 1;
    const int index = side == 0 ? channel : channel - 2;
    const int bands = side == 0 ? 8 : 5;
    // Every band off its start: the ends of each table, shelves of both kinds.
    for (int b = 0; b < bands; ++b)
        m.SetPeq(side, index, b,
                 PeqBand{b * 300 / (bands - 1), (b * 11) % 49, (b * 37) % 101, uint8_t(b % 3),
                         uint8_t((bypassed >> b) & 1)});
    const std::vector<PeqBand> before = FilterText::ChannelBands(m, channel);
    const FilterPlan plan =
        FilterText::Plan(FilterText::Parse(FilterText::Export(m, channel)), m, channel, {});
    QVERIFY2(plan.ok, qPrintable(plan.refusal));
    QCOMPARE(plan.bands, before);
    QVERIFY(plan.flattened.empty());
}

QTEST_GUILESS_MAIN(TestFilterText)
#include "test_filtertext.moc"
