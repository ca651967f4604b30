// zendrio-cli eq-import and eq-export run as a program against the unit emulator: filter text
// in the encodings and line ends editors save, values without units, disabled filters kept as
// bypassed bands, Equalizer APO channel sections with and without --file-channel, and the
// size limit. What the unit holds is read back from the emulator's state file.
#include "CliRun.h"
#include "EmulatorState.h"
#include "Lxover.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Run = CliRun;

constexpr uint8_t ChgPeq = 0x08;
constexpr int Out1 = 0; // output index of "Out1" in the model's output bands

// Two filters, the second disabled: band 1 gets 100 Hz (30 log2(0.1) = -99.7 steps, step 70),
// -3 dB (gain step 18), Q 2 (entry 28); band 2 keeps 250 Hz (60 steps below 1 kHz, step 110),
// +2 dB (28), Q 1 (16), bypassed.
const char* const kTwoFilters = "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
                                "Filter 2: OFF PK Fc 250 Hz Gain 2 dB Q 1\n";
const PeqBand kBand1{70, 18, 28, 0, 0};
const PeqBand kBand2{110, 28, 16, 0, 1};

QByteArray utf16(const QString& text, bool littleEndian) {
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi);
        out.append(littleEndian ? hi : lo);
    }
    return out;
}

QString withEnds(const char* text, const char* end) {
    return QString::fromLatin1(text).replace(QStringLiteral("\n"), QString::fromLatin1(end));
}

} // namespace

class TestCliEqText : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> sim;

    QString statePath() const { return dir->filePath(QStringLiteral("unit.state")); }

    void startSim(const UnitCore& core = UnitCore()) {
        QFile f(statePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(core.saveState());
        f.close();
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--state"), statePath()});
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }

    QString writeText(const QByteArray& bytes) {
        const QString path = dir->filePath(QStringLiteral("filters.txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
        return path;
    }

    Run cli(const QStringList& args) {
        return CliRun::of(QStringList{QStringLiteral("--port"), QString::number(sim->port())} +
                          args);
    }

    // Starts an emulator and imports the file into Output 1 with the extra arguments.
    Run importIntoOut1(const QByteArray& file, const QStringList& extra) {
        startSim();
        const QString path = writeText(file);
        if (!sim || path.isEmpty()) return Run{};
        return cli(QStringList{QStringLiteral("eq-import"), QStringLiteral("Out1"), path} + extra);
    }

  private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        sim.reset();
        dir.reset();
    }

    void importsIntoTheUnit_data();
    void importsIntoTheUnit();
    void refusedWithNothingSent_data();
    void refusedWithNothingSent();
    void exportThenImportKeepsBypassedBands();
};

void TestCliEqText::importsIntoTheUnit_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("extra");
    const QStringList none;
    QTest::newRow("UTF-8, LF") << QByteArray(kTwoFilters) << none;
    // Notepad's "Unicode" with Windows line ends.
    QTest::newRow("UTF-16 LE with its mark, CR LF")
        << utf16(withEnds(kTwoFilters, "\r\n"), true) << none;
    QTest::newRow("UTF-16 BE with its mark")
        << utf16(QString::fromLatin1(kTwoFilters), false) << none;
    QTest::newRow("UTF-8 with its mark, CR only")
        << "\xEF\xBB\xBF" + withEnds(kTwoFilters, "\r").toLatin1() << none;
    QTest::newRow("values without units") << QByteArray("Filter 1: ON PK Fc 100 Gain -3 Q 2\n"
                                                        "Filter 2: OFF PK Fc 250 Gain 2 Q 1\n")
                                          << none;
    QTest::newRow("channel sections, R chosen")
        << QByteArray("Channel: L\nFilter: ON PK Fc 500 Hz Gain 6 dB Q 4\nChannel: R\n") +
               kTwoFilters
        << QStringList{"--file-channel", "R"};
}

// Each form of the same two filters gives the unit the same two bands, the disabled one
// bypassed; the other three bands are set flat.
void TestCliEqText::importsIntoTheUnit() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, extra);
    const Run r = importIntoOut1(file, extra);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
    QCOMPARE(int(sim->receivedCodes().count(ChgPeq)), 5);
    const auto unit = emulatorAfterStop(*sim, statePath());
    QVERIFY(unit);
    QCOMPARE(unit->live().GetPeq(1, Out1, 0), kBand1);
    QCOMPARE(unit->live().GetPeq(1, Out1, 1), kBand2);
    for (int b = 2; b < 5; ++b)
        QCOMPARE(unit->live().GetPeq(1, Out1, b).gainIndex, 24);
}

void TestCliEqText::refusedWithNothingSent_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("connects"); // false: refused before the unit is contacted
    const QByteArray sections =
        QByteArray("Channel: L\nFilter: ON PK Fc 500 Hz Gain 6 dB Q 4\nChannel: R\n") + kTwoFilters;
    QTest::newRow("channel sections, none chosen")
        << sections << QStringList{}
        << "the text holds filters for several channels (L, R): choose the channel to import; "
           "nothing was changed. Choose with --file-channel, for example --file-channel L."
        << false;
    QTest::newRow("a channel the text lacks")
        << sections << QStringList{"--file-channel", "C"}
        << "the text has no filters for channel \"C\" (its channels: L, R)" << false;
    QTest::newRow("--file-channel without a name")
        << sections << QStringList{"--file-channel"} << "--file-channel needs the name" << false;
    // The filters come first; the file goes on past the limit. None of it is taken.
    QByteArray large = kTwoFilters;
    while (large.size() <= (1 << 20))
        large += "# ---------------------------------------------------------------------------\n";
    QTest::newRow("larger than 1 MiB")
        << large << QStringList{}
        << QStringLiteral("the file holds %1 bytes, more than the 1024 KB").arg(large.size())
        << false;
    QTest::newRow("a word not understood")
        << QByteArray("Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 2 wide\n") << QStringList{}
        << "Filter 1 (line 1): PK 100 Hz -3.0 dB Q 2: cannot be read: the word \"wide\" is not "
           "understood"
        << true;
}

// A refused text exits 2 with one line saying why, and no band change reaches the unit.
void TestCliEqText::refusedWithNothingSent() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, extra);
    QFETCH(QString, why);
    QFETCH(bool, connects);
    const Run r = importIntoOut1(file, extra);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(why), qPrintable(r.err));
    QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
    QCOMPARE(int(sim->receivedCodes().count(ChgPeq)), 0);
    if (!connects) QVERIFY(sim->receivedFrames().empty());
}

// Output 2 with its third band bypassed is written out and read into Output 5: every band,
// the bypassed one included, arrives as it was, at its place.
void TestCliEqText::exportThenImportKeepsBypassedBands() {
    UnitCore core;
    const std::vector<PeqBand> bands = {{60, 20, 20, 0, 0},
                                        {100, 26, 30, 1, 0},
                                        {140, 30, 40, 0, 1},
                                        {180, 18, 50, 0, 0},
                                        {260, 28, 60, 2, 0}};
    for (int b = 0; b < 5; ++b)
        core.live().SetPeq(1, 1, b, bands[std::size_t(b)]);
    startSim(core);
    const QString text = dir->filePath(QStringLiteral("out2.txt"));
    Run r = cli({QStringLiteral("eq-export"), QStringLiteral("Out2"), text});
    QCOMPARE(r.exitCode, 0);
    r = cli({QStringLiteral("eq-import"), QStringLiteral("Out5"), text});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
    const auto unit = emulatorAfterStop(*sim, statePath());
    QVERIFY(unit);
    for (int b = 0; b < 5; ++b) {
        const PeqBand got = unit->live().GetPeq(1, 4, b), want = bands[std::size_t(b)];
        QCOMPARE(got.freqIndex, want.freqIndex);
        QCOMPARE(got.gainIndex, want.gainIndex);
        QCOMPARE(got.type, want.type);
        QCOMPARE(got.bypass, want.bypass);
        // A shelf's Q is not written out; it keeps Output 5's.
        if (want.type == 0) QCOMPARE(got.qIndex, want.qIndex);
    }
}

QTEST_GUILESS_MAIN(TestCliEqText)
#include "test_cli_eqtext.moc"
