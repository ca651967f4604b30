// The edit path: for a change of every family, the frame the link gets and the gates and
// pause around it; refused values, equal values and changes off line; the changes it announces
// with their values before and after; several changes as one action; quiet loads.
#include "ChangeSender.h"
#include "ModelFill.h"
#include "UnitEdits.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Event = RecordingLink::Event;
using Changes = std::vector<UnitSettings::Change>;

// The recording as letters: S suspend polling, D disable reception, C a frame sent unpaced,
// P a frame sent paced, R resume polling, E enable reception, W a wait.
QString shape(const RecordingLink& link) {
    QString out;
    for (const Event& e : link.events) {
        switch (e.kind) {
        case Event::SuspendPolling: out += QLatin1Char('S'); break;
        case Event::DisableReception: out += QLatin1Char('D'); break;
        case Event::Send: out += QLatin1Char('C'); break;
        case Event::SendLocked: out += QLatin1Char('L'); break;
        case Event::SendPaced: out += QLatin1Char('P'); break;
        case Event::ResumePolling: out += QLatin1Char('R'); break;
        case Event::EnableReception: out += QLatin1Char('E'); break;
        case Event::Wait: out += QLatin1Char('W'); break;
        }
    }
    return out;
}

Changes changesOf(const QSignalSpy& spy, int at = 0) {
    return spy.at(at).at(0).value<Changes>();
}

struct Fixture {
    LXover model = fill::model();
    RecordingLink link;
    UnitEdits edits{&model, &link};
};

} // namespace

class TestUnitEdits : public QObject {
    Q_OBJECT

  private slots:
    // One value of each family, from the filled model's value to another: the frame, the
    // gates and pause the editor's pages use for it, the model and the announced change.
    void everyFamily_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("gates");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("gain") << "Out3.gain_db" << fill::gains[4] << 70
                              << frame({0x0B, 4, 70}) << "SDPRE" << 100;
        QTest::newRow("mute") << "Out2.mute" << fill::mute[1] << 1 << frame({0x0F, 1, 0xFF})
                              << "SDCRE" << 0;
        QTest::newRow("polarity") << "Out1.polarity_inverted" << fill::polarity[0] << 1
                                  << frame({0x10, 0, 0xFF}) << "SDCRE" << 0;
        QTest::newRow("source") << "Out4.source" << fill::mix[3] << 2 << frame({0x14, 3, 2})
                                << "SDCRE" << 0;
        QTest::newRow("delay") << "InB.delay_ms" << fill::inDelay[1] << 480
                               << frame({0x0C, 1, 0x01, 0xE0}) << "SDPRE" << 100;
        // Inputs in ft and outputs in m (2 × 3 + 1); the outputs go to ms: only their side.
        QTest::newRow("delay unit") << "delay_unit" << 7 << 6 << frame({0x15, 1, 0}) << "SDCRE"
                                    << 0;
        // Input A band 2 holds frequency 22, gain 5, Q 47, low shelf, by-passed.
        QTest::newRow("band gain") << "InA.eq.2.gain_db" << 5 << 30
                                   << frame({0x08, 0, 1, 30, 0, 22, 47, 1, 1}) << "SDPRE" << 50;
        QTest::newRow("band type") << "InA.eq.2.type" << 1 << 2
                                   << frame({0x08, 0, 1, 5, 0, 22, 47, 2, 1}) << "SDPRE" << 50;
        // Output 2's crossover: high-pass step 28 slope 2, low-pass step 279 slope 19.
        QTest::newRow("high-pass frequency") << "Out2.highpass.freq_hz" << 28 << 100
                                             << frame({0x0D, 1, 0, 100, 2}) << "SDCRE" << 0;
        QTest::newRow("low-pass slope") << "Out2.lowpass.slope" << 19 << 5
                                        << frame({0x11, 1, 0x01, 0x17, 5}) << "SDCRE" << 0;
        // Output 5's limiter: ratio 72, attack 178, release 744, threshold 160; the whole
        // limiter goes in one frame, within the polling gate alone.
        QTest::newRow("limiter threshold")
            << "Out5.limiter.threshold_db" << 160 << 120
            << frame({0x09, 4, 72, 178, 0x02, 0xE8, 120}) << "SCR" << 0;
        QTest::newRow("limiter release") << "Out5.limiter.release_ms" << 744 << 100
                                         << frame({0x09, 4, 72, 178, 0, 100, 160}) << "SCR" << 0;
        QTest::newRow("bypass") << "bypass" << 1 << 0 << frame({0x0A, 0}) << "C" << 0;
    }
    void everyFamily() {
        QFETCH(QString, path);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QByteArray, sent);
        QFETCH(QString, gates);
        QFETCH(int, pauseMs);
        Fixture f;
        const int place = UnitSettings::FindPath(path);
        QVERIFY(place >= 0);
        QCOMPARE(UnitSettings::Value(f.model, place).step, from);
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        QSignalSpy shown(&f.edits, &UnitEdits::modelChanged);

        QVERIFY(f.edits.set(place, {to, {}}));

        QCOMPARE(UnitSettings::Value(f.model, place).step, to);
        QCOMPARE(sentFrames(f.link), QList<QByteArray>{sent});
        QCOMPARE(shape(f.link), gates);
        QCOMPARE(f.link.sends().front().pauseMs, pauseMs);
        QCOMPARE(int(f.link.sends().front().deviceId), 1);
        QVERIFY(!f.link.sends().front().useSleep);
        QCOMPARE(changed.count(), 1);
        const Changes c = changesOf(changed);
        QCOMPARE(int(c.size()), 1);
        QCOMPARE(c[0].place, place);
        QCOMPARE(c[0].from.step, from);
        QCOMPARE(c[0].to.step, to);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), place);
    }

    // A value outside the range table is refused with its reason: the model keeps its value,
    // nothing goes to the link and nothing is announced.
    void outOfRangeChangesNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("to");
        QTest::newRow("gain above +12 dB") << "Out1.gain_db" << 105;
        QTest::newRow("gain below -40 dB") << "InA.gain_db" << -1;
        QTest::newRow("band Q") << "Out6.eq.5.q" << 101;
        QTest::newRow("band frequency") << "InB.eq.8.freq_hz" << 301;
        QTest::newRow("band type") << "InA.eq.1.type" << 3;
        QTest::newRow("delay") << "Out2.delay_ms" << 65281;
        QTest::newRow("source") << "Out3.source" << 4;
        QTest::newRow("mute") << "Out3.mute" << 2;
        QTest::newRow("slope") << "Out1.highpass.slope" << 21;
        QTest::newRow("threshold") << "Out4.limiter.threshold_db" << 181;
        QTest::newRow("release") << "Out4.limiter.release_ms" << 1000;
        QTest::newRow("delay unit") << "delay_unit" << 9;
        QTest::newRow("read only: channel name") << "Out1.name" << 0;
    }
    void outOfRangeChangesNothing() {
        QFETCH(QString, path);
        QFETCH(int, to);
        Fixture f;
        const int place = UnitSettings::FindPath(path);
        QVERIFY(place >= 0);
        const Settings before = UnitSettings::FromModel(f.model, UnitSettings::Scope::Live);
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        QSignalSpy refused(&f.edits, &UnitEdits::refused);

        QVERIFY(!f.edits.set(place, {to, {}}));

        QVERIFY(UnitSettings::FromModel(f.model, UnitSettings::Scope::Live) == before);
        QVERIFY(f.link.events.empty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(refused.count(), 1);
        QVERIFY2(f.edits.lastError().startsWith(path), qPrintable(f.edits.lastError()));
        // The refusal of an action with one bad value among good ones changes nothing either.
        QCOMPARE(f.edits.apply({{placeOf("Out1.gain_db"), {}, {50, {}}}, {place, {}, {to, {}}}}),
                 -1);
        QVERIFY(UnitSettings::FromModel(f.model, UnitSettings::Scope::Live) == before);
        QVERIFY(f.link.events.empty());
    }

    // A value the model already holds is no change: nothing is sent or announced.
    void equalValueSendsNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("gain") << "Out6.gain_db";
        QTest::newRow("band") << "Out3.eq.4.freq_hz";
        QTest::newRow("limiter") << "Out2.limiter.attack_ms";
        QTest::newRow("bypass") << "bypass";
    }
    void equalValueSendsNothing() {
        QFETCH(QString, path);
        Fixture f;
        const int place = UnitSettings::FindPath(path);
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        QVERIFY(f.edits.set(place, UnitSettings::Value(f.model, place)));
        QVERIFY(f.link.events.empty());
        QCOMPARE(changed.count(), 0);
    }

    // Without a link, or with a link to no unit, or when the caller keeps the change off the
    // wire, the model and the announcement change and nothing is sent.
    void offLineChangesTheModelOnly_data() {
        QTest::addColumn<int>("why"); // 0 no link, 1 no unit, 2 not to be sent
        QTest::newRow("no link") << 0;
        QTest::newRow("no unit") << 1;
        QTest::newRow("kept off the wire") << 2;
    }
    void offLineChangesTheModelOnly() {
        QFETCH(int, why);
        Fixture f;
        if (why == 0) f.edits.setLink(nullptr);
        if (why == 1) f.link.unitNumber = 0;
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        QVERIFY(f.edits.setGain(2, 33, why != 2));
        QVERIFY(f.edits.setLimiter(0, LimiterParams{5, 6, 7, 8}, why != 2));
        QCOMPARE(f.model.GetGain(2), 33);
        QVERIFY(f.model.GetLimiter(0) == (LimiterParams{5, 6, 7, 8}));
        QVERIFY(f.link.events.empty());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changesOf(changed)[0].from.step, fill::gains[2]);
        // A plan off line counts every change as done: the model holds them all.
        QCOMPARE(f.edits.apply({{placeOf("InA.gain_db"), {}, {1, {}}},
                                {placeOf("InB.gain_db"), {}, {2, {}}}},
                               UnitEdits::Routing::Plan, why != 2),
                 2);
        QVERIFY(f.link.events.empty());
    }

    // The typed entries of a band, a crossover side and a limiter change several values and
    // send one frame that carries them all; the announcement lists each value that moved.
    void compoundValuesGoInOneFrame() {
        Fixture f;
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        // Output 1 band 3 holds frequency 130, gain 33, Q 40, high shelf, not by-passed.
        const PeqBand band{131, 33, 41, 2, 0};
        QVERIFY(f.edits.setBand(2, 2, band, UnitEdits::PageRoute(SettingKind::BandGain)));
        QVERIFY(f.model.GetPeq(1, 0, 2) == band);
        QCOMPARE(sentFrames(f.link), QList<QByteArray>{frame({0x08, 2, 2, 33, 0, 131, 41, 2, 0})});
        QCOMPARE(shape(f.link), QStringLiteral("SDPRE"));
        Changes c = changesOf(changed);
        QCOMPARE(int(c.size()), 2); // frequency and Q moved
        QCOMPARE(c[0].place, placeOf("Out1.eq.3.freq_hz"));
        QCOMPARE(c[0].from.step, 130);
        QCOMPARE(c[1].place, placeOf("Out1.eq.3.q"));
        QCOMPARE(c[1].to.step, 41);

        // The marker drag sends a crossover paced 50 ms.
        f.link.clear();
        QVERIFY(f.edits.setCrossover(5, false, 200, 7, {UnitEdits::Gates::Both, 50}));
        QCOMPARE(sentFrames(f.link), QList<QByteArray>{frame({0x11, 5, 0, 200, 7})});
        QCOMPARE(shape(f.link), QStringLiteral("SDPRE"));
        QCOMPARE(f.link.sends().front().pauseMs, 50);
        QCOMPARE(f.model.GetXover(5).lpFreqIndex, 200);
        QCOMPARE(int(f.model.GetXover(5).hpSlope), fill::xover(5).hpSlope);

        f.link.clear();
        QVERIFY(f.edits.setLimiter(1, LimiterParams{98, 0, 999, 180}));
        QCOMPARE(sentFrames(f.link),
                 QList<QByteArray>{frame({0x09, 1, 98, 0, 0x03, 0xE7, 180})});
        QCOMPARE(shape(f.link), QStringLiteral("SCR"));
        QCOMPARE(int(changesOf(changed, 2).size()), 4);

        // An output page's polarity box sends without gates.
        f.link.clear();
        QVERIFY(f.edits.setPolarity(2, false, {UnitEdits::Gates::None, 0}));
        QCOMPARE(sentFrames(f.link), QList<QByteArray>{frame({0x10, 2, 0})});
        QCOMPARE(shape(f.link), QStringLiteral("C"));
    }

    // Several changes as one action: one announcement with every change in order, the frames
    // in that order; a plan brackets every frame with both gates.
    void applyIsOneAction_data() {
        QTest::addColumn<int>("routing");
        QTest::addColumn<QString>("gates");
        QTest::newRow("pages") << int(UnitEdits::Routing::Page) << "SDPRESCRC";
        QTest::newRow("plan") << int(UnitEdits::Routing::Plan) << "SDPRESDCRESDCRE";
    }
    void applyIsOneAction() {
        QFETCH(int, routing);
        QFETCH(QString, gates);
        Fixture f;
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        const Changes wanted = {{placeOf("InA.gain_db"), {}, {fill::gains[0], {}}}, // equal
                                {placeOf("Out1.gain_db"), {}, {60, {}}},
                                {placeOf("Out6.limiter.ratio"), {}, {3, {}}},
                                {placeOf("bypass"), {}, {0, {}}}};
        QCOMPARE(f.edits.apply(wanted, UnitEdits::Routing(routing)), 3);
        QCOMPARE(shape(f.link), gates);
        const LimiterParams l = fill::limiter(5);
        QCOMPARE(sentFrames(f.link),
                 (QList<QByteArray>{frame({0x0B, 2, 60}),
                                    frame({0x09, 5, 3, l.attack, uint8_t(l.release >> 8),
                                           uint8_t(l.release & 0xFF), l.threshold}),
                                    frame({0x0A, 0})}));
        QCOMPARE(changed.count(), 1);
        const Changes c = changesOf(changed);
        QCOMPARE(int(c.size()), 3);
        QCOMPARE(c[0].from.step, fill::gains[2]);
        QCOMPARE(c[1].from.step, int(l.ratio));
        QCOMPARE(c[2].from.step, 1);
    }

    // An import sets whole bands: the fields of one band go out as one frame, and with every
    // band sent, a band the model holds already goes out too; the announcement lists only
    // what moved.
    void applyTogetherSendsWholeBands() {
        Fixture f;
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        // Input B bands 1 and 2: band 1 moves in frequency and gain, band 2 stays.
        const PeqBand one = fill::inBand(1, 0), two = fill::inBand(1, 1);
        const auto band = [](int b, const PeqBand& v, int freq, int gain) {
            const QString stem = QStringLiteral("InB.eq.%1.").arg(b + 1);
            const auto at = [&](const char* key, int step) {
                return UnitSettings::Change{UnitSettings::FindPath(stem + QLatin1String(key)),
                                            {},
                                            {step, {}}};
            };
            return Changes{at("type", v.type), at("freq_hz", freq), at("gain_db", gain),
                           at("q", v.qIndex), at("bypass", v.bypass)};
        };
        Changes wanted = band(0, one, 100, 30);
        const Changes second = band(1, two, two.freqIndex, two.gainIndex);
        wanted.insert(wanted.end(), second.begin(), second.end());
        UnitEdits::ApplyOptions options;
        options.together = true;
        options.sendUnchanged = true;
        QCOMPARE(f.edits.apply(wanted, options), 2);
        QCOMPARE(shape(f.link), QStringLiteral("SDPRESDPRE"));
        QCOMPARE(sentFrames(f.link),
                 (QList<QByteArray>{frame({0x08, 1, 0, 30, 0, 100, one.qIndex, one.type,
                                           one.bypass}),
                                    frame({0x08, 1, 1, two.gainIndex, 0, two.freqIndex,
                                           two.qIndex, two.type, two.bypass})}));
        QCOMPARE(int(changesOf(changed).size()), 2);
        // Without "together" and without the unchanged: one frame per change that moved.
        f.link.clear();
        QCOMPARE(f.edits.apply(band(0, one, 101, 31)), 2);
        QCOMPARE(int(f.link.sends().size()), 2);
    }

    // A link that closes during an action: the changes up to the one whose frame was not
    // handed over are in the model, the rest is not; only those handed over count.
    void applyStopsWhereTheLinkCloses() {
        Fixture f;
        f.link.closeAtSend = 1;
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        const Changes wanted = {{placeOf("Out1.gain_db"), {}, {60, {}}},
                                {placeOf("Out2.gain_db"), {}, {61, {}}},
                                {placeOf("Out3.gain_db"), {}, {62, {}}}};
        QCOMPARE(f.edits.apply(wanted, UnitEdits::Routing::Plan), 1);
        QCOMPARE(f.model.GetGain(2), 60);
        QCOMPARE(f.model.GetGain(3), 61);
        QCOMPARE(f.model.GetGain(4), fill::gains[4]);
        QCOMPARE(sentFrames(f.link), QList<QByteArray>{frame({0x0B, 2, 60})});
        QCOMPARE(int(changesOf(changed).size()), 2);
        // A single change whose frame is not handed over says so.
        QVERIFY(!f.edits.setGain(7, 1));
        QCOMPARE(f.model.GetGain(7), 1);
    }

    // A load fills the model quietly: the views hear of it, the link and the edit record
    // do not.
    void loadIsQuiet() {
        Fixture f;
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        QSignalSpy shown(&f.edits, &UnitEdits::modelChanged);
        const int place = placeOf("Out2.lowpass.freq_hz");
        f.edits.load(place, {150, {}});
        QCOMPARE(f.model.GetXover(1).lpFreqIndex, 150);
        QVERIFY(f.link.events.empty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), place);
    }

    // Undoing an edit through the path puts the model and the unit back.
    void changesRoundTripThroughTheAnnouncement() {
        Fixture f;
        QSignalSpy changed(&f.edits, &UnitEdits::changed);
        QVERIFY(f.edits.setDelayUnit(0, 0)); // inputs ft → ms
        const Changes made = changesOf(changed);
        QCOMPARE(int(made.size()), 1);
        QCOMPARE(made[0].from.step, 7);
        QCOMPARE(made[0].to.step, 1);
        f.link.clear();
        QCOMPARE(f.edits.apply({{made[0].place, made[0].to, made[0].from}}), 1);
        QCOMPARE(f.model.GetDelayUnit(0), fill::delayUnit[0]);
        QCOMPARE(sentFrames(f.link), QList<QByteArray>{frame({0x15, 0, 2})});
    }
};

QTEST_GUILESS_MAIN(TestUnitEdits)
#include "test_unitedits.moc"
