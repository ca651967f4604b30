// Reading measurement exports: Room EQ Wizard text exports and FRD files as those programs
// write them, the lines that are skipped, and the files that are refused with their line.
#include "MeasurementFile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The head of a Room EQ Wizard text export of a full-resolution measurement (linear steps
// from 0 Hz), comma separated.
const char* const rewHead = "* Measurement data measured by REW V5.20.13\n"
                            "* Source: Umik-1  Gain: 18dB  , Fs 48000\n"
                            "* Format: 65536 points, Frequency step 0.732422 Hz\n"
                            "* Dated: 12-Dec-2026 14:03:11\n"
                            "* REW Settings:\n"
                            "*  C-weighting compensation: Off\n"
                            "*  Target level: 75.0 dB\n"
                            "* Note: Delay -0.1234 ms (-42 mm, -1.65 in)\n"
                            "* Measurement: Tweeter\n"
                            "* Smoothing: None\n"
                            "*\n"
                            "* Freq(Hz), SPL(dB), Phase(degrees)\n";

// Builds little-endian UTF-16 with its byte-order mark: FF FE, then each ASCII byte followed by a
// zero byte, so "ab" becomes six bytes.
QByteArray utf16le(const QByteArray& ascii) {
    QByteArray out("\xFF\xFE", 2);
    for (char c : ascii) {
        out.append(c);
        out.append('\0');
    }
    return out;
}

} // namespace

// Each slot named X_data supplies the rows that QtTest feeds to slot X.
class TestMeasurementFile : public QObject {
    Q_OBJECT
  private slots:
    void readsPoints_data();
    void readsPoints();
    void refusesWithTheLine_data();
    void refusesWithTheLine();
    void readsAFullResolutionExport();
    void readsAFileAndNamesAMissingOne();
};

// Each row gives the file's bytes and the expected point count, first frequency, last level, last
// phase and hasPhase; comment, header, blank and non-numeric lines are skipped.
void TestMeasurementFile::readsPoints_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("firstHz");
    QTest::addColumn<double>("lastDb");
    QTest::addColumn<double>("lastPhase");
    QTest::addColumn<bool>("hasPhase");

    // The 0 Hz line is dropped, so three data lines give two points, starting at 0.732422.
    QTest::newRow("REW commas, 0 Hz skipped") << QByteArray(rewHead) + "0.000000, 45.123, 0.0000\n"
                                                                       "0.732422, 45.500, -1.2500\n"
                                                                       "1.464844, 46.000, -2.5000\n"
                                              << 2 << 0.732422 << 46.0 << -2.5 << true;
    QTest::newRow("FRD with tabs and a text header")
        << QByteArray("* Tweeter FRD\nfreq\tdB\tphase\n20\t72.1\t-170.2\n"
                      "20.5\t72.4\t-171.0\n25000\t60.25\t+35.5\n")
        << 3 << 20.0 << 60.25 << 35.5 << true;
    QTest::newRow("spaces, CR LF, blank lines, exponent")
        << QByteArray("* FRD\r\n\r\n  10   80   5\r\n1e2  81.5  -5\r\n\r\n") << 2 << 10.0 << 81.5
        << -5.0 << true;
    // A lone CR counts as a line end, just like LF and CR LF.
    QTest::newRow("lone CR line ends") << QByteArray("* old Mac export\r100 80 10\r200 81 20\r")
                                       << 2 << 100.0 << 81.0 << 20.0 << true;
    // Without a phase column, every phase is stored as 0 and hasPhase is false, yet readsPoints
    // still expects one phase entry per point.
    QTest::newRow("no phase column: phase 0")
        << QByteArray("* Freq(Hz) SPL(dB)\n100 80\n200 82\n400 84.5\n") << 3 << 100.0 << 84.5 << 0.0
        << false;
    // If any line lacks a phase, phase is off for the whole file and the given phases are dropped:
    // the last point reads 0, not 30.
    QTest::newRow("phase on some lines only: no phase")
        << QByteArray("100 80 10\n200 82\n400 84 30\n") << 3 << 100.0 << 84.0 << 0.0 << false;
    QTest::newRow("text after the level is no phase")
        << QByteArray("100 80 dB\n200 82 dB\n") << 2 << 100.0 << 82.0 << 0.0 << false;
    // The header, nan, inf, "150 Hz" and a line whose level is not a number are each skipped, not
    // refused.
    QTest::newRow("lines that are not numbers skipped")
        << QByteArray("Frequency,Level\n100,80,1\nnan,1,1\n150 Hz,3,3\n200,x\n300,70,3\n"
                      "inf,1,1\n")
        << 2 << 100.0 << 70.0 << 3.0 << true;
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF* REW\n50,70,1\n60,71,2\n") << 2 << 50.0 << 71.0 << 2.0 << true;
    QTest::newRow("UTF-16 with byte-order mark")
        << utf16le("* REW\r\n50,70,1\r\n60,71,2\r\n") << 2 << 50.0 << 71.0 << 2.0 << true;
    // Spreadsheets in much of Europe write decimals with a comma and separate the values with
    // tabs or semicolons.
    QTest::newRow("decimal commas between tabs")
        << QByteArray("Frequenz\tPegel\tPhase\n100,0\t80,5\t-12,3\n200,0\t81,5\t-13,3\n") << 2
        << 100.0 << 81.5 << -13.3 << true;
    QTest::newRow("decimal commas between semicolons, whole numbers among them")
        << QByteArray("Frequenz;Pegel;Phase\r\n20;80,25;+5\r\n1000;81,25;-13,5\r\n") << 2 << 20.0
        << 81.25 << -13.5 << true;
    // With spaces between values, the commas mark decimals; the space at the end adds no empty
    // column, so the file has no phase.
    QTest::newRow("decimal commas between spaces, a space at the end")
        << QByteArray("100,5 80 \n200,5 81,5 \n") << 2 << 100.5 << 81.5 << 0.0 << false;
    QTest::newRow("semicolons with decimal points")
        << QByteArray("100.5;80;1\n200.5;81.5;2\n") << 2 << 100.5 << 81.5 << 2.0 << true;
    // When commas are the only separators they split values, so "1000,5,3" is three whole numbers,
    // not 1000.5 and 3.
    QTest::newRow("commas alone separate: three whole numbers")
        << QByteArray("1000,5,3\n2000,6,4\n") << 2 << 1000.0 << 6.0 << 4.0 << true;
    QTest::newRow("commas alone separate: decimal points")
        << QByteArray("1000,85.2,-12.5\n2000,86.2,-13.5\n") << 2 << 1000.0 << 86.2 << -13.5
        << true;
    // Only the leading numbers decide what the comma does: the text after the level, comma
    // included, adds no phase and causes no conflict.
    QTest::newRow("a comma in text after the numbers")
        << QByteArray("100,5\t80\tnote 1,5 m\n200,5\t81\n") << 2 << 100.5 << 81.0 << 0.0 << false;
}

// QTEST compares with the named column of the current row, and the size checks keep freq, db and
// phase the same length.
void TestMeasurementFile::readsPoints() {
    QFETCH(QByteArray, contents);
    QFETCH(int, points);
    const MeasurementFile::Read r = MeasurementFile::Parse(contents);
    QVERIFY2(r.ok, qPrintable(r.message));
    const Measurement& m = r.measurement;
    QCOMPARE(m.size(), points);
    QCOMPARE(int(m.db.size()), points);
    QCOMPARE(int(m.phase.size()), points);
    QTEST(m.freq.front(), "firstHz");
    QTEST(m.db.back(), "lastDb");
    QTEST(m.phase.back(), "lastPhase");
    QTEST(m.hasPhase, "hasPhase");
}

void TestMeasurementFile::refusesWithTheLine_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    QTest::newRow("falling frequency")
        << QByteArray(rewHead) + "100, 80, 0\n200, 81, 0\n150, 82, 0\n"
        << QStringLiteral("Line 15: the frequency 150 Hz does not rise above the 200 Hz of "
                          "line 14");
    QTest::newRow("repeated frequency")
        << QByteArray("* FRD\n100 80\n\n100 81\n")
        << QStringLiteral("Line 4: the frequency 100 Hz does not rise above the 100 Hz of line 2");
    QTest::newRow("one point") << QByteArray("* FRD\nfreq dB\n1000 85 0\n")
                               << QStringLiteral("Only one measurement point (line 3): at least "
                                                 "two are needed");
    QTest::newRow("comments only")
        << QByteArray(rewHead)
        << QStringLiteral("No measurement points: no line holds a frequency and a level");
    // Its comma followed by a space leaves "1000,5, 3" readable both as 1000.5 and 3 and as three
    // values, so the file is refused rather than guessed at.
    QTest::newRow("commas that separate and mark decimals in one line")
        << QByteArray("100,0 80,5\n1000,5, 3\n")
        << QStringLiteral("Line 2: cannot tell whether its commas separate the values or mark "
                          "decimals");
    // A thousands separator such as 1,000.5 is refused, not read as 1000.5.
    QTest::newRow("a thousands comma")
        << QByteArray("990\t80\n1,000.5\t80.2\n")
        << QStringLiteral("Line 2: cannot tell whether its commas separate the values or mark "
                          "decimals");
    QTest::newRow("a comma and a point in one line")
        << QByteArray("* m\n100,5\t80.5\n")
        << QStringLiteral("Line 2 writes decimals both with a comma and with a point");
    // Once a line settles how commas are used, later lines must agree; the message names both
    // lines, and blank lines between them still count.
    QTest::newRow("a decimal comma after commas between values")
        << QByteArray("100,80,1\n200,5\t81,5\t2\n")
        << QStringLiteral("Line 2 writes decimals with a comma, but line 1 separates values with "
                          "commas");
    QTest::newRow("a decimal comma after a decimal point")
        << QByteArray("100.5 80\n\n200,5 81\n")
        << QStringLiteral("Line 3 writes decimals with a comma, but line 1 with a point");
    QTest::newRow("commas between values after a decimal comma")
        << QByteArray("100,5\t80\n200,81\n")
        << QStringLiteral("Line 2 separates values with commas, but line 1 writes decimals with a "
                          "comma");
    QTest::newRow("a decimal point after a decimal comma")
        << QByteArray("100,5\t80\n200.5\t81\n")
        << QStringLiteral("Line 2 writes decimals with a point, but line 1 with a comma");
    // Binary bytes with no numeric line get the same message as a file holding only comments.
    QTest::newRow("not a measurement")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
        << QStringLiteral("No measurement points: no line holds a frequency and a level");
}

void TestMeasurementFile::refusesWithTheLine() {
    QFETCH(QByteArray, contents);
    const MeasurementFile::Read r = MeasurementFile::Parse(contents);
    QVERIFY(!r.ok);
    QTEST(r.message, "message");
    // A refused read leaves the measurement empty as well as setting ok to false.
    QVERIFY(r.measurement.empty());
}

// 65,000 lines of 0.366 Hz steps with a phase that turns, about 1.5 MB as REW writes them.
void TestMeasurementFile::readsAFullResolutionExport() {
    // k runs from 1, so point k - 1 has level 70 + k % 7 and phase fmod(-0.05 k, 360), which keeps
    // the sign of its first argument and so stays at or below 0.
    QByteArray file(rewHead);
    const int lines = 65000;
    const double step = 48000.0 / 131072.0;
    for (int k = 1; k <= lines; ++k) {
        const double f = k * step;
        const double phase = std::fmod(-0.05 * k, 360.0);
        file += QByteArray::number(f, 'f', 6) + ", " + QByteArray::number(70.0 + k % 7, 'f', 3) +
                ", " + QByteArray::number(phase, 'f', 4) + '\n';
    }
    QVERIFY(file.size() > 1400000);
    const MeasurementFile::Read r = MeasurementFile::Parse(file);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.measurement.size(), lines);
    QVERIFY(r.measurement.hasPhase);
    // The expected last frequency goes through the same six-decimal text and std::stod, so the
    // parser must read that text to the same double.
    QCOMPARE(r.measurement.freq.back(),
             std::stod(QByteArray::number(lines * step, 'f', 6).toStdString()));
    // Index 6 is k = 7 and 7 % 7 = 0, giving 70.0; index 7 is k = 8, giving 71.0; index 9 is k =
    // 10, giving a phase of -0.5.
    QCOMPARE(r.measurement.db[6], 70.0);
    QCOMPARE(r.measurement.db[7], 71.0);
    QCOMPARE(r.measurement.phase[9], -0.5);
}

void TestMeasurementFile::readsAFileAndNamesAMissingOne() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("woofer.frd"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("* woofer\n30 90 10\n60 92 20\n");
    }
    const MeasurementFile::Read r = MeasurementFile::ReadFile(path);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.measurement.size(), 2);
    // source holds the absolute path, while the message for a missing file starts with "Cannot
    // open " and the path as it was given.
    QCOMPARE(r.measurement.source, QFileInfo(path).absoluteFilePath());

    const QString missing = dir.filePath(QStringLiteral("gone.frd"));
    const MeasurementFile::Read gone = MeasurementFile::ReadFile(missing);
    QVERIFY(!gone.ok);
    QVERIFY2(gone.message.startsWith(QStringLiteral("Cannot open ") + missing),
             qPrintable(gone.message));
}

QTEST_GUILESS_MAIN(TestMeasurementFile)
#include "test_measurementfile.moc"
