// Reading house curves: Room EQ Wizard's target format and CSV files with a "frequency,raw"
// header, the level between and beyond their points, and the files refused with their line.
#include "TargetCurveFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using Points = QList<QPair<double, double>>;

// Each private slot runs as a test; a slot with a matching _data slot runs once per row added
// there, and each row's columns are fetched by name with QFETCH.
class TestTargetCurveFile : public QObject {
    Q_OBJECT
  private slots:
    void readsPoints_data();
    void readsPoints();
    void levelIsInterpolatedInLogFrequencyAndFlatBeyond_data();
    void levelIsInterpolatedInLogFrequencyAndFlatBeyond();
    void refusals_data();
    void refusals();
    void readsAFileAndNamesIt();
};

void TestTargetCurveFile::readsPoints_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<Points>("points");
    QTest::newRow("REW target, spaces and a comment")
        << QByteArray("* Harman-like house curve\n20 6.0\n200  2.5\n2000 0\n20000 -3\n")
        << Points{{20, 6}, {200, 2.5}, {2000, 0}, {20000, -3}};
    // The header text line yields no point, and neither does the 0 Hz line, so only two points
    // remain; "+4" is accepted as a signed level.
    QTest::newRow("tabs, commas, CR LF, a text line and a 0 Hz point")
        << QByteArray("Frequency\tdB\r\n0\t9\r\n31.5,\t+4\r\n1000\t0\r\n")
        << Points{{31.5, 4}, {1000, 0}};
    QTest::newRow("CSV with frequency,raw")
        << QByteArray("frequency,raw\n20,5.5\n1000,0.0\n16000,-2.25\n")
        << Points{{20, 5.5}, {1000, 0}, {16000, -2.25}};
    // The raw column is found by its header name at index 2, and the 100 Hz row, whose raw cell is
    // empty, yields no point.
    QTest::newRow("CSV whose raw column is not the second")
        << QByteArray("Frequency,smoothed,raw,error\n20,1,4,0\n100,1,,0\n200,1,2,0\n")
        << Points{{20, 4}, {200, 2}};
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                         "100 1\n1000 -1\n")
                                           << Points{{100, 1}, {1000, -1}};
    QTest::newRow("a single point") << QByteArray("1000 -2\n") << Points{{1000, -2}};
    // Tabs separate the values here, so each comma marks a decimal: "31,5" gives 31.5.
    QTest::newRow("decimal commas between tabs")
        << QByteArray("31,5\t3,5\n1000\t-1,25\n") << Points{{31.5, 3.5}, {1000, -1.25}};
    // With no tab or space, the single comma separates frequency from level: "100,3" gives 100 Hz
    // at 3 dB, not 100.3.
    QTest::newRow("commas alone separate the values")
        << QByteArray("100,3\n1000,-1\n") << Points{{100, 3}, {1000, -1}};
}

void TestTargetCurveFile::readsPoints() {
    QFETCH(QByteArray, contents);
    QFETCH(Points, points);
    const TargetCurveFile::Read r = TargetCurveFile::Parse(contents);
    // On failure the parser's own message is shown.
    QVERIFY2(r.ok, qPrintable(r.message));
    // Sizes are compared first so the loop below never indexes past the parsed vectors.
    QCOMPARE(int(r.curve.freq.size()), points.size());
    for (int k = 0; k < points.size(); ++k) {
        QCOMPARE(r.curve.freq[size_t(k)], points[k].first);
        QCOMPARE(r.curve.db[size_t(k)], points[k].second);
    }
}

// Points (100 Hz, 0 dB), (1 kHz, -6 dB), (10 kHz, -8 dB): 316.2 Hz lies halfway between the first
// two in log frequency, 3.162 kHz halfway between the last two; outside, the ends hold.
void TestTargetCurveFile::levelIsInterpolatedInLogFrequencyAndFlatBeyond_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("db");
    QTest::newRow("below the first point") << 20.0 << 0.0;
    QTest::newRow("on the first point") << 100.0 << 0.0;
    QTest::newRow("half an interval in log f") << std::sqrt(1e5) << -3.0;
    // log10 of this is 2.25, a quarter of the way from 2 to 3, so the level is 0 + 0.25 × (−6) =
    // −1.5.
    QTest::newRow("a quarter") << std::pow(10.0, 2.25) << -1.5;
    QTest::newRow("on a middle point") << 1000.0 << -6.0;
    // log10 is 3.5, halfway from 3 to 4, so −6 + 0.5 × (−8 − (−6)) = −7.
    QTest::newRow("second interval") << std::sqrt(1e7) << -7.0;
    QTest::newRow("beyond the last point") << 20000.0 << -8.0;
}

void TestTargetCurveFile::levelIsInterpolatedInLogFrequencyAndFlatBeyond() {
    QFETCH(double, hz);
    QFETCH(double, db);
    const TargetCurveFile::Read r = TargetCurveFile::Parse("100 0\n1000 -6\n10000 -8\n");
    QVERIFY(r.ok);
    // A 1e-9 tolerance absorbs rounding from pow and sqrt; on failure the actual level is printed.
    QVERIFY2(std::fabs(r.curve.LevelAt(hz) - db) < 1e-9,
             qPrintable(QString::number(r.curve.LevelAt(hz))));
}

void TestTargetCurveFile::refusals_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");
    QTest::newRow("falling frequencies")
        << QByteArray("* curve\n100 0\n1000 -1\n900 -2\n")
        << QStringLiteral("Line 4: the frequency 900 Hz does not rise above the 1000 Hz of line 3");
    // Both lines fail to give a frequency and level, leaving no point at all.
    QTest::newRow("no points") << QByteArray("* only a comment\nnothing here\n")
                               << QStringLiteral("No point of a house curve: no line holds a "
                                                 "frequency and a level");
    QTest::newRow("a level beyond 100 dB")
        << QByteArray("100 0\n1000 -150\n")
        << QStringLiteral("Line 2: the level -150 dB is beyond ±100 dB: not a house curve");
    QTest::newRow("decimals written two ways")
        << QByteArray("100\t3,5\n1000\t-1.5\n")
        << QStringLiteral("Line 2 writes decimals with a point, but line 1 with a comma");
    // "1000,5, 3" could be 1000.5 and 3 or 1000, 5 and 3, so the line is refused.
    QTest::newRow("commas that could be read either way")
        << QByteArray("100 0\n1000,5, 3\n")
        << QStringLiteral("Line 2: cannot tell whether its commas separate the values or mark "
                          "decimals");
    QTest::newRow("CSV without raw")
        << QByteArray("frequency,smoothed\n20,1\n")
        << QStringLiteral("Line 1: the header names no \"raw\" column");
}

void TestTargetCurveFile::refusals() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    const TargetCurveFile::Read r = TargetCurveFile::Parse(contents);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
    // A refused file yields no partial curve: points read before the bad line are discarded too.
    QVERIFY(r.curve.empty());
}

void TestTargetCurveFile::readsAFileAndNamesIt() {
    // The directory and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("house.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("20 4\n20000 -4\n");
    f.close();
    const TargetCurveFile::Read r = TargetCurveFile::ReadFile(path);
    QVERIFY(r.ok);
    // The curve records the absolute path of the file it came from.
    QCOMPARE(r.curve.source, QFileInfo(path).absoluteFilePath());
    // This file was never written, so the read must fail; only the start of the message is
    // checked.
    const TargetCurveFile::Read missing = TargetCurveFile::ReadFile(dir.filePath("none.txt"));
    QVERIFY(!missing.ok);
    QVERIFY(missing.message.startsWith(QStringLiteral("Cannot read ")));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTargetCurveFile)
#include "test_targetcurvefile.moc"
