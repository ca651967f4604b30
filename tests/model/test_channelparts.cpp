// A/B compare, copying a channel and linked channels: the changes each gives, the frames they
// put on a recording link, one undo step for a copy or a linked change, and the links kept per
// unit address.
#include "ABCompare.h"
#include "ChangeSender.h"
#include "ChannelParts.h"
#include "EditLabels.h"
#include "LinkStore.h"
#include "ModelFill.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Frames = QList<QByteArray>;

// A setting value from a step alone, with its second part left empty.
SettingValue step(int s) {
    return SettingValue{s, {}};
}

// Stores one step under a path name, bypassing any history or link, to shape a model before a
// test.
void set(LXover& model, const char* path, int s) {
    UnitSettings::Store(model, placeOf(path), step(s));
}

// Only the live scope, which the compare and copy tests judge by.
Settings live(const LXover& m) {
    return UnitSettings::FromModel(m, UnitSettings::Scope::Live);
}

// Only the values a command sets.
Settings settable(Settings s) {
    // Erasing inside the loop: erase returns the next iterator, so the loop only steps forward
    // itself for an entry it keeps.
    for (auto it = s.begin(); it != s.end();)
        it = UnitSettings::Settable(UnitSettings::Paths()[std::size_t(it->first)].kind)
                 ? std::next(it)
                 : s.erase(it);
    return s;
}

// Applies changes one by one and checks that no output ever holds its high-pass above its
// low-pass on the way.
bool crossoversStayInOrder(LXover model, const std::vector<SettingChange>& changes) {
    // The model is taken by value, so stepping through the changes leaves the caller's model
    // untouched.
    for (const SettingChange& c : changes) {
        UnitSettings::Store(model, c.place, c.to);
        // Checked after every single store, since a crossing in the middle of the list matters to
        // the unit even when the end state is in order.
        for (int o = 0; o < LXover::kOutputs; ++o)
            if (model.GetXover(o).hpFreqIndex > model.GetXover(o).lpFreqIndex) return false;
    }
    return true;
}

} // namespace

class TestChannelParts : public QObject {
    Q_OBJECT
  private slots:
    // Start takes the model as A and makes B a copy of it, so the first switch has nothing to
    // send.
    void abSwitchSendsDifferences() {
        LXover model = fill::model();
        ABCompare ab;
        ab.Start(model);
        QCOMPARE(ab.ActiveName(), QStringLiteral("A"));
        RecordingLink link;
        // B starts as A: switching sends nothing.
        sendChanges(model, ab.Switch(model), link);
        QVERIFY(link.sends().empty());
        QCOMPARE(ab.ActiveName(), QStringLiteral("B"));

        // Three edits on B.
        const Settings a = live(model);
        set(model, "Out2.gain_db", 70);
        set(model, "InA.eq.4.q", 12);
        set(model, "Out5.limiter.release_ms", 20);
        // Three settings now differ between the two slots: an input band, one output gain and one
        // output limiter.
        const Settings b = live(model);

        // Switching back to A sends only what differs and leaves A's values in the model.
        sendChanges(model, ab.Switch(model), link);
        QCOMPARE(ab.ActiveName(), QStringLiteral("A"));
        // Document order: input band, then Output 2, then Output 5.
        const PeqBand band = fill::inBand(0, 3);
        const LimiterParams lim = fill::limiter(4);
        // Band frames carry gain, the frequency as high and low byte (0 here, as the step is below
        // 256), then Q, type and bypass; the gain frame restores gains[3] on channel 3, Output 2;
        // the limiter frame splits the release into two bytes.
        QCOMPARE(sentFrames(link), (Frames{frame({0x08, 0, 3, band.gainIndex, 0, band.freqIndex,
                                                  band.qIndex, band.type, band.bypass}),
                                           frame({0x0B, 3, fill::gains[3]}),
                                           frame({0x09, 4, lim.ratio, lim.attack, lim.release >> 8,
                                                  lim.release & 0xFF, lim.threshold})}));
        QVERIFY(live(model) == a);

        // A second switch must send the same three settings the other way and bring B's values
        // back.
        link.clear();
        sendChanges(model, ab.Switch(model), link);
        QCOMPARE(int(link.sends().size()), 3);
        QVERIFY(live(model) == b);
    }

    void abRecallReplacesActiveOnly() {
        LXover model = fill::model();
        // Compared on settable values only, as the preset's name and number stay with the recall.
        const Settings original = settable(live(model));
        ABCompare ab;
        ab.Start(model);
        // A recall on A puts another preset into the model.
        model.LoadFactoryPreset(3);
        const Settings recalled = settable(live(model));
        RecordingLink link;
        sendChanges(model, ab.Switch(model), link);
        QCOMPARE(ab.Active(), ABCompare::Slot::B);
        // Everything the unit takes by command is A's again; the preset's name and number stay
        // those of the recall, as the unit keeps them.
        QCOMPARE(UnitSettings::Differences(settable(live(model)), original), QStringList());
        // Back on A, the recalled preset is what A holds.
        sendChanges(model, ab.Switch(model), link);
        QCOMPARE(UnitSettings::Differences(settable(live(model)), recalled), QStringList());
    }

    // Each slot keeps its own history: the record made on A is gone while B is active and returns
    // with A.
    void abHistoriesApart() {
        LXover model = fill::model();
        ABCompare ab;
        ab.Start(model);
        const int gain = placeOf("Out1.gain_db");
        ab.History().Record(QStringLiteral("on A"), {{gain, step(fill::gains[2]), step(70)}});
        set(model, "Out1.gain_db", 70);
        RecordingLink link;
        sendChanges(model, ab.Switch(model), link);
        QVERIFY(!ab.History().CanUndo());
        sendChanges(model, ab.Switch(model), link);
        QCOMPARE(ab.History().UndoLabel(), QStringLiteral("on A"));
    }

    // Without Start, a switch gives no changes and just turns B active.
    void abBeforeStartTakesBAsA() {
        LXover model = fill::model();
        ABCompare ab;
        QVERIFY(ab.Switch(model).empty());
        QCOMPARE(ab.ActiveName(), QStringLiteral("B"));
    }

    // A holds a low crossover band, B a high one: the high-pass of B lies above the low-pass
    // of A, so the low-pass must move first, and on the way back the high-pass first.
    void abCrossoverOrder() {
        // A holds high-pass 10 and low-pass 100.
        LXover model = fill::model();
        set(model, "Out1.highpass.freq_hz", 10);
        set(model, "Out1.lowpass.freq_hz", 100);
        ABCompare ab;
        ab.Start(model);
        RecordingLink link;
        // Goes to B with nothing sent, so B's crossover can be widened to 150 and 290.
        sendChanges(model, ab.Switch(model), link);
        set(model, "Out1.highpass.freq_hz", 150);
        set(model, "Out1.lowpass.freq_hz", 290);
        QVERIFY(model.GetXover(0).hpFreqIndex <= model.GetXover(0).lpFreqIndex);
        // Going to A, setting the low-pass to 100 first would leave the high-pass at 150 above it,
        // so the helper checks the plan never holds such a step.
        const auto toA = ab.Switch(model);
        QVERIFY(crossoversStayInOrder(model, toA));
        sendChanges(model, toA, link);
        QCOMPARE(model.GetXover(0).hpFreqIndex, 10);
        const auto toB = ab.Switch(model);
        // Only the two frequencies differ; going to B, the low-pass must reach 290 before the
        // high-pass reaches 150, or 150 would lie above 100.
        QCOMPARE(int(toB.size()), 2);
        QCOMPARE(toB[0].place, placeOf("Out1.lowpass.freq_hz"));
        QVERIFY(crossoversStayInOrder(model, toB));
    }

    void copySendsOnlyDifferences() {
        LXover model = fill::model();
        // Output 3 already has Output 1's first band and crossover.
        model.SetPeq(1, 2, 0, fill::outBand(0, 0));
        model.SetXover(2, fill::xover(0));
        // Source index 2 is Output 1; targets 3 and 4 are Outputs 2 and 3; only the equaliser and
        // crossover parts are ticked.
        const ChannelCopyPlan plan =
            PlanChannelCopy(model, 2, {3, 4}, ChannelPart::Equaliser | ChannelPart::Crossovers);
        QVERIFY2(plan.ok, qPrintable(plan.error));
        QCOMPARE(plan.label, QStringLiteral("Copy Output 1 to Output 2, Output 3"));
        // Every planned change lands on a target, changes a value, belongs to a ticked part and
        // skips what Output 3 already holds.
        for (const SettingChange& c : plan.changes) {
            const SettingPath& p = UnitSettings::Paths()[std::size_t(c.place)];
            QVERIFY(p.channel == 3 || p.channel == 4);
            QVERIFY(c.from != c.to);
            QVERIFY2(!(p.channel == 4 && p.band == 0), "Output 3 band 1 is equal already");
            QVERIFY(ChannelPartWords::PartOf(p.kind) &
                    (ChannelPart::Equaliser | ChannelPart::Crossovers));
            QVERIFY(!(p.channel == 4 &&
                      ChannelPartWords::PartOf(p.kind) == ChannelParts(ChannelPart::Crossovers)));
        }
        RecordingLink link;
        LXover after = model;
        EditHistory history;
        // The whole plan recorded as one history step, as the editor does for a copy.
        history.Record(plan.label, plan.changes);
        sendChanges(after, plan.changes, link);
        // Outputs are indexed from 0 here, so 1 and 2 are Outputs 2 and 3; gain uses channel
        // indices, hence o + 2.
        for (int o : {1, 2}) {
            for (int b = 0; b < LXover::kOutBands; ++b)
                QCOMPARE(after.GetPeq(1, o, b), fill::outBand(0, b));
            QCOMPARE(after.GetXover(o), fill::xover(0));
            QCOMPARE(after.GetGain(o + 2), fill::gains[o + 2]); // not ticked
            QCOMPARE(after.GetLimiter(o), fill::limiter(o));    // not ticked
        }
        // Output 3 gets band frames for bands 2 to 5 only, and no crossover frame.
        for (const RecordingLink::Event& e : link.sends()) {
            // Only band, high-pass and low-pass frames go out; band frames carry the channel
            // index, crossover frames the output index, so a first byte of 4 can only come from a
            // band frame for Output 3, whose second byte, the band index, must skip band 0.
            QVERIFY(e.code == 0x08 || e.code == 0x0D || e.code == 0x11);
            if (e.payload[0] == 4) QVERIFY(e.code == 0x08 && e.payload[1] >= 1);
        }
        // The whole copy is one step.
        link.clear();
        // One undo reverses the whole copy and leaves nothing else to undo.
        sendChanges(after, history.Undo(), link);
        QVERIFY(!history.CanUndo());
        QCOMPARE(UnitSettings::Differences(live(after), live(model)), QStringList());
    }

    void copyRefusals_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("targets");
        QTest::addColumn<QString>("error");
        // Channel 0 is an input, so the copy from an output is refused whole, even with another
        // output in the list.
        QTest::newRow("output to input")
            << 2 << QList<int>{3, 0} << "Output 1 can be copied only to another output.";
        QTest::newRow("to itself")
            << 0 << QList<int>{0} << "Input A can be copied only to another input.";
        QTest::newRow("no target")
            << 5 << QList<int>{} << "Tick at least one channel to copy Output 4 to.";
        // Channel indices run 0 to 7, so 8 is refused.
        QTest::newRow("no such channel") << 8 << QList<int>{2} << "There is no channel 8 to copy.";
    }
    void copyRefusals() {
        QFETCH(int, source);
        QFETCH(QList<int>, targets);
        QFETCH(QString, error);
        const ChannelCopyPlan plan =
            PlanChannelCopy(fill::model(), source, std::vector<int>(targets.begin(), targets.end()),
                            ChannelPartWords::CopyParts());
        // A refused plan carries no changes at all, not a partial list.
        QVERIFY(!plan.ok);
        QVERIFY(plan.changes.empty());
        QCOMPARE(plan.error, error);
    }

    void copyInputsAllParts() {
        LXover model = fill::model();
        // Input B to Input A with every copyable part, including gain and delay.
        const ChannelCopyPlan plan = PlanChannelCopy(model, 1, {0}, ChannelPartWords::CopyParts());
        QVERIFY(plan.ok);
        RecordingLink link;
        sendChanges(model, plan.changes, link);
        for (int b = 0; b < LXover::kInBands; ++b)
            QCOMPARE(model.GetPeq(0, 0, b), fill::inBand(1, b));
        QCOMPARE(model.GetGain(0), fill::gains[1]);
        QCOMPARE(model.GetDelay(0, 0), fill::inDelay[1]);
    }

    void linkedGainReachesBoth() {
        LXover model = fill::model();
        ChannelLinks links;
        // Channels 2 and 3 are Outputs 1 and 2; each caption names the other members, and an
        // unlinked channel gets an empty caption.
        QVERIFY(links.Link({2, 3}, ChannelPartWords::DefaultLinkParts()));
        QCOMPARE(links.Caption(2), QStringLiteral("Linked with Out 2"));
        QCOMPARE(links.Caption(3), QStringLiteral("Linked with Out 1"));
        QCOMPARE(links.Caption(4), QString());

        const int gain = placeOf("Out1.gain_db");
        // The single change on Output 1 is spread to Output 2 with the same step.
        const auto spread = links.SpreadChanges(model, {{gain, step(fill::gains[2]), step(70)}});
        EditHistory history;
        history.Record(EditLabels::Change(gain, step(70)), spread.changes);
        RecordingLink link;
        sendChanges(model, spread.changes, link);
        // The original change goes first, then the linked copy.
        QCOMPARE(sentFrames(link), (Frames{frame({0x0B, 2, 70}), frame({0x0B, 3, 70})}));

        link.clear();
        // One undo step takes back both, in reverse order: Output 2 first, then Output 1.
        sendChanges(model, history.Undo(), link);
        QCOMPARE(sentFrames(link),
                 (Frames{frame({0x0B, 3, fill::gains[3]}), frame({0x0B, 2, fill::gains[2]})}));
        QVERIFY(!history.CanUndo());
    }

    void linkedParts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("linkedPath"); // empty when the change stays on Output 1
        // With the default link parts, band, crossover slope and limiter settings follow the link,
        // while delay, polarity and source stay on the channel changed.
        QTest::newRow("band") << "Out1.eq.2.gain_db" << 40 << "Out2.eq.2.gain_db";
        QTest::newRow("crossover slope") << "Out1.lowpass.slope" << 3 << "Out2.lowpass.slope";
        QTest::newRow("limiter") << "Out1.limiter.attack_ms" << 5 << "Out2.limiter.attack_ms";
        QTest::newRow("delay") << "Out1.delay_ms" << 96 << "";
        QTest::newRow("polarity") << "Out1.polarity_inverted" << 1 << "";
        QTest::newRow("source") << "Out1.source" << 0 << "";
    }
    void linkedParts() {
        QFETCH(QString, path);
        QFETCH(int, value);
        QFETCH(QString, linkedPath);
        LXover model = fill::model();
        ChannelLinks links;
        // Linked in the order 3, 2, so the spread must not depend on which channel is named first.
        QVERIFY(links.Link({3, 2}, ChannelPartWords::DefaultLinkParts()));
        const int place = UnitSettings::FindPath(path);
        const auto spread =
            links.SpreadChanges(model, {{place, UnitSettings::Value(model, place), step(value)}});
        // The original change always comes first in the spread list.
        QCOMPARE(spread.changes.front().place, place);
        if (linkedPath.isEmpty()) {
            QCOMPARE(int(spread.changes.size()), 1);
            return;
        }
        QCOMPARE(int(spread.changes.size()), 2);
        const SettingChange& copy = spread.changes[1];
        QCOMPARE(copy.place, UnitSettings::FindPath(linkedPath));
        // The copy starts from the linked channel's own current value, not from Output 1's.
        QCOMPARE(copy.from, UnitSettings::Value(model, copy.place));
        QCOMPARE(copy.to.step, value);
    }

    void linkedCrossoverThatWouldCrossIsLeftOut() {
        LXover model = fill::model();
        set(model, "Out2.lowpass.freq_hz", 120);
        ChannelLinks links;
        QVERIFY(links.Link({2, 3}, ChannelPartWords::DefaultLinkParts()));
        const int hp = placeOf("Out1.highpass.freq_hz");
        const auto spread =
            links.SpreadChanges(model, {{hp, UnitSettings::Value(model, hp), step(150)}});
        // Output 1's own change stays; the linked copy is dropped, and the reason is reported
        // rather than failing the spread.
        QCOMPARE(int(spread.changes.size()), 1);
        QCOMPARE(spread.skipped,
                 QStringList{"Out2.highpass.freq_hz not changed: its high-pass would lie above its "
                             "low-pass"});
    }

    void linkGroups() {
        ChannelLinks links;
        QString error;
        // Fewer than two channels is refused, with the reason written to the error.
        QVERIFY(!links.Link({2}, ChannelPartWords::DefaultLinkParts(), &error));
        QCOMPARE(error, QStringLiteral("Tick at least two channels to link."));
        // Channel 1 is Input B and channel 2 is Output 1, a mixed pair, so it is refused.
        QVERIFY(!links.Link({1, 2}, ChannelPartWords::DefaultLinkParts(), &error));
        QCOMPARE(error, QStringLiteral(
                            "Inputs can be linked only with inputs, outputs only with outputs."));
        // A refused link leaves no group behind.
        QVERIFY(links.Groups().empty());

        QVERIFY(links.Link({2, 3}, ChannelPartWords::DefaultLinkParts()));
        QVERIFY(links.Link({0, 1}, ChannelPart::Gain));
        // Output 2 moves into a new group; Output 1 is left alone and unlinked.
        QVERIFY(links.Link({3, 4, 5}, ChannelPart::Gain));
        // Output 2 left the group with Output 1; a group of one is not kept, so Output 1 is
        // unlinked.
        QVERIFY(links.GroupOf(2) == nullptr);
        // Channel 4 is Output 3; its caption names the other two members of its group.
        QCOMPARE(links.Caption(4), QStringLiteral("Linked with Out 2, Out 4"));
        links.Unlink(4);
        // Unlinking Output 3 leaves Outputs 2 and 4 linked.
        QCOMPARE(links.Caption(3), QStringLiteral("Linked with Out 4"));
        links.Unlink(5);
        // Unlinking Output 4 leaves Output 2 alone, so that group goes too, while the input pair
        // is untouched throughout.
        QVERIFY(links.GroupOf(3) == nullptr);
        QCOMPARE(links.Caption(0), QStringLiteral("Linked with In B"));
    }

    void linksKeptPerAddress() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("links.ini"));
        ChannelLinks links;
        QVERIFY(links.Link({2, 3}, ChannelPartWords::DefaultLinkParts()));
        QVERIFY(links.Link({0, 1}, ChannelPart::Gain | ChannelPart::Delay));
        QString error;
        QVERIFY2(LinkStore(path).Save(QStringLiteral("10.0.0.5:5000"), links, &error),
                 qPrintable(error));

        const ChannelLinks back = LinkStore(path).Load(QStringLiteral("10.0.0.5:5000"));
        // The inputs' group comes back first, though it was linked second, so the order read back
        // is not the order linked.
        QCOMPARE(int(back.Groups().size()), 2);
        QCOMPARE(back.Groups()[0].channels, (std::vector<int>{0, 1}));
        QCOMPARE(back.Groups()[0].parts, ChannelPart::Gain | ChannelPart::Delay);
        QCOMPARE(back.Groups()[1].channels, (std::vector<int>{2, 3}));
        QCOMPARE(back.Groups()[1].parts, ChannelPartWords::DefaultLinkParts());
        // Another address finds no groups, so links never leak between units.
        QVERIFY(LinkStore(path).Load(QStringLiteral("10.0.0.6:5000")).Groups().empty());

        // Saving fewer groups for the address replaces what was kept.
        links.Unlink(0);
        // Saving under the same address replaces the kept groups rather than adding to them.
        QVERIFY(LinkStore(path).Save(QStringLiteral("10.0.0.5:5000"), links));
        QCOMPARE(int(LinkStore(path).Load(QStringLiteral("10.0.0.5:5000")).Groups().size()), 1);
    }

    void linksFileWithUnknownChannels() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("links.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written by hand in the settings file's own escaped key form; group 1 names a channel
        // that does not exist and group 2 an unknown part.
        f.write("[links]\n"
                "1.2.3.4%3A5000\\group\\1\\channels=Out1, Out9\n"
                "1.2.3.4%3A5000\\group\\1\\parts=gain\n"
                "1.2.3.4%3A5000\\group\\2\\channels=Out3, Out4\n"
                "1.2.3.4%3A5000\\group\\2\\parts=gain, bogus\n"
                "1.2.3.4%3A5000\\group\\size=2\n");
        f.close();
        const ChannelLinks links = LinkStore(path).Load(QStringLiteral("1.2.3.4:5000"));
        // The group with an unknown channel is dropped whole; the unknown part is only left out,
        // so group 2 survives with gain alone on Outputs 3 and 4.
        QCOMPARE(int(links.Groups().size()), 1);
        QCOMPARE(links.Groups()[0].channels, (std::vector<int>{4, 5}));
        QCOMPARE(links.Groups()[0].parts, ChannelParts(ChannelPart::Gain));
    }

    void linksSaveFailureIsReported() {
        QTemporaryDir dir;
        // The folder the file should go into is a plain file.
        const QString blocker = dir.filePath(QStringLiteral("config"));
        // A plain file where a folder is needed makes the save fail.
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ChannelLinks links;
        QVERIFY(links.Link({2, 3}, ChannelPartWords::DefaultLinkParts()));
        QString error;
        QVERIFY(!LinkStore(blocker + QStringLiteral("/links.ini"))
                     .Save(QStringLiteral("a"), links, &error));
        // The failure comes back as false with a message, rather than being lost.
        QVERIFY(error.contains(QStringLiteral("could not be saved")));
    }
};

QTEST_GUILESS_MAIN(TestChannelParts)
#include "test_channelparts.moc"
