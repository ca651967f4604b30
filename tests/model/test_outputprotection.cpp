// The loudspeakers' protection: which values break which limit, in words; which changes the
// edit path may make; which gain rises are asked about; how limits are read from words; and the
// file that keeps them per unit, with the mutes kept before a "mute all".
#include "OutputProtection.h"
#include "ProtectionStore.h"
#include "TweeterProfile.h"
#include "ValueRanges.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Changes = std::vector<UnitSettings::Change>;

// Output 1 holds a compression driver: high-pass at least 1.5 kHz, gain at most 0 dB, no band
// boosting more than 3 dB, limiter threshold at most -6 dB. Output 2 is a woofer whose low-pass
// may not go above 2 kHz.
OutputProtection tweeterProfile() {
    OutputProtection p = tweeterOnOutput1();
    p.outputs[1].kind = QStringLiteral("low");
    p.outputs[1].lowpassMaxHz = 2000;
    return p;
}

// A model the profile is content with: Output 1 high-passed at step 190 (1590 Hz) with a
// 24 dB/oct slope, at 0 dB, flat bands, threshold step 168 (-6 dB); Output 2 low-passed at
// step 200 (2010 Hz would break it, so step 199: 1960 Hz).
LXover safeModel() {
    LXover m;
    m.LoadFactoryPreset(0);
    m.SetXover(0, XoverParams{190, 300, 9, 0});
    m.SetLimiter(0, LimiterParams{0, 0, 0, 168});
    m.SetXover(1, XoverParams{0, 199, 0, 9});
    return m;
}

int place(const char* path) {
    return UnitSettings::FindPath(QString::fromLatin1(path));
}

UnitSettings::Change to(const char* path, int step) {
    return {place(path), {}, {step, {}}};
}

} // namespace

class TestOutputProtection : public QObject {
    Q_OBJECT
  private slots:
    void safeModelBreaksNothing() {
        QVERIFY(tweeterProfile().breaches(safeModel()).empty());
    }

    // One value moved from the safe model: the limit it breaks, in words. Frequencies are the
    // steps' values as the band control shows them (step 160: 793.7 Hz, 187: 1490 Hz, 240:
    // 5040 Hz); gains are (step - 80) / 2 dB, band gains (step - 24) / 2 dB, thresholds
    // step / 2 - 90 dB.
    void breachInWords_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text"); // empty: nothing broken
        QTest::newRow("high-pass 793.7 Hz")
            << "Out1.highpass.freq_hz" << 160
            << "Out1: high-pass 793.7 Hz is below this output's protection, 1.5 kHz";
        QTest::newRow("high-pass one step below")
            << "Out1.highpass.freq_hz" << 187
            << "Out1: high-pass 1.49 kHz is below this output's protection, 1.5 kHz";
        QTest::newRow("high-pass first step above") << "Out1.highpass.freq_hz" << 188 << "";
        QTest::newRow("high-pass bypassed")
            << "Out1.highpass.slope" << 0
            << "Out1: high-pass BYPASS is below this output's protection, 1.5 kHz";
        QTest::newRow("gain +3 dB") << "Out1.gain_db" << 86
                                    << "Out1: gain +3.0 dB is above this output's protection, "
                                       "0.0 dB";
        QTest::newRow("gain half a dB") << "Out1.gain_db" << 81
                                        << "Out1: gain +0.5 dB is above this output's "
                                           "protection, 0.0 dB";
        QTest::newRow("gain at the limit") << "Out1.gain_db" << 80 << "";
        QTest::newRow("band boost +4 dB")
            << "Out1.eq.2.gain_db" << 32
            << "Out1: band 2 boost +4.0 dB is above this output's protection, +3.0 dB";
        QTest::newRow("band boost at the limit") << "Out1.eq.2.gain_db" << 30 << "";
        QTest::newRow("threshold -5 dB")
            << "Out1.limiter.threshold_db" << 170
            << "Out1: limiter threshold -5.0 dB is above this output's protection, -6.0 dB";
        QTest::newRow("low-pass 5.04 kHz")
            << "Out2.lowpass.freq_hz" << 240
            << "Out2: low-pass 5.04 kHz is above this output's protection, 2 kHz";
        QTest::newRow("low-pass bypassed")
            << "Out2.lowpass.slope" << 0
            << "Out2: low-pass BYPASS is above this output's protection, 2 kHz";
        QTest::newRow("unprotected output") << "Out3.gain_db" << 104 << "";
    }
    void breachInWords() {
        QFETCH(QString, path);
        QFETCH(int, step);
        QFETCH(QString, text);
        LXover m = safeModel();
        const int at = UnitSettings::FindPath(path);
        QVERIFY(at >= 0);
        UnitSettings::Store(m, at, {step, {}});
        const std::vector<ProtectionBreach> found = tweeterProfile().breaches(m);
        if (text.isEmpty()) {
            QVERIFY(found.empty());
            return;
        }
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(found[0].text, text);
        // The same change, asked of the edit path's check, is refused with the same words.
        QCOMPARE(tweeterProfile().refusal(safeModel(), {{at, {}, {step, {}}}}), text);
    }

    // The edit path's check: an action is refused whole when one of its values breaks a limit;
    // a change towards a limit already broken is let through, so an output can be mended;
    // an output whose values break a limit is not unmuted; the whole-unit bypass would bypass
    // the protected crossovers.
    void refusalOfChanges() {
        const OutputProtection p = tweeterProfile();
        const LXover safe = safeModel();
        QVERIFY(p.refusal(safe, {to("Out1.gain_db", 70), to("Out3.gain_db", 104)}).isEmpty());
        QCOMPARE(p.refusal(safe, {to("Out3.gain_db", 60), to("Out1.highpass.freq_hz", 160)}),
                 QStringLiteral("Out1: high-pass 793.7 Hz is below this output's protection, "
                                "1.5 kHz"));
        // A slope and a frequency changed together: judged by where both end.
        QVERIFY(p.refusal(safe, {to("Out1.highpass.slope", 0), to("Out1.highpass.slope", 3)})
                    .isEmpty());

        LXover broken = safe;
        broken.SetXover(0, XoverParams{31, 300, 0, 0}); // bypassed at 40.3 Hz
        broken.SetMute(0, 1);
        // Frequency first while still bypassed, then the slope: each step is nearer the limit.
        QVERIFY(p.refusal(broken, {to("Out1.highpass.freq_hz", 190)}).isEmpty());
        UnitSettings::Store(broken, place("Out1.highpass.freq_hz"), {100, {}}); // 198.4 Hz
        QVERIFY(p.refusal(broken, {to("Out1.highpass.slope", 9)}).isEmpty());
        UnitSettings::Store(broken, place("Out1.highpass.slope"), {9, {}});
        QVERIFY(p.refusal(broken, {to("Out1.highpass.freq_hz", 150)}).isEmpty());
        // Further from the limit than it was: refused.
        QCOMPARE(p.refusal(broken, {to("Out1.highpass.freq_hz", 50)}),
                 QStringLiteral("Out1: high-pass 62.5 Hz is below this output's protection, "
                                "1.5 kHz"));
        QCOMPARE(p.refusal(broken, {to("Out1.mute", 0)}),
                 QStringLiteral("Out1: not unmuted, high-pass 198.4 Hz is below this output's "
                                "protection, 1.5 kHz"));
        QVERIFY(p.refusal(broken, {to("Out1.mute", 0), to("Out1.highpass.freq_hz", 190)})
                    .isEmpty());

        LXover notBypassed = safe;
        notBypassed.bypassAll = 0;
        QVERIFY(p.refusal(notBypassed, {to("bypass", 1)}).contains(QStringLiteral("Out1")));
        QVERIFY(p.refusal(notBypassed, {to("bypass", 0)}).isEmpty());
        QVERIFY(OutputProtection().refusal(notBypassed, {to("bypass", 1)}).isEmpty());
    }

    // Rises of more than 6 dB at once, from the model's value to the last value given.
    void jumps() {
        LXover m = safeModel();
        m.SetGain(4, 60); // Output 3 at -10 dB
        auto questions = [&](const Changes& changes) {
            QStringList out;
            for (const GainJump& j : OutputProtection::jumps(m, changes))
                out << j.question;
            return out;
        };
        QCOMPARE(questions({to("Out3.gain_db", 96)}),
                 QStringList{QStringLiteral("Raise Output 3 gain by 18 dB?")});
        QCOMPARE(questions({to("Out3.gain_db", 72)}), QStringList());  // exactly 6 dB
        QCOMPARE(questions({to("Out3.gain_db", 40)}), QStringList());  // a cut
        QCOMPARE(questions({to("Out1.eq.2.gain_db", 37)}),
                 QStringList{QStringLiteral("Raise Output 1 band 2 gain by 6.5 dB?")});
        QCOMPARE(questions({to("Out3.gain_db", 70), to("Out3.gain_db", 90)}),
                 QStringList{QStringLiteral("Raise Output 3 gain by 15 dB?")});
        QCOMPARE(questions({to("Out3.delay_ms", 4800)}), QStringList());
    }

    // The steps a marker may take a value to. Frequency steps from the table: 187 is 1.49 kHz,
    // 188 1.52 kHz, 199 1.96 kHz, 200 2.01 kHz, 160 793.7 Hz; a gain's step is (dB + 40) * 2,
    // a band gain's (dB + 12) * 2, a threshold's (dB + 90) * 2.
    void allowedSteps_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("highPassStep"); // Output 1's high-pass in the model; -1 bypassed
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("high-pass floor") << "Out1.highpass.freq_hz" << 190 << 188 << 300;
        QTest::newRow("high-pass already below") << "Out1.highpass.freq_hz" << 160 << 160 << 300;
        QTest::newRow("high-pass bypassed") << "Out1.highpass.freq_hz" << -1 << 0 << 300;
        QTest::newRow("low-pass ceiling") << "Out2.lowpass.freq_hz" << 190 << 0 << 199;
        QTest::newRow("gain") << "Out1.gain_db" << 190 << 0 << 80;
        QTest::newRow("band boost") << "Out1.eq.4.gain_db" << 190 << 0 << 30;
        QTest::newRow("threshold") << "Out1.limiter.threshold_db" << 190 << 0 << 168;
        QTest::newRow("unprotected output") << "Out3.gain_db" << 190 << 0 << 104;
        QTest::newRow("value without a limit") << "Out1.eq.4.freq_hz" << 190 << 0 << 300;
        QTest::newRow("input") << "InA.gain_db" << 190 << 0 << 104;
    }
    void allowedSteps() {
        QFETCH(QString, path);
        QFETCH(int, highPassStep);
        QFETCH(int, low);
        QFETCH(int, high);
        LXover m = safeModel();
        m.SetXover(0, highPassStep < 0 ? XoverParams{190, 300, 0, 0}
                                       : XoverParams{highPassStep, 300, 9, 0});
        const OutputProtection p = tweeterProfile();
        const int at = UnitSettings::FindPath(path);
        QVERIFY(at >= 0);
        QCOMPARE(p.allowedSteps(m, at), (OutputProtection::StepRange{low, high}));
        // Each end is let through as a change of its own; one step beyond is refused.
        for (const int step : {low, high})
            QVERIFY(p.refusal(m, {{at, {}, {step, {}}}}).isEmpty());
        const FieldRange whole = ValueRanges::Range(
            UnitSettings::RangeKind(UnitSettings::Paths()[std::size_t(at)].kind));
        if (low > whole.low) QVERIFY(!p.refusal(m, {{at, {}, {low - 1, {}}}}).isEmpty());
        if (high < whole.high) QVERIFY(!p.refusal(m, {{at, {}, {high + 1, {}}}}).isEmpty());
    }

    void limitsFromWords_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("value"); // NaN: refused
        const double refused = std::nan("");
        QTest::newRow("Hz") << "highpass_min_hz" << "1500" << 1500.0;
        QTest::newRow("kHz") << "highpass_min_hz" << "1.5k" << 1500.0;
        QTest::newRow("kHz word") << "lowpass_max_hz" << "2.5 kHz" << 2500.0;
        QTest::newRow("dB") << "threshold_max_db" << "-6dB" << -6.0;
        QTest::newRow("not a number") << "gain_max_db" << "loud" << refused;
        QTest::newRow("gain beyond the unit") << "gain_max_db" << "20" << refused;
        QTest::newRow("threshold above 0 dB") << "threshold_max_db" << "3" << refused;
        QTest::newRow("unknown key") << "volume_max" << "0" << refused;
    }
    void limitsFromWords() {
        QFETCH(QString, key);
        QFETCH(QString, word);
        QFETCH(double, value);
        OutputProtection p;
        const QString why = p.set(2, key, word);
        if (std::isnan(value)) {
            QVERIFY(!why.isEmpty());
            QVERIFY(p.outputs[2].empty());
            return;
        }
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QJsonObject json = p.toJson();
        QCOMPARE(json.value(QStringLiteral("Out3")).toObject().value(key).toDouble(), value);
    }

    void kindAndClear() {
        OutputProtection p;
        QVERIFY(p.set(0, QStringLiteral("kind"), QStringLiteral("tweeter")).contains("high"));
        QVERIFY(p.set(0, QStringLiteral("kind"), QStringLiteral("High")).isEmpty());
        QVERIFY(!p.any()); // a kind limits nothing
        QVERIFY(p.set(0, QStringLiteral("gain_max_db"), QStringLiteral("0")).isEmpty());
        QCOMPARE(p.line(0), QStringLiteral("Out1 (high): gain at most 0.0 dB"));
        QVERIFY(p.set(0, QStringLiteral("gain_max_db"), QStringLiteral("none")).isEmpty());
        QCOMPARE(p.line(0), QStringLiteral("Out1 (high): no limits"));
        p.clear(0);
        QVERIFY(p.outputs[0].empty());
    }

    void jsonRoundTripAndRefusals() {
        OutputProtection back;
        QString problem;
        QVERIFY(OutputProtection::fromJson(tweeterProfile().toJson(), back, problem));
        QVERIFY(back == tweeterProfile());
        const auto refuses = [](const char* json) {
            OutputProtection p;
            QString why;
            const bool ok = OutputProtection::fromJson(
                QJsonDocument::fromJson(QByteArray(json)).object(), p, why);
            return !ok && !why.isEmpty();
        };
        QVERIFY(refuses(R"({"InA": {"gain_max_db": 0}})"));
        QVERIFY(refuses(R"({"Out1": {"gain_max_db": "zero"}})"));
        QVERIFY(refuses(R"({"Out1": {"loudness": 3}})"));
        QVERIFY(refuses(R"({"Out1": 3})"));
    }

    // Each unit address keeps its own limits; an empty protection removes its entry.
    void storeKeepsEachUnit() {
        QTemporaryDir dir;
        ProtectionStore store(dir.filePath(QStringLiteral("zendrio")));
        const QString a = QStringLiteral("10.0.0.5:5000"), b = QStringLiteral("10.0.0.6:5000");
        QString error;
        QVERIFY2(store.Save(a, tweeterProfile(), &error), qPrintable(error));
        OutputProtection other;
        other.outputs[5].gainMaxDb = -3;
        QVERIFY(store.Save(b, other, &error));
        OutputProtection read;
        QVERIFY(store.Load(a, read, &error));
        QVERIFY(read == tweeterProfile());
        QVERIFY(store.Load(b, read, &error));
        QVERIFY(read == other);
        QVERIFY(store.Save(b, OutputProtection(), &error));
        QVERIFY(store.Load(b, read, &error));
        QVERIFY(!read.any());
        QVERIFY(store.Load(a, read, &error));
        QVERIFY(read == tweeterProfile());
    }

    // A damaged file is reported with its name, and not replaced: the limits it held for
    // other units would be lost.
    void damagedFileIsReportedAndKept() {
        QTemporaryDir dir;
        ProtectionStore store(dir.path());
        const QByteArray damaged = "{\"10.0.0.5:5000\": {\"Out1\": {\"gain_max_db\": 0}";
        {
            QFile f(store.ProtectionPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        OutputProtection read = tweeterProfile();
        QString error;
        QVERIFY(!store.Load(QStringLiteral("10.0.0.5:5000"), read, &error));
        QVERIFY2(error.contains(QStringLiteral("protection.json")), qPrintable(error));
        QVERIFY(read == tweeterProfile()); // left as it was
        error.clear();
        QVERIFY(!store.Save(QStringLiteral("10.0.0.7:5000"), tweeterProfile(), &error));
        QVERIFY(!error.isEmpty());
        QFile f(store.ProtectionPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), damaged);
    }

    void mutesKeptAndForgotten() {
        QTemporaryDir dir;
        ProtectionStore store(dir.path());
        const QString a = QStringLiteral("10.0.0.5:5000");
        QString error;
        QVERIFY(!store.LoadMutes(a, &error).has_value());
        QVERIFY(error.isEmpty());
        const ProtectionStore::Mutes mutes{true, false, false, true, false, false};
        QVERIFY(store.SaveMutes(a, mutes, &error));
        QCOMPARE(store.LoadMutes(a, &error), std::optional<ProtectionStore::Mutes>(mutes));
        QVERIFY(!store.LoadMutes(QStringLiteral("10.0.0.6:5000"), &error).has_value());
        QVERIFY(store.SaveMutes(a, std::nullopt, &error));
        QVERIFY(!store.LoadMutes(a, &error).has_value());
    }

    // A single-preset file whose values break a limit is refused before anything is sent,
    // naming every limit it breaks; a file within the limits passes.
    void singleFileRefusal() {
        const OutputProtection p = tweeterProfile();
        QVERIFY(p.singleImageRefusal(safeModel().BuildSingleImage()).isEmpty());
        LXover loud = safeModel();
        loud.SetGain(2, 92);                              // +6 dB
        loud.SetXover(0, XoverParams{160, 300, 9, 0});    // 793.7 Hz
        QCOMPARE(p.singleImageRefusal(loud.BuildSingleImage()),
                 QStringLiteral("The file breaks this unit's loudspeaker protection: "
                                "Out1: high-pass 793.7 Hz is below this output's protection, "
                                "1.5 kHz; Out1: gain +6.0 dB is above this output's protection, "
                                "0.0 dB; nothing was sent."));
    }
};

QTEST_GUILESS_MAIN(TestOutputProtection)
#include "test_outputprotection.moc"
