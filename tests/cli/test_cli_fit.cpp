// zendrio-cli fit run as a program: against the unit emulator with --apply (the unit ends up
// holding exactly the bands the tool printed), a band's gain rising more than 6 dB refused
// unless --allow-jump, an output's boosts bounded by its loudspeaker protection, from a
// single-preset file without a unit, and the words refused before any unit is contacted.
#include "CliRun.h"
#include "EmulatorState.h"
#include "Lxover.h"
#include "PeqSteps.h"
#include "PresetFiles.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A mid-range driver on Output 3 between 300 Hz and 3 kHz (Link/Riley -24 dB/oct) and a
// tweeter on Output 4 above 3 kHz, both fed by Input A.
LXover twoWays() {
    LXover m;
    m.LoadFactoryPreset(0);
    m.mixSource = {0, 1, 0, 0, 1, 1};
    m.xover[2] = XoverParams{120, 220, 10, 10};
    m.xover[3] = XoverParams{220, 300, 10, 0};
    m.outPeq[2][4] = PeqBand{260, 20, 35, 2, 0}; // a high shelf the installer keeps
    return m;
}

// A REW text export: "frequency, level, phase" at 600 log-spaced points, 20 Hz to 20 kHz.
QByteArray rewText(const std::function<double(double)>& db) {
    QByteArray text("* Measurement data measured by REW V5.20.13\n* Freq(Hz), SPL(dB), "
                    "Phase(degrees)\n");
    for (int k = 0; k < 600; ++k) {
        const double f = 20.0 * std::pow(1000.0, k / 599.0);
        text += QByteArray::number(f, 'f', 4) + ", " + QByteArray::number(db(f), 'f', 3) + ", 0\n";
    }
    return text;
}

double bump(double f, double f0, double height, double width) {
    const double x = std::log2(f / f0) / width;
    return height / (1.0 + x * x);
}

// A mid-range with a 5 dB peak at 1.2 kHz and a dip at 600 Hz.
double midLevel(double f) {
    return 88.0 + bump(f, 1200.0, 5.0, 0.3) - bump(f, 600.0, 3.0, 0.2);
}

double tweeterLevel(double f) {
    return 92.0 + bump(f, 7000.0, 4.0, 0.25);
}

double flatLevel(double) {
    return 88.0;
}

// The words the JSON gives the unit's band types, by type code (0 peak, 1 low shelf, 2 high
// shelf).
const char* const kTypeWords[] = {"peak", "low shelf", "high shelf"};

// The codes of the commands that change a parameter.
bool changesAParameter(const std::vector<uint8_t>& frame) {
    static const std::vector<uint8_t> codes = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                               0x0F, 0x10, 0x11, 0x14, 0x15};
    return frame.size() > 5 && std::find(codes.begin(), codes.end(), frame[5]) != codes.end();
}

} // namespace

class TestCliFit : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> sim;

    QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }

    void writeFile(const char* name, const QByteArray& content) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    void startSim(const LXover& live, const QStringList& faults = {}) {
        UnitCore core;
        core.live() = live;
        QFile f(path("unit.state"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(core.saveState());
        f.close();
        sim = std::make_unique<SimProcess>(
            QStringList{QStringLiteral("--state"), path("unit.state")} + faults);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }

    // A port nothing listens on: a tool that tried to reach a unit there would exit 1.
    static QString deadPort() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        const QString port = QString::number(s.serverPort());
        s.close();
        return port;
    }

    CliRun cli(QStringList args) {
        args.prepend(sim ? QString::number(sim->port()) : deadPort());
        args.prepend(QStringLiteral("--port"));
        return CliRun::of(args);
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        // The tool reads the loudspeaker protection from the user's configuration folder: this
        // test's own.
        qputenv("XDG_CONFIG_HOME", dir->filePath(QStringLiteral("config")).toLocal8Bit());
        writeFile("flat.txt", rewText(flatLevel));
        writeFile("mid.txt", rewText(midLevel));
        writeFile("tweeter.txt", rewText(tweeterLevel));
        const auto saved = PresetFiles::SaveSingleFile(path("two-ways.single"), twoWays());
        QVERIFY(saved.outcome == PresetFiles::SaveOutcome::Written);
    }
    void cleanup() {
        sim.reset();
        dir.reset();
    }

    // The printed bands are the bands the unit holds afterwards; the band the fit was not given
    // keeps its value.
    void applyLeavesTheUnitHoldingThePrintedBands() {
        startSim(twoWays());
        const CliRun r =
            cli({QStringLiteral("fit"), QStringLiteral("Out3"), QStringLiteral("--measurement"),
                 path("mid.txt"), QStringLiteral("--bands"), QStringLiteral("1,2,3,4"),
                 QStringLiteral("--max-boost"), QStringLiteral("3"), QStringLiteral("--apply"),
                 QStringLiteral("--json")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        QVERIFY2(doc.isObject(), qPrintable(error.errorString() + QLatin1Char('\n') + r.out));
        const QJsonObject o = doc.object();
        QCOMPARE(o.value(QStringLiteral("channel")).toString(), QStringLiteral("Out3"));
        QVERIFY(o.value(QStringLiteral("rms_after_db")).toDouble() <
                0.5 * o.value(QStringLiteral("rms_before_db")).toDouble());
        const QJsonArray range = o.value(QStringLiteral("range_hz")).toArray();
        QCOMPARE(range.size(), 2);
        QVERIFY(range[0].toDouble() > 315.0 && range[1].toDouble() < 3180.0);
        const QJsonArray bands = o.value(QStringLiteral("bands")).toArray();
        QCOMPARE(bands.size(), 5);

        const auto unit = emulatorAfterStop(*sim, path("unit.state"));
        QVERIFY(unit);
        for (int b = 0; b < 5; ++b) {
            const QJsonObject j = bands[b].toObject();
            const PeqBand held = unit->live().outPeq[2][size_t(b)];
            QCOMPARE(j.value(QStringLiteral("band")).toInt(), b + 1);
            QVERIFY(held.type <= 2);
            QCOMPARE(j.value(QStringLiteral("type")).toString(),
                     QString::fromLatin1(kTypeWords[held.type]));
            QCOMPARE(j.value(QStringLiteral("freq_hz")).toDouble(),
                     PeqFreqTable[size_t(held.freqIndex)]);
            QCOMPARE(j.value(QStringLiteral("gain_db")).toDouble(),
                     PeqGainTable[size_t(held.gainIndex)]);
            QCOMPARE(j.value(QStringLiteral("q")).toDouble(), PeqQTable[size_t(held.qIndex)]);
            QCOMPARE(j.value(QStringLiteral("bypass")).toBool(), held.bypass != 0);
            if (held.bypass == 0) QVERIFY(PeqGainTable[size_t(held.gainIndex)] <= 3.0);
        }
        QCOMPARE(unit->live().outPeq[2][4], twoWays().outPeq[2][4]);
        // Nothing but Output 3's bands changed.
        LXover expected = twoWays();
        expected.outPeq[2] = unit->live().outPeq[2];
        QCOMPARE(unit->live().BuildStateImage(), expected.BuildStateImage());
    }

    // Output 3's band 1 cuts 10 dB at 1 kHz and the mid-range driver is flat: the fit sets the
    // band to 0 dB, a rise of 10 dB at once. As set does, the tool refuses it (exit 2, nothing
    // sent) unless --allow-jump is given.
    void applyRefusesAJumpUnlessAllowed_data() {
        QTest::addColumn<bool>("allowJump");
        QTest::newRow("refused") << false;
        QTest::newRow("allowed") << true;
    }

    void applyRefusesAJumpUnlessAllowed() {
        QFETCH(bool, allowJump);
        LXover live = twoWays();
        live.outPeq[2][0] = PeqBand{170, 4, 35, 0, 0}; // 1 kHz, -10 dB, Q index 35, peak
        startSim(live);
        QStringList words{QStringLiteral("fit"),  QStringLiteral("Out3"),
                          QStringLiteral("--measurement"), path("flat.txt"),
                          QStringLiteral("--bands"), QStringLiteral("1"),
                          QStringLiteral("--apply")};
        if (allowJump) words << QStringLiteral("--allow-jump");
        const CliRun r = cli(words);
        const auto unit = emulatorAfterStop(*sim, path("unit.state"));
        QVERIFY(unit);
        if (!allowJump) {
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains(QStringLiteral("Out3.eq.1.gain_db: a rise of 10 dB at once; "
                                                   "add --allow-jump to make it")),
                     qPrintable(r.err));
            QVERIFY2(r.err.contains(QStringLiteral("nothing was sent")), qPrintable(r.err));
            QCOMPARE(unit->live().outPeq[2][0], live.outPeq[2][0]);
            for (const auto& frame : sim->receivedFrames())
                QVERIFY(!changesAParameter(frame));
        } else {
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QCOMPARE(int(unit->live().outPeq[2][0].gainIndex), 24); // 0 dB
            QVERIFY2(r.out.contains(QStringLiteral("Out3.eq.1.gain_db: -10.0 → 0.0")),
                     qPrintable(r.out));
        }
    }

    // --allow-jump without --apply sends nothing and means nothing: it is refused.
    void allowJumpWithoutApplyIsRefused() {
        const CliRun r = cli({QStringLiteral("fit"), QStringLiteral("Out3"),
                              QStringLiteral("--measurement"), path("mid.txt"),
                              QStringLiteral("--from"), path("two-ways.single"),
                              QStringLiteral("--allow-jump")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("fit: --allow-jump goes with --apply")),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // The mid-range's 3 dB dip at 600 Hz asks for a boost; Output 3's protection allows at
    // most +1 dB. Without the protection the fit boosts more than that; with it, no band boosts
    // above +1 dB, the tool says so, and the unit takes the bands.
    void anOutputsProtectionBoundsItsBoosts() {
        startSim(twoWays());
        const QStringList fit{QStringLiteral("fit"),          QStringLiteral("Out3"),
                              QStringLiteral("--measurement"), path("mid.txt"),
                              QStringLiteral("--bands"),       QStringLiteral("1,2,3,4"),
                              QStringLiteral("--max-boost"),   QStringLiteral("6")};
        const auto largestGain = [](const QString& json) {
            double most = -100;
            const QJsonArray bands =
                QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("bands"))
                    .toArray();
            for (int b = 0; b < 4 && b < bands.size(); ++b) {
                const QJsonObject o = bands[b].toObject();
                if (!o.value(QStringLiteral("bypass")).toBool())
                    most = std::max(most, o.value(QStringLiteral("gain_db")).toDouble());
            }
            return most;
        };
        const CliRun free = cli(fit + QStringList{QStringLiteral("--json")});
        QVERIFY2(free.exitCode == 0, qPrintable(free.err));
        QVERIFY2(largestGain(free.out) > 1.0, qPrintable(free.out));

        const CliRun limit = cli({QStringLiteral("protect"), QStringLiteral("Out3"),
                                  QStringLiteral("boost_max_db"), QStringLiteral("1")});
        QVERIFY2(limit.exitCode == 0, qPrintable(limit.err));
        const CliRun text = cli(fit);
        QVERIFY2(text.exitCode == 0, qPrintable(text.err));
        QVERIFY2(text.out.contains(QStringLiteral(
                     "# free bands 1, 2, 3, 4; largest boost +1.0 dB (Out3's protection)\n")),
                 qPrintable(text.out));
        const CliRun applied = cli(fit + QStringList{QStringLiteral("--json"),
                                                     QStringLiteral("--apply")});
        QVERIFY2(applied.exitCode == 0, qPrintable(applied.err));
        QVERIFY2(largestGain(applied.out) <= 1.0, qPrintable(applied.out));
        const auto unit = emulatorAfterStop(*sim, path("unit.state"));
        QVERIFY(unit);
        for (int b = 0; b < 4; ++b) {
            const PeqBand& held = unit->live().outPeq[2][size_t(b)];
            QVERIFY(held.bypass != 0 || PeqGainTable[size_t(held.gainIndex)] <= 1.0);
        }
        QVERIFY(unit->live().outPeq[2] != twoWays().outPeq[2]);
    }

    // A link that closes after the connect sequence's fifteen frames and one more: the fit
    // stops at the first change that cannot be sent and exits 1, as set does.
    void applyOnALinkThatClosesExitsOne() {
        startSim(twoWays(), {QStringLiteral("--close-after"), QStringLiteral("16")});
        const CliRun r =
            cli({QStringLiteral("fit"), QStringLiteral("Out4"), QStringLiteral("--measurement"),
                 path("tweeter.txt"), QStringLiteral("--apply")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("The link closed after")), qPrintable(r.err));
    }

    // From a single-preset file the fit needs no unit: the bands as the editor writes them and
    // the figures before and after.
    void fromAFileWithoutAUnit() {
        const CliRun r =
            cli({QStringLiteral("fit"), QStringLiteral("Out4"), QStringLiteral("--measurement"),
                 path("tweeter.txt"), QStringLiteral("--from"), path("two-ways.single"),
                 QStringLiteral("--cuts-only")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        static const QRegularExpression band(
            QStringLiteral("^band [1-5]: (Peak|Low Shelf|High Shelf) [0-9.]+K?Hz (-[0-9.]+|0)dB"
                           "( Q [0-9.]+)?(, bypassed)?$"));
        int bands = 0;
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("band "))) {
                QVERIFY2(band.match(line).hasMatch(), qPrintable(line));
                ++bands;
            }
        QCOMPARE(bands, 5);
        QVERIFY(lines.contains(QStringLiteral("# free bands 1, 2, 3, 4, 5; cuts only")));
        static const QRegularExpression rms(
            QStringLiteral("^RMS error: ([0-9.]+) dB before, ([0-9.]+) dB after$"));
        bool found = false;
        for (const QString& line : lines) {
            const auto m = rms.match(line);
            if (!m.hasMatch()) continue;
            found = true;
            QVERIFY(m.captured(2).toDouble() < m.captured(1).toDouble());
        }
        QVERIFY(found);
    }

    // An input is fitted through the sum of the measured outputs it feeds.
    void inputFromAFile() {
        const CliRun r =
            cli({QStringLiteral("fit"), QStringLiteral("InA"), QStringLiteral("--measurement"),
                 QStringLiteral("Out3=") + path("mid.txt"), QStringLiteral("--measurement"),
                 QStringLiteral("Out4=") + path("tweeter.txt"), QStringLiteral("--from"),
                 path("two-ways.single"), QStringLiteral("--tilt"), QStringLiteral("-0.5"),
                 QStringLiteral("--json")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("channel")).toString(), QStringLiteral("InA"));
        QCOMPARE(o.value(QStringLiteral("bands")).toArray().size(), 8);
        QVERIFY(o.value(QStringLiteral("rms_after_db")).toDouble() <
                o.value(QStringLiteral("rms_before_db")).toDouble());
    }

    // Refused before any unit is contacted (the port is dead: contacting it would exit 1).
    void refusals_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("message");
        const QString mid = QStringLiteral("MID");
        QTest::newRow("boost above 12 dB")
            << QStringList{"Out3", "--measurement", mid, "--max-boost", "13"}
            << QStringLiteral("fit: --max-boost takes 0 to 12 dB (the unit's largest band gain), "
                              "not \"13\"");
        QTest::newRow("band 6 of an output")
            << QStringList{"Out3", "--measurement", mid, "--bands", "1,6"}
            << QStringLiteral("fit: --bands: \"6\" is not a band of Out3 (1 to 5)");
        QTest::newRow("two targets")
            << QStringList{"Out3", "--measurement", mid, "--tilt", "-1", "--target", mid}
            << QStringLiteral("fit: --target and --tilt are two targets; give one");
        QTest::newRow("no measurement")
            << QStringList{"Out3", "--apply"}
            << QStringLiteral("fit: an output needs --measurement FILE");
        QTest::newRow("an input's measurement without its output")
            << QStringList{"InA", "--measurement", mid}
            << QStringLiteral("fit: \"MID\" is not OutN=FILE (Out1..Out6): an input is fitted "
                              "from the outputs it feeds");
        QTest::newRow("a falling range")
            << QStringList{"Out3", "--measurement", mid, "--range", "2000-20"}
            << QStringLiteral("fit: --range takes LO-HI in Hz, a lower frequency first "
                              "(20-20000), not \"2000-20\"");
        QTest::newRow("unknown option") << QStringList{"Out3", "--measurement", mid, "--fast"}
                                        << QStringLiteral("fit: unknown argument \"--fast\"; ");
        QTest::newRow("no such channel")
            << QStringList{"Out9"} << QStringLiteral("fit: \"Out9\" is no channel");
    }

    void refusals() {
        QFETCH(QStringList, words);
        QFETCH(QString, message);
        words.replaceInStrings(QStringLiteral("MID"), path("mid.txt"));
        message.replace(QStringLiteral("MID"), path("mid.txt"));
        const CliRun r = cli(QStringList{QStringLiteral("fit")} + words);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(QStringLiteral("zendrio-cli: ") + message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliFit)
#include "test_cli_fit.moc"
