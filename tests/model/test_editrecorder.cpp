// The undo recorder over the edit path, on a recording link: every family's change, undo and
// redo as frames; a drag of many moves and an import as one step; A/B switches sending only
// what differs; a channel copy and linked channels as one step each; the history cleared by
// the transfers that replace the unit's state; an undo while off line.
#include "ChangeSender.h"
#include "EditLabels.h"
#include "EditRecorder.h"
#include "ModelFill.h"
#include "UnitEdits.h"

#include <QSignalSpy>
#include <map>
#include <QtTest>

namespace {

using Frames = QList<QByteArray>;

// The model, the link and the edit path, with a recorder listening to it.
struct Bench {
    LXover model = fill::model();
    RecordingLink link;
    UnitEdits edits{&model, &link};
    EditRecorder recorder{model, [this](const std::vector<SettingChange>& changes) {
                              return edits.apply(changes);
                          }};
    Bench() {
        recorder.Follow(edits);
        // As the program switches: each command waited for.
        recorder.applySwitch = [this](const std::vector<SettingChange>& changes,
                                      std::function<void(int)> done) {
            edits.applyInTurn(changes, {}, std::move(done));
        };
    }
    int step(const char* path) const { return UnitSettings::Value(model, placeOf(path)).step; }
};

} // namespace

class TestEditRecorder : public QObject {
    Q_OBJECT
  private slots:
    // The frames are the catalogue's payloads for the new value and for the value ModelFill
    // gave; redo sends the change's frames again.
    void familyUndoRedo_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("step");
        QTest::addColumn<Frames>("changed");
        QTest::addColumn<Frames>("undone");

        QTest::newRow("gain") << "Out3.gain_db" << 60 << Frames{frame({0x0B, 4, 60})}
                              << Frames{frame({0x0B, 4, 54})};
        QTest::newRow("mute") << "Out3.mute" << 0 << Frames{frame({0x0F, 2, 0})}
                              << Frames{frame({0x0F, 2, 255})};
        QTest::newRow("polarity") << "Out2.polarity_inverted" << 0 << Frames{frame({0x10, 1, 0})}
                                  << Frames{frame({0x10, 1, 255})};
        QTest::newRow("source") << "Out1.source" << 1 << Frames{frame({0x14, 0, 1})}
                                << Frames{frame({0x14, 0, 3})};
        QTest::newRow("delay") << "InB.delay_ms" << 480 << Frames{frame({0x0C, 1, 1, 224})}
                               << Frames{frame({0x0C, 1, 255, 0})};
        QTest::newRow("band") << "Out1.eq.3.gain_db" << 24
                              << Frames{frame({0x08, 2, 2, 24, 0, 130, 40, 2, 0})}
                              << Frames{frame({0x08, 2, 2, 33, 0, 130, 40, 2, 0})};
        QTest::newRow("crossover") << "Out2.highpass.slope" << 10
                                   << Frames{frame({0x0D, 1, 0, 28, 10})}
                                   << Frames{frame({0x0D, 1, 0, 28, 2})};
        QTest::newRow("limiter") << "Out4.limiter.ratio" << 99
                                 << Frames{frame({0x09, 3, 99, 171, 2, 121, 145})}
                                 << Frames{frame({0x09, 3, 59, 171, 2, 121, 145})};
        QTest::newRow("unit bypass") << "bypass" << 0 << Frames{frame({0x0A, 0})}
                                     << Frames{frame({0x0A, 255})};
        // ModelFill keeps the inputs in ft and the outputs in m: both sides change.
        QTest::newRow("delay units") << "delay_unit" << 0
                                     << Frames{frame({0x15, 0, 0}), frame({0x15, 1, 0})}
                                     << Frames{frame({0x15, 0, 2}), frame({0x15, 1, 1})};
    }
    void familyUndoRedo() {
        QFETCH(QString, path);
        QFETCH(int, step);
        QFETCH(Frames, changed);
        QFETCH(Frames, undone);
        const int place = UnitSettings::FindPath(path);
        QVERIFY(place >= 0);
        Bench b;
        const SettingValue original = UnitSettings::Value(b.model, place);
        QSignalSpy history(&b.recorder, &EditRecorder::historyChanged);

        QVERIFY(b.edits.set(place, {step, {}}));
        QCOMPARE(sentFrames(b.link), changed);
        QCOMPARE(b.recorder.History().UndoText(),
                 QStringLiteral("Undo ") + EditLabels::Change(place, {step, {}}));
        QVERIFY(!history.isEmpty());

        b.link.clear();
        QVERIFY(b.recorder.Undo());
        QCOMPARE(sentFrames(b.link), undone);
        QCOMPARE(UnitSettings::Value(b.model, place), original);
        QVERIFY(!b.recorder.History().CanUndo());
        QVERIFY(!b.recorder.Undo());

        b.link.clear();
        QVERIFY(b.recorder.Redo());
        QCOMPARE(sentFrames(b.link), changed);
        QCOMPARE(UnitSettings::Value(b.model, place).step, step);
        // Neither undo nor redo recorded itself.
        QCOMPARE(b.recorder.History().UndoCount(), 1);
        QVERIFY(!b.recorder.History().CanRedo());
    }

    void dragOfThirtyMovesIsOneStep() {
        Bench b;
        const int gain = placeOf("Out1.gain_db");
        b.recorder.BeginDrag();
        for (int move = 1; move <= 30; ++move)
            QVERIFY(b.edits.setGain(2, fill::gains[2] + move));
        b.recorder.EndDrag();
        QCOMPARE(b.recorder.History().UndoCount(), 1);
        // The next change after the release is a step of its own.
        QVERIFY(b.edits.setGain(3, 70));
        QCOMPARE(b.recorder.History().UndoCount(), 2);
        QVERIFY(b.recorder.Undo());

        b.link.clear();
        QVERIFY(b.recorder.Undo());
        QCOMPARE(sentFrames(b.link), Frames{frame({0x0B, 2, fill::gains[2]})});
        QCOMPARE(UnitSettings::Value(b.model, gain).step, fill::gains[2]);
        QVERIFY(!b.recorder.History().CanUndo());
        QVERIFY(b.recorder.Redo());
        QCOMPARE(UnitSettings::Value(b.model, gain).step, fill::gains[2] + 30);
    }

    void actionIsOneStep() {
        Bench b;
        const QString label = EditLabels::Import(2);
        b.edits.beginAction(label);
        for (int band = 0; band < 5; ++band)
            QVERIFY(b.edits.set(UnitSettings::Place(SettingKind::BandGain, 2, band), {24, {}}));
        b.edits.endAction();
        QCOMPARE(b.recorder.History().UndoCount(), 1);
        QCOMPARE(b.recorder.History().UndoText(), QStringLiteral("Undo ") + label);

        b.link.clear();
        QVERIFY(b.recorder.Undo());
        QCOMPARE(int(b.link.sends().size()), 5);
        for (int band = 0; band < 5; ++band)
            QCOMPARE(b.model.GetPeq(1, 0, band), fill::outBand(0, band));
    }

    // A/B: B starts as a copy of A; the values edited on one side are all a switch sends.
    void switchSendsOnlyDifferences_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("none") << QStringList{} << QList<int>{};
        QTest::newRow("three") << QStringList{"Out1.gain_db", "InA.eq.2.freq_hz", "Out3.mute"}
                               << QList<int>{70, 170, 0};
        QTest::newRow("one value twice") << QStringList{"Out2.gain_db", "Out2.gain_db"}
                                         << QList<int>{50, 60};
    }
    void switchSendsOnlyDifferences() {
        QFETCH(QStringList, paths);
        QFETCH(QList<int>, steps);
        Bench b;
        const LXover a = b.model;
        QCOMPARE(b.recorder.SwitchAB(), 0); // to B, a copy of A
        QVERIFY(b.link.sends().empty());
        QCOMPARE(b.recorder.ActiveName(), QStringLiteral("B"));
        for (int i = 0; i < paths.size(); ++i)
            QVERIFY(b.edits.set(UnitSettings::FindPath(paths[i]), {steps[i], {}}));
        const LXover onB = b.model;
        QSet<QString> differing(paths.begin(), paths.end());

        b.link.clear();
        QCOMPARE(b.recorder.SwitchAB(), int(differing.size())); // back to A
        QCOMPARE(int(b.link.sends().size()), int(differing.size()));
        QCOMPARE(b.recorder.ActiveName(), QStringLiteral("A"));
        QVERIFY(UnitSettings::Differences(UnitSettings::FromModel(b.model, UnitSettings::Scope::Live),
                                          UnitSettings::FromModel(a, UnitSettings::Scope::Live))
                    .isEmpty());
        QCOMPARE(b.recorder.History().UndoCount(), 0); // A's own history holds nothing

        b.link.clear();
        QCOMPARE(b.recorder.SwitchAB(), int(differing.size())); // B again
        QCOMPARE(int(b.link.sends().size()), int(differing.size()));
        QVERIFY(UnitSettings::Differences(UnitSettings::FromModel(b.model, UnitSettings::Scope::Live),
                                          UnitSettings::FromModel(onB, UnitSettings::Scope::Live))
                    .isEmpty());
        // B's history is back, with its steps.
        QCOMPARE(b.recorder.History().UndoCount(), paths.size());
    }

    // A recall (a quiet load of the model) on B replaces B alone: A comes back whole, and B
    // comes back as recalled.
    void recallReplacesActiveOnly() {
        Bench b;
        const LXover a = b.model;
        QCOMPARE(b.recorder.SwitchAB(), 0); // to B
        QVERIFY(b.edits.setGain(2, 70));
        LXover recalled = b.model;
        recalled.LoadFactoryPreset(3);
        for (const auto& [place, value] :
             UnitSettings::FromModel(recalled, UnitSettings::Scope::Live))
            if (UnitSettings::Settable(UnitSettings::Paths()[std::size_t(place)].kind))
                b.edits.load(place, value);
        b.recorder.TransferFinished(PresetTransfers::Kind::Recall, PresetTransfers::Outcome::Done);
        QVERIFY(!b.recorder.History().CanUndo());
        const Settings onB = UnitSettings::FromModel(b.model, UnitSettings::Scope::Live);

        QVERIFY(b.recorder.SwitchAB() > 0); // to A
        QVERIFY(UnitSettings::Differences(UnitSettings::FromModel(b.model, UnitSettings::Scope::Live),
                                          UnitSettings::FromModel(a, UnitSettings::Scope::Live))
                    .isEmpty());
        QVERIFY(b.recorder.SwitchAB() > 0); // to B, as recalled
        QVERIFY(UnitSettings::Differences(UnitSettings::FromModel(b.model, UnitSettings::Scope::Live),
                                          onB)
                    .isEmpty());
    }

    // Steps recorded before A/B is first used stay A's.
    void firstSwitchKeepsHistory() {
        Bench b;
        QVERIFY(b.edits.setGain(2, 70));
        QCOMPARE(b.recorder.SwitchAB(), 0);
        QVERIFY(!b.recorder.History().CanUndo()); // B's own history
        QCOMPARE(b.recorder.SwitchAB(), 0);
        QCOMPARE(b.recorder.History().UndoCount(), 1);
        QVERIFY(b.recorder.Undo());
        QCOMPARE(b.step("Out1.gain_db"), fill::gains[2]);
    }

    void switchCutShortSaysHowFar() {
        Bench b;
        QCOMPARE(b.recorder.SwitchAB(), 0);
        for (int output = 0; output < 3; ++output)
            QVERIFY(b.edits.setGain(2 + output, 70 + output));
        b.link.clear();
        b.link.closeAtSend = 1; // the second frame of the switch is not handed over
        QSignalSpy cut(&b.recorder, &EditRecorder::switchCutShort);
        QCOMPARE(b.recorder.SwitchAB(), 3);
        QCOMPARE(int(b.link.sends().size()), 1);
        QCOMPARE(cut.size(), 1);
        QCOMPARE(cut.at(0).at(0).toString(),
                 QStringLiteral("A/B switch cut short: 1 of 3 differing parameters reached the unit"));
    }

    void copySendsOnlyDifferencesAsOneStep() {
        Bench b;
        // Output 2's band 2 already equals Output 1's: nothing is sent for it.
        b.model.SetPeq(1, 1, 1, fill::outBand(0, 1));
        const LXover before = b.model;
        const ChannelCopyPlan plan = b.recorder.CopyChannel(
            2, {3, 4}, ChannelPart::Equaliser | ChannelPart::Crossovers);
        QVERIFY2(plan.ok, qPrintable(plan.error));

        // Only the bands and crossover sides that differ are sent, each ending with the
        // source's values (one command per differing value, or one per band or side when the
        // edit path sends a band's fields together); counted from ModelFill's tables.
        std::map<QByteArray, QByteArray> wanted; // command (code, channel, band) → last frame
        int differing = 0;
        for (int o : {1, 2}) {
            for (int band = 0; band < 5; ++band) {
                const PeqBand s = fill::outBand(0, band);
                const PeqBand t = before.GetPeq(1, o, band);
                const int fields = (s.freqIndex != t.freqIndex) + (s.gainIndex != t.gainIndex) +
                                   (s.qIndex != t.qIndex) + (s.type != t.type) +
                                   (s.bypass != t.bypass);
                differing += fields;
                if (fields > 0)
                    wanted[frame({0x08, 2 + o, band})] =
                        frame({0x08, 2 + o, band, s.gainIndex, s.freqIndex >> 8,
                               s.freqIndex & 0xFF, s.qIndex, s.type, s.bypass});
            }
            const XoverParams s = fill::xover(0), t = fill::xover(o);
            differing += (s.hpFreqIndex != t.hpFreqIndex) + (s.lpFreqIndex != t.lpFreqIndex) +
                         (s.hpSlope != t.hpSlope) + (s.lpSlope != t.lpSlope);
            if (s.hpFreqIndex != t.hpFreqIndex || s.hpSlope != t.hpSlope)
                wanted[frame({0x0D, o})] =
                    frame({0x0D, o, s.hpFreqIndex >> 8, s.hpFreqIndex & 0xFF, s.hpSlope});
            if (s.lpFreqIndex != t.lpFreqIndex || s.lpSlope != t.lpSlope)
                wanted[frame({0x11, o})] =
                    frame({0x11, o, s.lpFreqIndex >> 8, s.lpFreqIndex & 0xFF, s.lpSlope});
        }
        QVERIFY(wanted.count(frame({0x08, 3, 1})) == 0); // Output 2 band 2 already equal
        const Frames frames = sentFrames(b.link);
        QVERIFY(frames.size() <= differing);
        std::map<QByteArray, QByteArray> last;
        for (const QByteArray& f : frames)
            last[f.left(f.at(0) == 0x08 ? 3 : 2)] = f;
        QCOMPARE(last, wanted);
        for (int o : {1, 2}) {
            QCOMPARE(b.model.GetXover(o), fill::xover(0));
            for (int band = 0; band < 5; ++band)
                QCOMPARE(b.model.GetPeq(1, o, band), fill::outBand(0, band));
            QCOMPARE(b.model.GetGain(2 + o), fill::gains[2 + o]); // not a ticked part
        }
        QCOMPARE(b.recorder.History().UndoCount(), 1);
        QCOMPARE(b.recorder.History().UndoText(),
                 QStringLiteral("Undo Copy Output 1 to Output 2, Output 3"));

        QVERIFY(b.recorder.Undo());
        for (int o : {1, 2}) {
            QCOMPARE(b.model.GetXover(o), before.GetXover(o));
            for (int band = 0; band < 5; ++band)
                QCOMPARE(b.model.GetPeq(1, o, band), before.GetPeq(1, o, band));
        }
    }

    void copyRefusedChangesNothing_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("targets");
        QTest::newRow("no target") << 2 << QList<int>{};
        QTest::newRow("input to output") << 0 << QList<int>{2};
        QTest::newRow("onto itself") << 3 << QList<int>{3};
    }
    void copyRefusedChangesNothing() {
        QFETCH(int, source);
        QFETCH(QList<int>, targets);
        Bench b;
        const ChannelCopyPlan plan = b.recorder.CopyChannel(
            source, std::vector<int>(targets.begin(), targets.end()), ChannelPartWords::CopyParts());
        QVERIFY(!plan.ok);
        QVERIFY(!plan.error.isEmpty());
        QVERIFY(b.link.sends().empty());
        QVERIFY(!b.recorder.History().CanUndo());
    }

    // Output 1 and 2 linked for the default parts: a change of a shared part reaches both,
    // each as its own command, and one undo takes both back; a part not shared stays apart.
    void linkedChange_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("step");
        QTest::addColumn<Frames>("changed");
        QTest::newRow("gain") << "Out1.gain_db" << 70
                              << Frames{frame({0x0B, 2, 70}), frame({0x0B, 3, 70})};
        QTest::newRow("limiter") << "Out2.limiter.ratio" << 99
                                 << Frames{frame({0x09, 1, 99, 157, 1, 155, 115}),
                                           frame({0x09, 0, 99, 150, 1, 44, 100})};
        QTest::newRow("delay is not shared")
            << "Out1.delay_ms" << 0 << Frames{frame({0x0C, 2, 0, 0})};
    }
    void linkedChange() {
        QFETCH(QString, path);
        QFETCH(int, step);
        QFETCH(Frames, changed);
        Bench b;
        QString error;
        QVERIFY(b.recorder.LinkChannel(2, {3}, ChannelPartWords::DefaultLinkParts(), &error));
        const LXover before = b.model;
        QVERIFY(b.edits.set(UnitSettings::FindPath(path), {step, {}}));
        QCOMPARE(sentFrames(b.link), changed);
        QCOMPARE(b.recorder.History().UndoCount(), 1);

        b.link.clear();
        QVERIFY(b.recorder.Undo());
        QCOMPARE(sentFrames(b.link).size(), changed.size());
        QVERIFY(UnitSettings::Differences(UnitSettings::FromModel(b.model, UnitSettings::Scope::Live),
                                          UnitSettings::FromModel(before, UnitSettings::Scope::Live))
                    .isEmpty());
        QVERIFY(!b.recorder.History().CanUndo());
    }

    void linkedCrossoverKeepsOrder() {
        Bench b;
        QVERIFY(b.recorder.LinkChannel(2, {3}, ChannelPartWords::DefaultLinkParts()));
        // Output 2's low-pass lies at 279: a high-pass at 285 on Output 1 (low-pass 290) may
        // not reach it.
        QVERIFY(b.edits.set(placeOf("Out1.highpass.freq_hz"), {285, {}}));
        QCOMPARE(b.step("Out1.highpass.freq_hz"), 285);
        QCOMPARE(b.step("Out2.highpass.freq_hz"), fill::xover(1).hpFreqIndex);
        QCOMPARE(int(b.link.sends().size()), 1);
    }

    void unlinkedChannelStaysApart() {
        Bench b;
        QVERIFY(b.recorder.LinkChannel(2, {3, 4}, ChannelPartWords::DefaultLinkParts()));
        QVERIFY(b.recorder.LinkChannel(4, {}, ChannelPartWords::DefaultLinkParts()));
        QCOMPARE(b.recorder.Links().Caption(2), QStringLiteral("Linked with Out 2"));
        QVERIFY(b.edits.setGain(2, 70));
        QCOMPARE(sentFrames(b.link), (Frames{frame({0x0B, 2, 70}), frame({0x0B, 3, 70})}));
        QString error;
        QVERIFY(!b.recorder.LinkChannel(0, {2}, ChannelPartWords::DefaultLinkParts(), &error));
        QVERIFY(!error.isEmpty());
    }

    void transfersClearHistory_data() {
        using K = PresetTransfers::Kind;
        using O = PresetTransfers::Outcome;
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message"); // empty: the history is kept
        QTest::newRow("recall") << int(K::Recall) << int(O::Done)
                                << "Undo history cleared: a preset was recalled";
        QTest::newRow("recall stopped") << int(K::Recall) << int(O::Stopped) << QString();
        QTest::newRow("store") << int(K::Store) << int(O::Done)
                               << "Undo history cleared: the preset was stored";
        QTest::newRow("store lost") << int(K::Store) << int(O::LinkLost) << QString();
        QTest::newRow("file") << int(K::SingleFile) << int(O::Done)
                              << "Undo history cleared: a preset file was loaded";
        QTest::newRow("file cut short") << int(K::SingleFile) << int(O::LinkLost)
                                        << "Undo history cleared: a preset file was loaded";
        QTest::newRow("file refused") << int(K::SingleFile) << int(O::Refused) << QString();
        QTest::newRow("download") << int(K::Download) << int(O::Done)
                                  << "Undo history cleared: presets were downloaded to the unit";
        QTest::newRow("upload") << int(K::Upload) << int(O::Done) << QString();
    }
    void transfersClearHistory() {
        QFETCH(int, kind);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        Bench b;
        QVERIFY(b.edits.setGain(2, 70));
        QVERIFY(b.edits.setGain(3, 71));
        QVERIFY(b.recorder.Undo());
        QSignalSpy cleared(&b.recorder, &EditRecorder::historyCleared);
        b.recorder.TransferFinished(PresetTransfers::Kind(kind), PresetTransfers::Outcome(outcome));
        if (message.isEmpty()) {
            QVERIFY(cleared.isEmpty());
            QVERIFY(b.recorder.History().CanUndo());
            QVERIFY(b.recorder.History().CanRedo());
        } else {
            QCOMPARE(cleared.size(), 1);
            QCOMPARE(cleared.at(0).at(0).toString(), message);
            QVERIFY(!b.recorder.History().CanUndo());
            QVERIFY(!b.recorder.History().CanRedo());
        }
    }

    // While a preset transfer owns the link, the recorder's own changes wait: nothing is sent
    // and the history and A/B stay as they were.
    void nothingWhileTransferRuns() {
        Bench b;
        QVERIFY(b.edits.setGain(2, 70));
        QVERIFY(b.edits.setGain(3, 71));
        QVERIFY(b.recorder.Undo());
        bool transfer = true;
        b.recorder.mayApply = [&transfer] { return !transfer; };
        b.link.clear();
        QVERIFY(!b.recorder.Undo());
        QVERIFY(!b.recorder.Redo());
        QCOMPARE(b.recorder.SwitchAB(), 0);
        QCOMPARE(b.recorder.ActiveName(), QStringLiteral("A"));
        const ChannelCopyPlan copy = b.recorder.CopyChannel(2, {4}, ChannelPart::Gain);
        QVERIFY(!copy.ok);
        QVERIFY(!copy.error.isEmpty());
        QVERIFY(b.link.sends().empty());
        QCOMPARE(b.recorder.History().UndoCount(), 1);
        QCOMPARE(b.recorder.History().RedoCount(), 1);
        transfer = false;
        QVERIFY(b.recorder.Redo());
        QCOMPARE(b.step("Out2.gain_db"), 71);
    }

    // A key pressed while a switch still hands over its changes (its commands are waited for
    // with the window's events let in) does not start another.
    void noSecondApplyWhileOneRuns() {
        LXover model = fill::model();
        RecordingLink link;
        UnitEdits edits{&model, &link};
        EditRecorder* self = nullptr;
        std::vector<int> nested;
        EditRecorder recorder{model, [&](const std::vector<SettingChange>& changes) {
                                  nested.push_back(self->SwitchAB());
                                  nested.push_back(self->Undo() ? 1 : 0);
                                  return edits.apply(changes);
                              }};
        self = &recorder;
        QObject::connect(&edits, &UnitEdits::changed, &recorder, &EditRecorder::Record);
        QCOMPARE(recorder.SwitchAB(), 0);
        QVERIFY(edits.setGain(2, 70));
        QCOMPARE(recorder.SwitchAB(), 1);
        QCOMPARE(nested, (std::vector<int>{0, 0}));
        QCOMPARE(recorder.ActiveName(), QStringLiteral("A"));
        QCOMPARE(int(model.GetGain(2)), fill::gains[2]);
    }

    // The history and A/B belong to the unit they were made on. A fill from the same link and
    // unit address whose state is what the editor held at the drop keeps them; any other fill
    // starts them afresh with the reason, and A is active again.
    void fillFromAUnit_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("unitAddress");
        QTest::addColumn<bool>("changedWhileDown"); // the unit's gain moved while off line
        QTest::addColumn<bool>("editedOffLine");
        QTest::addColumn<QString>("message"); // empty: kept
        const QString same = QStringLiteral("127.0.0.1:5000");
        QTest::newRow("same unit, same state") << same << 1 << false << false << QString();
        QTest::newRow("another port") << QStringLiteral("127.0.0.1:5001") << 1 << false << false
                                      << "Undo history and A/B cleared: another unit";
        QTest::newRow("another host") << QStringLiteral("10.0.0.7:5000") << 1 << false << false
                                      << "Undo history and A/B cleared: another unit";
        QTest::newRow("another unit address")
            << same << 2 << false << false << "Undo history and A/B cleared: another unit";
        QTest::newRow("state changed while down")
            << same << 1 << true << false
            << "Undo history and A/B cleared: the unit's settings changed while the link was down";
        QTest::newRow("edited off line")
            << same << 1 << false << true
            << "Undo history and A/B cleared: the edits were made off line";
    }
    void fillFromAUnit() {
        QFETCH(QString, address);
        QFETCH(int, unitAddress);
        QFETCH(bool, changedWhileDown);
        QFETCH(bool, editedOffLine);
        QFETCH(QString, message);
        Bench b;
        const EditRecorder::Unit first{QStringLiteral("127.0.0.1:5000"), 1};
        b.recorder.LinkStarting();
        QVERIFY(!b.recorder.UnitFilled(first)); // nothing to lose: no message
        QVERIFY(b.edits.setMute(1, !b.model.GetMute(1)));
        QCOMPARE(b.recorder.SwitchAB(), 0); // B, a copy of A: nothing sent
        QVERIFY(b.edits.setGain(2, 70));
        QCOMPARE(b.recorder.ActiveName(), QStringLiteral("B"));
        const LXover held = b.model;

        b.recorder.LinkDown();
        if (editedOffLine) QVERIFY(b.edits.setGain(3, 71));
        b.recorder.LinkStarting();
        // The link comes up: nothing of the history may be applied until the fill.
        b.link.clear();
        QVERIFY(!b.recorder.Undo());
        QCOMPARE(b.recorder.SwitchAB(), 0);
        QVERIFY(b.link.sends().empty());
        // The fill: the unit's state, as it reports it.
        b.model = held;
        if (changedWhileDown) b.model.SetGain(4, 33);
        QSignalSpy cleared(&b.recorder, &EditRecorder::historyCleared);
        const bool wasCleared = b.recorder.UnitFilled({address, unitAddress});
        QCOMPARE(wasCleared, !message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(cleared.isEmpty());
            QCOMPARE(b.recorder.ActiveName(), QStringLiteral("B"));
            QCOMPARE(b.recorder.History().UndoText(),
                     QString::fromUtf8("Undo Output 1 gain −5.0 dB"));
            b.link.clear();
            QCOMPARE(b.recorder.SwitchAB(), 1); // back to A: the gain differs
            QVERIFY(!b.link.sends().empty());
        } else {
            QCOMPARE(cleared.size(), 1);
            QCOMPARE(cleared.at(0).at(0).toString(), message);
            QCOMPARE(b.recorder.ActiveName(), QStringLiteral("A"));
            QVERIFY(!b.recorder.History().CanUndo());
            QVERIFY(!b.recorder.History().CanRedo());
            b.link.clear();
            QVERIFY(!b.recorder.Undo());
            QCOMPARE(b.recorder.SwitchAB(), 0); // B starts as a copy of this unit's state
            QVERIFY(b.link.sends().empty());
            QCOMPARE(b.recorder.MadeOn()->address, address);
        }
    }

    void undoOffLineChangesModelOnly() {
        Bench b;
        QVERIFY(b.edits.setGain(2, 70));
        b.link.unitNumber = 0; // gone off line: the history is kept
        b.link.clear();
        QVERIFY(b.recorder.Undo());
        QVERIFY(b.link.sends().empty());
        QCOMPARE(b.step("Out1.gain_db"), fill::gains[2]);
        QVERIFY(b.recorder.Redo());
        QCOMPARE(b.step("Out1.gain_db"), 70);
    }
};

QTEST_GUILESS_MAIN(TestEditRecorder)
#include "test_editrecorder.moc"
