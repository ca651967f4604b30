// zendrio-cli's loudspeaker protection run as a program: the limits kept per unit without the
// unit, and against the emulator with a compression driver on Output 1 (high-pass at least
// 1.5 kHz, gain at most 0 dB, boost at most 3 dB, threshold at most -6 dB): set, apply, load
// and eq-import that break a limit end with exit status 2 and nothing reaches the unit; a rise
// of more than 6 dB needs --allow-jump; a recalled preset that breaks a limit leaves the output
// muted in the unit; mute-all and restore-mutes.
#include "CliRun.h"
#include "EmulatorState.h"
#include "PresetFiles.h"
#include "Lxover.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <set>

namespace {

// The codes of the commands that change a parameter.
const std::set<int> kParameterCodes = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                       0x0F, 0x10, 0x11, 0x14, 0x15};

// The live state: Output 1 within the tweeter's limits (high-pass step 190, 1590 Hz, Bessel
// -24 dB/oct; 0 dB; flat bands; threshold step 168, -6 dB), Output 2 muted, Output 3 at
// -10 dB.
LXover safeLive() {
    LXover m;
    m.LoadFactoryPreset(0);
    m.SetXover(0, XoverParams{190, 300, 9, 0});
    m.SetLimiter(0, LimiterParams{0, 0, 0, 168});
    m.SetGain(4, 60);
    m.SetMute(1, 1);
    return m;
}

// Output 1 high-passed at step 160 (793.7 Hz): a preset made for another box.
LXover wooferOnOutput1() {
    LXover m = safeLive();
    m.SetXover(0, XoverParams{160, 300, 9, 0});
    m.SetPresetName(QStringLiteral("Woofer"));
    return m;
}

const QString kHighPass793 =
    QStringLiteral("Out1: high-pass 793.7 Hz is below this output's protection, 1.5 kHz");

} // namespace

class TestProtectCli : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> sim;

    QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }

    // The emulator with safeLive() and user preset U02 holding wooferOnOutput1().
    void startSim() {
        UnitCore core;
        core.storeUserPreset(12, stateImageOf(wooferOnOutput1()));
        core.live() = safeLive();
        QFile f(path("unit.state"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(core.saveState());
        f.close();
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--state"), path("unit.state")});
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }

    // Runs the tool against the emulator (or, without one, a port nothing listens on).
    CliRun cli(const QStringList& args) {
        QStringList all{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--port"),
                        QString::number(sim ? sim->port() : quint16(9))};
        all << args;
        const auto notes = [this](const char* note) {
            return sim ? sim->logText().count(QLatin1String(note)) : 0;
        };
        const int connectsBefore = notes("client connected");
        QProcess p;
        p.start(qEnvironmentVariable("ZENDRIO_CLI"), all);
        CliRun r;
        if (!p.waitForFinished(120000)) return r;
        // What the emulator received is all in its log once it has seen the tool leave.
        if (notes("client connected") > connectsBefore &&
            !QTest::qWaitFor(
                [&] { return notes("client disconnected") >= notes("client connected"); }, 5000))
            qWarning("the emulator did not see the tool leave");
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    int parameterFrames() const {
        int n = 0;
        for (const auto& f : sim->receivedFrames())
            if (f.size() > 5 && kParameterCodes.count(f[5])) ++n;
        return n;
    }

    void protectTweeter() {
        const CliRun r = cli({QStringLiteral("protect"), QStringLiteral("Out1"),
                           QStringLiteral("kind"), QStringLiteral("high"),
                           QStringLiteral("highpass_min_hz"), QStringLiteral("1.5k"),
                           QStringLiteral("gain_max_db"), QStringLiteral("0"),
                           QStringLiteral("boost_max_db"), QStringLiteral("3"),
                           QStringLiteral("threshold_max_db"), QStringLiteral("-6")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }

    std::unique_ptr<UnitCore> unitAfterStop() { return emulatorAfterStop(*sim, path("unit.state")); }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        // The tool keeps the protection in the user's configuration folder: this test's own.
        qputenv("XDG_CONFIG_HOME", dir->filePath(QStringLiteral("config")).toLocal8Bit());
    }
    void cleanup() {
        sim.reset();
        dir.reset();
    }

    // Without a unit: limits set, listed, written as JSON, cleared; a bad key or value is
    // refused with exit status 2 and nothing is kept.
    void limitsWithoutTheUnit() {
        protectTweeter();
        CliRun r = cli({QStringLiteral("protect")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral(
                     "Out1 (high): high-pass at least 1.5 kHz, gain at most 0.0 dB, boost at "
                     "most +3.0 dB, limiter threshold at most -6.0 dB")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("Out2: no limits")));
        QVERIFY2(r.out.contains(QStringLiteral("Present values: not checked")), qPrintable(r.out));

        r = cli({QStringLiteral("protect"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject out1 =
            QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("Out1")).toObject();
        QCOMPARE(out1.value(QStringLiteral("highpass_min_hz")).toDouble(), 1500.0);
        QCOMPARE(out1.value(QStringLiteral("kind")).toString(), QStringLiteral("high"));

        r = cli({QStringLiteral("protect"), QStringLiteral("Out2"), QStringLiteral("gain_max_db"),
                 QStringLiteral("loud")});
        QCOMPARE(r.exitCode, 2);
        r = cli({QStringLiteral("protect"), QStringLiteral("InA"), QStringLiteral("gain_max_db"),
                 QStringLiteral("0")});
        QCOMPARE(r.exitCode, 2);

        r = cli({QStringLiteral("protect"), QStringLiteral("Out1"), QStringLiteral("--clear")});
        QCOMPARE(r.exitCode, 0);
        r = cli({QStringLiteral("protect"), QStringLiteral("--json")});
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object(), QJsonObject());
    }

    // A damaged protection file stops everything that could send a parameter, and is left as
    // it is; the panic mute still works.
    void damagedFileStopsSending() {
        startSim();
        QDir().mkpath(dir->filePath(QStringLiteral("config/zendrio")));
        QFile f(dir->filePath(QStringLiteral("config/zendrio/protection.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ damaged");
        f.close();
        CliRun r = cli({QStringLiteral("set"), QStringLiteral("Out3.gain_db"), QStringLiteral("-9")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("protection.json")), qPrintable(r.err));
        QCOMPARE(parameterFrames(), 0);
        r = cli({QStringLiteral("mute-all")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }

    // Each way of breaking a limit from the tool: exit status 2, the limit named, nothing sent.
    void refusedAndNothingSent_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("set") << QStringList{QStringLiteral("set"),
                                            QStringLiteral("Out3.gain_db"), QStringLiteral("-12"),
                                            QStringLiteral("Out1.highpass.freq_hz"),
                                            QStringLiteral("800")}
                             << kHighPass793;
        QTest::newRow("apply") << QStringList{QStringLiteral("apply"), QStringLiteral("doc.json")}
                               << QStringLiteral("Out1: gain +3.0 dB is above this output's "
                                                 "protection, 0.0 dB");
        QTest::newRow("load") << QStringList{QStringLiteral("load"), QStringLiteral("woofer.single")}
                              << kHighPass793;
        QTest::newRow("eq-import")
            << QStringList{QStringLiteral("eq-import"), QStringLiteral("Out1"),
                           QStringLiteral("eq.txt")}
            << QStringLiteral("Out1: band 1 boost +6.0 dB is above this output's protection, "
                              "+3.0 dB");
        QTest::newRow("jump") << QStringList{QStringLiteral("set"), QStringLiteral("Out3.gain_db"),
                                             QStringLiteral("8")}
                              << QStringLiteral("Out3.gain_db: a rise of 18 dB at once; add "
                                                "--allow-jump to make it");
    }
    void refusedAndNothingSent() {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        startSim();
        protectTweeter();
        auto write = [this](const char* name, const QByteArray& bytes) {
            QFile f(path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("doc.json", R"({"Out2": {"gain_db": -3}, "Out1": {"gain_db": 3}})");
        write("eq.txt", "Filter 1: ON PK Fc 1000 Hz Gain 6.0 dB Q 2.0\n");
        QVERIFY(PresetFiles::SaveSingleFile(path("woofer.single"), wooferOnOutput1()).outcome ==
                PresetFiles::SaveOutcome::Written);
        for (QString& a : args)
            if (a.contains(QLatin1Char('.')) && QFile::exists(path(qPrintable(a))))
                a = path(qPrintable(a));
        const CliRun r = cli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("nothing was sent")), qPrintable(r.err));
        QCOMPARE(parameterFrames(), 0);
    }

    // The same rise goes with --allow-jump; a rise of 6 dB needs nothing.
    void jumpAllowedWhenAsked() {
        startSim();
        CliRun r = cli({QStringLiteral("set"), QStringLiteral("Out3.gain_db"), QStringLiteral("-4")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = cli({QStringLiteral("set"), QStringLiteral("Out3.gain_db"), QStringLiteral("8"),
                 QStringLiteral("--allow-jump")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        QCOMPARE(unit->live().GetGain(4), 96); // +8 dB
    }

    // The unit recalls a preset from its own memory; the tool mutes the output it puts at
    // risk and says why.
    void recallBreakingALimitMutesTheOutput() {
        startSim();
        protectTweeter();
        const CliRun r = cli({QStringLiteral("recall"), QStringLiteral("U02")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Out1 muted: high-pass 793.7 Hz is below this "
                                               "output's protection, 1.5 kHz")),
                 qPrintable(r.out));
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        QCOMPARE(unit->live().GetXover(0).hpFreqIndex, 160);
        QCOMPARE(int(unit->live().GetMute(0)), 1);
        QCOMPARE(int(unit->live().GetMute(2)), 0); // within its limits: left alone
    }

    // mute-all mutes six outputs; restore-mutes puts back Output 2's mute alone; an output
    // whose values now break its limits stays muted and is named.
    void muteAllAndRestore() {
        startSim();
        CliRun r = cli({QStringLiteral("mute-all")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = cli({QStringLiteral("restore-mutes")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("muted now: Out2")), qPrintable(r.out));
        r = cli({QStringLiteral("restore-mutes")});
        QCOMPARE(r.exitCode, 2); // nothing kept any more

        r = cli({QStringLiteral("mute-all")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = cli({QStringLiteral("mute-all")}); // twice: the mutes before the first are kept
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        protectTweeter();
        QVERIFY(cli({QStringLiteral("protect"), QStringLiteral("Out1"),
                     QStringLiteral("highpass_min_hz"), QStringLiteral("2000")})
                    .exitCode == 0);
        r = cli({QStringLiteral("restore-mutes")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Out1: not unmuted, high-pass 1.59 kHz is below "
                                               "this output's protection, 2 kHz")),
                 qPrintable(r.err));
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        QCOMPARE(int(unit->live().GetMute(0)), 1);
        QCOMPARE(int(unit->live().GetMute(1)), 1);
        for (int o = 2; o < LXover::kOutputs; ++o)
            QCOMPARE(int(unit->live().GetMute(o)), 0);
    }
};

QTEST_GUILESS_MAIN(TestProtectCli)
#include "test_protect_cli.moc"
