// The undo history: every parameter family's change, undo and redo as frames on a recording
// link, the Edit menu's words, drags folded into one step, the redo tail dropped by a new
// change and kept by a record of no change, and a cleared history.
#include "ChangeSender.h"
#include "EditHistory.h"
#include "EditLabels.h"
#include "ModelFill.h"

#include <QtTest>

namespace {

using Frames = QList<QByteArray>;

// Makes one change as the editor would: recorded under its words, then sent.
void edit(LXover& model, EditHistory& history, RecordingLink& link, int place, int step,
          int mergeId = 0) {
    // The change starts from the value the model holds now, so each edit in a sequence chains on
    // from the last.
    const UnitSettings::Change c{place, UnitSettings::Value(model, place), SettingValue{step, {}}};
    // Recorded before it is sent, under the label the Edit menu would show; mergeId 0 means a
    // plain, unmerged change.
    history.Record(EditLabels::Change(place, c.to), {c}, mergeId);
    sendChanges(model, {c}, link);
}

} // namespace

class TestEditHistory : public QObject {
    Q_OBJECT
  private slots:
    // The model starts as ModelFill sets it; the frames are the catalogue's payloads for the
    // new value and for the value ModelFill gave.
    void familyUndoRedo_data() {
        // Each row sets one path to a step, with the expected Edit menu words and the frames for
        // the change and for its undo.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Frames>("changed");
        QTest::addColumn<Frames>("undone");

        // Gain moves half a decibel per step with step 80 at 0 dB: 60 gives -10.0 dB, and the undo
        // restores gains[4], which is 54.
        QTest::newRow("gain") << "Out3.gain_db" << 60 << QString::fromUtf8("Output 3 gain −10.0 dB")
                              << Frames{frame({0x0B, 4, 60})} << Frames{frame({0x0B, 4, 54})};
        // Mute and polarity switched on go out as 255, so the undo of a filled value of 1 sends
        // 255.
        QTest::newRow("mute") << "Out3.mute" << 0 << "Output 3 mute off"
                              << Frames{frame({0x0F, 2, 0})} << Frames{frame({0x0F, 2, 255})};
        QTest::newRow("polarity") << "Out2.polarity_inverted" << 0 << "Output 2 polarity normal"
                                  << Frames{frame({0x10, 1, 0})} << Frames{frame({0x10, 1, 255})};
        QTest::newRow("source") << "Out1.source" << 1 << "Output 1 source Input B"
                                << Frames{frame({0x14, 0, 1})} << Frames{frame({0x14, 0, 3})};
        // Delay steps go out as high and low byte: 480 is 1 and 224 and reads 10.0 ms, while the
        // filled 65280 comes back as 255 and 0.
        QTest::newRow("input delay")
            << "InB.delay_ms" << 480 << "Input B delay 10.0 ms" << Frames{frame({0x0C, 1, 1, 224})}
            << Frames{frame({0x0C, 1, 255, 0})};
        QTest::newRow("output delay")
            << "Out4.delay_ms" << 0 << "Output 4 delay 0.0 ms" << Frames{frame({0x0C, 5, 0, 0})}
            << Frames{frame({0x0C, 5, 8, 7})};
        // Band frames carry gain, frequency high byte, frequency low byte, Q, type and bypass;
        // Input A band 2 was filled with frequency 22.
        QTest::newRow("band frequency")
            << "InA.eq.2.freq_hz" << 170 << "Input A band 2 frequency 1000 Hz"
            << Frames{frame({0x08, 0, 1, 5, 0, 170, 47, 1, 1})}
            << Frames{frame({0x08, 0, 1, 5, 0, 22, 47, 1, 1})};
        QTest::newRow("band gain") << "Out1.eq.3.gain_db" << 24 << "Output 1 band 3 gain 0.0 dB"
                                   << Frames{frame({0x08, 2, 2, 24, 0, 130, 40, 2, 0})}
                                   << Frames{frame({0x08, 2, 2, 33, 0, 130, 40, 2, 0})};
        // Input B band 8 has frequency 264, so its frames carry 1 and 8 for it.
        QTest::newRow("band q") << "InB.eq.8.q" << 35 << "Input B band 8 Q 3.0"
                                << Frames{frame({0x08, 1, 7, 24, 1, 8, 35, 2, 0})}
                                << Frames{frame({0x08, 1, 7, 24, 1, 8, 90, 2, 0})};
        QTest::newRow("band type") << "Out6.eq.5.type" << 2 << "Output 6 band 5 type high shelf"
                                   << Frames{frame({0x08, 7, 4, 46, 0, 245, 75, 2, 0})}
                                   << Frames{frame({0x08, 7, 4, 46, 0, 245, 75, 0, 0})};
        QTest::newRow("band bypass") << "Out2.eq.1.bypass" << 1 << "Output 2 band 1 bypass on"
                                     << Frames{frame({0x08, 3, 0, 26, 0, 33, 11, 1, 1})}
                                     << Frames{frame({0x08, 3, 0, 26, 0, 33, 11, 1, 0})};
        // The crossover frequency rows carry no label, so the test skips the menu-word checks for
        // them.
        QTest::newRow("high-pass frequency")
            << "Out1.highpass.freq_hz" << 100 << QString() << Frames{frame({0x0D, 0, 0, 100, 1})}
            << Frames{frame({0x0D, 0, 0, 19, 1})};
        QTest::newRow("high-pass slope")
            << "Out2.highpass.slope" << 10 << "Output 2 high-pass slope Link/Riley -24dB/oct"
            << Frames{frame({0x0D, 1, 0, 28, 10})} << Frames{frame({0x0D, 1, 0, 28, 2})};
        // Low-pass step 300 goes out as 1 and 44; the filled 235 fits in the low byte.
        QTest::newRow("low-pass frequency")
            << "Out6.lowpass.freq_hz" << 300 << QString() << Frames{frame({0x11, 5, 1, 44, 15})}
            << Frames{frame({0x11, 5, 0, 235, 15})};
        QTest::newRow("low-pass slope")
            << "Out3.lowpass.slope" << 0 << "Output 3 low-pass slope BYPASS"
            << Frames{frame({0x11, 2, 1, 12, 0})} << Frames{frame({0x11, 2, 1, 12, 18})};
        // The limiter frame holds ratio, attack, release in two bytes, then threshold; threshold
        // 180 reads 0.0 dB.
        QTest::newRow("limiter threshold")
            << "Out1.limiter.threshold_db" << 180 << "Output 1 limiter threshold 0.0 dB"
            << Frames{frame({0x09, 0, 20, 150, 1, 44, 180})}
            << Frames{frame({0x09, 0, 20, 150, 1, 44, 100})};
        QTest::newRow("limiter ratio")
            << "Out4.limiter.ratio" << 99 << "Output 4 limiter ratio Limit"
            << Frames{frame({0x09, 3, 99, 171, 2, 121, 145})}
            << Frames{frame({0x09, 3, 59, 171, 2, 121, 145})};
        QTest::newRow("limiter attack")
            << "Out5.limiter.attack_ms" << 0 << "Output 5 limiter attack time 0 ms"
            << Frames{frame({0x09, 4, 72, 0, 2, 232, 160})}
            << Frames{frame({0x09, 4, 72, 178, 2, 232, 160})};
        // Release 999 goes out as 3 and 231; the filled 855 as 3 and 87.
        QTest::newRow("limiter release")
            << "Out6.limiter.release_ms" << 999 << "Output 6 limiter release time 999 ms"
            << Frames{frame({0x09, 5, 85, 185, 3, 231, 175})}
            << Frames{frame({0x09, 5, 85, 185, 3, 87, 175})};
        QTest::newRow("unit bypass") << "bypass" << 0 << "Bypass off" << Frames{frame({0x0A, 0})}
                                     << Frames{frame({0x0A, 255})};
        // ModelFill keeps the inputs in ft and the outputs in m: both sides change.
        QTest::newRow("delay units") << "delay_unit" << 0 << "Delay unit ms"
                                     << Frames{frame({0x15, 0, 0}), frame({0x15, 1, 0})}
                                     << Frames{frame({0x15, 0, 2}), frame({0x15, 1, 1})};
    }
    void familyUndoRedo() {
        QFETCH(QString, path);
        QFETCH(int, step);
        QFETCH(QString, label);
        QFETCH(Frames, changed);
        QFETCH(Frames, undone);
        // A path not in the catalogue gives a negative place, which would make the rest of the row
        // meaningless.
        const int place = UnitSettings::FindPath(path);
        QVERIFY(place >= 0);
        LXover model = fill::model();
        const SettingValue original = UnitSettings::Value(model, place);
        EditHistory history;
        RecordingLink link;

        edit(model, history, link, place, step);
        QCOMPARE(sentFrames(link), changed);
        // The words are checked only when the row gives a label.
        if (!label.isEmpty()) QCOMPARE(history.UndoText(), QStringLiteral("Undo ") + label);

        link.clear();
        sendChanges(model, history.Undo(), link);
        QCOMPARE(sentFrames(link), undone);
        // The undo must bring back the exact original value, not just the step sent.
        QCOMPARE(UnitSettings::Value(model, place), original);
        // One edit makes one step, so after its undo nothing is left to undo and after its redo
        // nothing to redo.
        QVERIFY(!history.CanUndo());
        if (!label.isEmpty()) QCOMPARE(history.RedoText(), QStringLiteral("Redo ") + label);

        link.clear();
        // Redo sends the same frames as the change itself.
        sendChanges(model, history.Redo(), link);
        QCOMPARE(sentFrames(link), changed);
        QCOMPARE(UnitSettings::Value(model, place).step, step);
        QVERIFY(!history.CanRedo());
    }

    void undoGoesBackThroughSteps() {
        LXover model = fill::model();
        EditHistory history;
        RecordingLink link;
        edit(model, history, link, placeOf("Out1.gain_db"), 70);
        edit(model, history, link, placeOf("InA.eq.1.gain_db"), 30);
        link.clear();
        sendChanges(model, history.Undo(), link);
        sendChanges(model, history.Undo(), link);
        const auto sends = link.sends();
        QCOMPARE(int(sends.size()), 2);
        // Undo runs newest first; each send keeps the pause its kind needs, 50 ms after the band
        // and 100 ms after the gain.
        QCOMPARE(sends[0].pauseMs, 50);  // the band first, as it was the last change
        QCOMPARE(sends[1].pauseMs, 100); // then the gain
    }

    void dragIsOneStep() {
        LXover model = fill::model();
        EditHistory history;
        RecordingLink link;
        const int gain = placeOf("Out1.gain_db");
        // Every move of the drag shares one merge id until EndMerge closes it.
        const int id = history.NewMergeId();
        for (int move = 1; move <= 30; ++move)
            edit(model, history, link, gain, fill::gains[2] + move, id);
        history.EndMerge();
        // Thirty moves from gains[2], 32, end at 62, which reads -9.0 dB.
        QCOMPARE(history.UndoText(), QString::fromUtf8("Undo Output 1 gain −9.0 dB"));

        link.clear();
        sendChanges(model, history.Undo(), link);
        // One undo sends a single frame straight back to the start value, not thirty.
        QCOMPARE(sentFrames(link), Frames{frame({0x0B, 2, fill::gains[2]})});
        QVERIFY(!history.CanUndo());
        sendChanges(model, history.Redo(), link);
        QCOMPARE(UnitSettings::Value(model, gain).step, fill::gains[2] + 30);
    }

    void dragsAndMovesStayApart() {
        LXover model = fill::model();
        EditHistory history;
        RecordingLink link;
        const int gain = placeOf("Out1.gain_db");
        const int band = placeOf("Out1.eq.1.freq_hz");
        // A drag of two values (a marker moves frequency and gain) keeps both in one step.
        const int first = history.NewMergeId();
        // Moves of two different settings under one id still fold into one step.
        edit(model, history, link, band, 100, first);
        edit(model, history, link, placeOf("Out1.eq.1.gain_db"), 30, first);
        edit(model, history, link, band, 120, first);
        history.EndMerge();
        // The same drag id after the release starts a step of its own.
        edit(model, history, link, gain, 40, first);
        // Another drag, then a plain change, each on its own.
        const int second = history.NewMergeId();
        edit(model, history, link, gain, 41, second);
        edit(model, history, link, gain, 42);

        // Undone newest first: each pair is the step's before and after value.
        const std::vector<std::pair<int, int>> gainSteps = {
            {42, 41}, {41, 40}, {40, fill::gains[2]}};
        for (const auto& [from, to] : gainSteps) {
            const auto back = history.Undo();
            QCOMPARE(int(back.size()), 1);
            QCOMPARE(back[0].place, gain);
            QCOMPARE(back[0].from.step, from);
            QCOMPARE(back[0].to.step, to);
        }
        // The marker drag's step holds one change per setting, not per move: the band gain and the
        // last frequency, 120, each leading back to the filled values.
        const auto marker = history.Undo();
        QCOMPARE(int(marker.size()), 2);
        QCOMPARE(marker[0].place, placeOf("Out1.eq.1.gain_db"));
        QCOMPARE(marker[0].from.step, 30);
        QCOMPARE(marker[0].to.step, fill::outBand(0, 0).gainIndex);
        QCOMPARE(marker[1].place, band);
        QCOMPARE(marker[1].from.step, 120);
        QCOMPARE(marker[1].to.step, fill::outBand(0, 0).freqIndex);
        QVERIFY(!history.CanUndo());
    }

    void dragBackToStartLeavesNoStep() {
        LXover model = fill::model();
        EditHistory history;
        RecordingLink link;
        const int gain = placeOf("Out2.gain_db");
        edit(model, history, link, placeOf("Out1.gain_db"), 70);
        const int id = history.NewMergeId();
        // Out2's gain goes up by 5 and back to gains[3], so the merged step changes nothing and is
        // dropped.
        edit(model, history, link, gain, fill::gains[3] + 5, id);
        edit(model, history, link, gain, fill::gains[3], id);
        history.EndMerge();
        // The newest undo step is still Output 1's, as step 70 reads -5.0 dB.
        QCOMPARE(history.UndoText(), QString::fromUtf8("Undo Output 1 gain −5.0 dB"));
    }

    // After an undo, a new change drops the step that could be redone; a record of no change
    // (an action the edit path refused whole, a value set to what it was) keeps it.
    void recordAfterUndo_data() {
        QTest::addColumn<bool>("changes"); // Output 3's gain from its fill value to 72
        QTest::addColumn<QString>("undo"); // the Edit menu's words afterwards
        QTest::addColumn<QString>("redo");
        // A real change drops the redo tail, so the redo words carry no label.
        QTest::newRow("a new change")
            << true << QString::fromUtf8("Undo Output 3 gain −4.0 dB") << QStringLiteral("Redo");
        // A record of no change leaves the undo and redo words as they were after the undo.
        QTest::newRow("a refused action, a value set to what it was")
            << false << QString::fromUtf8("Undo Output 1 gain −5.0 dB")
            << QString::fromUtf8("Redo Output 2 gain −4.5 dB");
    }

    void recordAfterUndo() {
        QFETCH(bool, changes);
        QFETCH(QString, undo);
        QFETCH(QString, redo);
        LXover model = fill::model();
        EditHistory history;
        RecordingLink link;
        edit(model, history, link, placeOf("Out1.gain_db"), 70);
        edit(model, history, link, placeOf("Out2.gain_db"), 71);
        // Undoes Output 2's step, leaving it to be redone.
        sendChanges(model, history.Undo(), link);
        QVERIFY(history.CanRedo());
        const int gain = placeOf("Out3.gain_db");
        if (changes) {
            edit(model, history, link, gain, 72);
        } else {
            // One record with no changes at all and one whose value is unchanged at 72 to 72;
            // neither counts as a change.
            history.Record(QStringLiteral("Fit Output 3 to target"), {});
            history.Record(QStringLiteral("Output 3 gain"), {{gain, {72, {}}, {72, {}}}});
        }
        QCOMPARE(history.CanRedo(), !changes);
        QCOMPARE(history.UndoText(), undo);
        QCOMPARE(history.RedoText(), redo);
        if (!changes) { // the step redone is Output 2's
            // The redo tail survived, and it is Output 2's step to 71.
            const auto again = history.Redo();
            QCOMPARE(int(again.size()), 1);
            QCOMPARE(again[0].place, placeOf("Out2.gain_db"));
            QCOMPARE(again[0].to.step, 71);
        }
        // Output 3's step, or Output 2's redone, is undone: Output 1's is next.
        sendChanges(model, history.Undo(), link);
        QCOMPARE(history.UndoText(), QString::fromUtf8("Undo Output 1 gain −5.0 dB"));
    }

    void mergeStopsAtUndo() {
        LXover model = fill::model();
        EditHistory history;
        RecordingLink link;
        const int gain = placeOf("Out1.gain_db");
        const int id = history.NewMergeId();
        edit(model, history, link, gain, 70, id);
        // The undo ends the open merge, even though EndMerge was never called.
        sendChanges(model, history.Undo(), link);
        // A move recorded after the undo (the button still held) is a step of its own, and
        // it starts from the value the undo brought back.
        edit(model, history, link, gain, 71, id);
        const auto back = history.Undo();
        QCOMPARE(int(back.size()), 1);
        QCOMPARE(back[0].to.step, fill::gains[2]);
        QVERIFY(!history.CanUndo());
    }

    void noChangeRecordsNothing() {
        EditHistory history;
        const int gain = placeOf("Out1.gain_db");
        // A change from 70 to 70 and an empty list both record nothing.
        history.Record(QStringLiteral("Output 1 gain"), {{gain, {70, {}}, {70, {}}}});
        history.Record(QStringLiteral("nothing"), {});
        QVERIFY(!history.CanUndo());
        QVERIFY(history.Undo().empty());
        QVERIFY(history.Redo().empty());
        // With no step, the Edit menu shows the bare word.
        QCOMPARE(history.UndoText(), QStringLiteral("Undo"));
    }

    void clear_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("recall") << int(EditHistory::ClearReason::Recall)
                                << "Undo history cleared: a preset was recalled";
        QTest::newRow("store") << int(EditHistory::ClearReason::Store)
                               << "Undo history cleared: the preset was stored";
        QTest::newRow("file") << int(EditHistory::ClearReason::FileLoad)
                              << "Undo history cleared: a preset file was loaded";
        QTest::newRow("download") << int(EditHistory::ClearReason::Download)
                                  << "Undo history cleared: presets were downloaded to the unit";
    }
    void clear() {
        QFETCH(int, reason);
        QFETCH(QString, message);
        LXover model = fill::model();
        EditHistory history;
        RecordingLink link;
        edit(model, history, link, placeOf("Out1.gain_db"), 70);
        edit(model, history, link, placeOf("Out2.gain_db"), 71);
        // Leaves one step to undo and one to redo, so the clear must drop both.
        sendChanges(model, history.Undo(), link);
        const auto why = EditHistory::ClearReason(reason);
        history.Clear(why);
        QVERIFY(!history.CanUndo());
        QVERIFY(!history.CanRedo());
        // Each reason has its own message for the user.
        QCOMPARE(EditHistory::ClearedMessage(why), message);
    }

    void stepLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // Copy and import labels take channel indices: 2 is Output 1 and 1 is Input B.
        QTest::newRow("import") << EditLabels::Import(2) << "Import EQ into Output 1";
        QTest::newRow("copy") << EditLabels::Copy(2, {3, 4})
                              << "Copy Output 1 to Output 2, Output 3";
        QTest::newRow("input copy") << EditLabels::Copy(1, {0}) << "Copy Input B to Input A";
        QTest::newRow("band frequency below 1 kHz")
            << EditLabels::Change(placeOf("InA.eq.1.freq_hz"), {0, {}})
            << "Input A band 1 frequency 19.7 Hz";
        // Source step 3 reads Sum2.
        QTest::newRow("sum source")
            << EditLabels::Change(placeOf("Out5.source"), {3, {}}) << "Output 5 source Sum2";
        // The unit-wide delay unit step packs the output unit times 3 plus the input unit, so 0 *
        // 3 + 2 gives mixed units.
        QTest::newRow("mixed delay units")
            << EditLabels::Change(placeOf("delay_unit"), {0 * 3 + 2, {}}) << "Delay unit ms/ft";
        // Step 104 lies 24 steps above 80, which is 12.0 dB.
        QTest::newRow("positive gain")
            << EditLabels::Change(placeOf("InA.gain_db"), {104, {}}) << "Input A gain 12.0 dB";
    }
    void stepLabels() {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(label, expected);
    }
};

// Runs without a GUI, since only the model and history are tested here.
QTEST_GUILESS_MAIN(TestEditHistory)
#include "test_edithistory.moc"
