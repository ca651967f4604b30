// Every path that changes the unit's parameters, with a compression driver on Output 1
// (high-pass at least 1.5 kHz, gain at most 0 dB, no band boosting more than 3 dB, limiter
// threshold at most -6 dB): each attempt to break a limit is refused with its words, and the
// frames that reach the recording link, played into the emulator's unit, never leave Output 1
// outside its protection.
#include "ChannelParts.h"
#include "EditRecorder.h"
#include "FakeClock.h"
#include "LXoverTransferModel.h"
#include "OutputProtection.h"
#include "PresetTransfers.h"
#include "RecordingLink.h"
#include "TweeterProfile.h"
#include "UnitCore.h"
#include "UnitEdits.h"

#include <QtTest>

#include <functional>

namespace {

// Within the profile: Output 1 high-passed at step 190 (1590 Hz, Bessel -24 dB/oct), 0 dB,
// flat bands, threshold step 168 (-6 dB). Output 3, unprotected, at +5 dB (step 90).
LXover safeModel() {
    LXover m;
    m.LoadFactoryPreset(0);
    m.SetXover(0, XoverParams{190, 300, 9, 0});
    m.SetLimiter(0, LimiterParams{0, 0, 0, 168});
    m.SetGain(4, 90);
    return m;
}

int place(const char* path) {
    return UnitSettings::FindPath(QString::fromLatin1(path));
}

UnitSettings::Change to(const char* path, int step) {
    return {place(path), {}, {step, {}}};
}

// Output 1 high-passed at step 160 (793.7 Hz): a preset made for another box.
LXover wooferOnOutput1() {
    LXover m = safeModel();
    m.SetXover(0, XoverParams{160, 300, 9, 0});
    return m;
}

const QString kHighPass793 =
    QStringLiteral("Out1: high-pass 793.7 Hz is below this output's protection, 1.5 kHz");
const QString kGainPlus3 =
    QStringLiteral("Out1: gain +3.0 dB is above this output's protection, 0.0 dB");

// The model, the link, the edit path with the undo recorder on it, and the transfers.
struct Bench {
    FakeClock clock;
    LXover model = safeModel();
    RecordingLink link;
    UnitEdits edits{&model, &link};
    EditRecorder recorder{model, [this](const std::vector<SettingChange>& changes) {
                              return edits.apply(changes);
                          }};
    LXoverTransferModel transferModel{model};
    PresetTransfers transfers{link, transferModel};
    OutputProtection profile = tweeterOnOutput1();
    QString transferMessage;

    Bench() {
        recorder.Follow(edits);
        recorder.applySwitch = [this](const std::vector<SettingChange>& changes,
                                      std::function<void(int)> done) {
            edits.applyInTurn(changes, {}, std::move(done));
        };
        transfers.setManualTicks(true);
        QObject::connect(&transfers, &PresetTransfers::finished, &transfers,
                         [this](PresetTransfers::Kind, PresetTransfers::Outcome outcome,
                                const QString& message) {
                             if (outcome == PresetTransfers::Outcome::Refused)
                                 transferMessage = message;
                         });
    }
    void protect() {
        edits.setProtection(&profile);
        transferModel.protection = &profile;
    }
};

struct Path {
    const char* name;
    std::function<void(Bench&)> before; // made before the protection is set
    std::function<QString(Bench&)> attempt; // the refusal's words
    QString refusal;
    bool nothingSent = true;
};

const std::vector<Path>& paths() {
    static const std::vector<Path> table = {
        {"typed value", {},
         [](Bench& b) {
             b.edits.set(place("Out1.gain_db"), {86, {}});
             return b.edits.lastError();
         },
         kGainPlus3},
        {"crossover stepper", {},
         [](Bench& b) {
             b.edits.setCrossover(0, true, 187, 9,
                                  UnitEdits::PageRoute(SettingKind::HighPassFreq));
             return b.edits.lastError();
         },
         QStringLiteral("Out1: high-pass 1.49 kHz is below this output's protection, 1.5 kHz")},
        // The marker dragged from step 190 to 186: 189 (1560 Hz) and 188 (1520 Hz) go out,
        // 187 and 186 are refused; the marker stays at the floor.
        {"marker drag", {},
         [](Bench& b) {
             b.recorder.BeginDrag();
             for (int step = 189; step >= 186; --step)
                 b.edits.setCrossover(0, true, step, 9,
                                      UnitEdits::PageRoute(SettingKind::HighPassFreq));
             b.recorder.EndDrag();
             return b.model.GetXover(0).hpFreqIndex == 188 ? b.edits.lastError() : QString();
         },
         QStringLiteral("Out1: high-pass 1.45 kHz is below this output's protection, 1.5 kHz"),
         false},
        {"slope list to BYPASS", {},
         [](Bench& b) {
             b.edits.setCrossover(0, true, 190, 0,
                                  UnitEdits::PageRoute(SettingKind::HighPassSlope));
             return b.edits.lastError();
         },
         QStringLiteral("Out1: high-pass BYPASS is below this output's protection, 1.5 kHz")},
        {"band control", {},
         [](Bench& b) {
             b.edits.setBand(2, 1, PeqBand{101, 32, 35, 0, 0},
                             UnitEdits::PageRoute(SettingKind::BandGain));
             return b.edits.lastError();
         },
         QStringLiteral("Out1: band 2 boost +4.0 dB is above this output's protection, +3.0 dB")},
        {"limiter page", {},
         [](Bench& b) {
             b.edits.setLimiter(0, LimiterParams{0, 0, 0, 170});
             return b.edits.lastError();
         },
         QStringLiteral("Out1: limiter threshold -5.0 dB is above this output's protection, "
                        "-6.0 dB")},
        {"whole-unit bypass", {},
         [](Bench& b) {
             b.edits.setBypass(true);
             return b.edits.lastError();
         },
         QStringLiteral("bypass: the whole-unit bypass would bypass the crossover of Out1, "
                        "which this output's protection holds")},
        // Made before the protection: the high-pass down to 793.7 Hz and back up.
        {"undo",
         [](Bench& b) {
             b.edits.set(place("Out1.highpass.freq_hz"), {160, {}});
             b.edits.set(place("Out1.highpass.freq_hz"), {190, {}});
         },
         [](Bench& b) {
             const bool undone = b.recorder.Undo();
             // The step stays in the history, to be undone once the limit allows it.
             return !undone && b.recorder.History().UndoCount() == 2 ? b.edits.lastError()
                                                                     : QString();
         },
         kHighPass793},
        {"redo",
         [](Bench& b) {
             b.edits.set(place("Out1.gain_db"), {86, {}});
             b.recorder.Undo();
         },
         [](Bench& b) {
             const bool redone = b.recorder.Redo();
             return !redone && b.recorder.History().CanRedo() ? b.edits.lastError() : QString();
         },
         kGainPlus3},
        // B holds Output 1 at +3 dB, A at 0 dB; A is active when the protection comes.
        {"A/B switch",
         [](Bench& b) {
             b.recorder.SwitchAB();
             b.edits.set(place("Out1.gain_db"), {86, {}});
             b.recorder.SwitchAB();
         },
         [](Bench& b) {
             b.recorder.SwitchAB();
             // Nothing switched: A stays active and B keeps its values for later.
             return b.recorder.ActiveName() == QLatin1String("A") &&
                            b.recorder.Compare()
                                    .Kept(ABCompare::Slot::B)
                                    .at(place("Out1.gain_db"))
                                    .step == 86
                        ? b.edits.lastError()
                        : QString();
         },
         kGainPlus3},
        {"channel copy", {},
         [](Bench& b) {
             return b.recorder.CopyChannel(4, {2}, ChannelPart::Gain).error;
         },
         QStringLiteral("Out1: gain +5.0 dB is above this output's protection, 0.0 dB")},
        // Output 3's change is checked with its copy to the linked Output 1 and refused whole:
        // Output 3 keeps its gain too.
        {"linked change",
         [](Bench& b) {
             b.recorder.LinkChannel(4, {2}, ChannelPart::Gain);
         },
         [](Bench& b) {
             b.edits.set(place("Out3.gain_db"), {94, {}});
             return b.model.GetGain(4) == 90 ? b.edits.lastError() : QString();
         },
         QStringLiteral("Out1: gain +7.0 dB is above this output's protection, 0.0 dB")},
        // The five bands of a filter text, sent together; band 3 boosts 6 dB.
        {"filter-text import", {},
         [](Bench& b) {
             std::vector<UnitSettings::Change> bands;
             for (int band = 0; band < LXover::kOutBands; ++band)
                 bands.push_back({UnitSettings::Place(SettingKind::BandGain, 2, band),
                                  {},
                                  {band == 2 ? 36 : 20, {}}});
             b.edits.applyInTurn(bands, {UnitEdits::Routing::Page, true, true, true},
                                 [](int) {});
             return b.edits.lastError();
         },
         QStringLiteral("Out1: band 3 boost +6.0 dB is above this output's protection, +3.0 dB")},
        // A settings document (the tool's set and apply, "Compare with file..."): 800 Hz
        // snaps to step 160; Output 3's harmless change is not sent either.
        {"settings document", {},
         [](Bench& b) {
             const auto doc = UnitSettings::ReadDocument(
                 R"({"Out3": {"gain_db": -3}, "Out1": {"highpass": {"freq_hz": 800}}})");
             const auto plan = UnitSettings::PlanChanges(b.model, doc.settings);
             b.edits.apply(plan.changes, UnitEdits::Routing::Plan);
             return b.edits.lastError();
         },
         kHighPass793},
        // An alignment or a fit: one action of several changes.
        {"action of several changes", {},
         [](Bench& b) {
             b.edits.beginAction(QStringLiteral("Align Output 1"));
             b.edits.apply({to("Out2.delay_ms", 480), to("Out1.gain_db", 86)});
             b.edits.endAction();
             return b.edits.lastError();
         },
         kGainPlus3},
        {"single-preset file", {},
         [](Bench& b) {
             b.transfers.SendSingleFile(wooferOnOutput1().BuildSingleImage());
             return b.transferMessage;
         },
         QStringLiteral("The file breaks this unit's loudspeaker protection: ") + kHighPass793 +
             QStringLiteral("; nothing was sent.")},
        {"all-presets file",
         [](Bench& b) {
             LXover::PresetSlot slot{};
             slot[0] = 10;
             const auto image = wooferOnOutput1().BuildStateImage();
             std::copy(image.begin(), image.end(), slot.begin() + 1);
             b.model.presetImages[0] = slot;
         },
         [](Bench& b) {
             b.transfers.Download();
             return b.transferMessage;
         },
         QStringLiteral("The file holds presets that break this unit's loudspeaker protection: "
                        "U00 (") +
             kHighPass793 + QStringLiteral("); nothing was sent.")},
    };
    return table;
}

} // namespace

class TestProtectionPaths : public QObject {
    Q_OBJECT
  private slots:
    void everyPathIsRefused_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < paths().size(); ++i)
            QTest::newRow(paths()[i].name) << int(i);
    }
    void everyPathIsRefused() {
        QFETCH(int, row);
        const Path& path = paths()[std::size_t(row)];
        Bench b;
        if (path.before) path.before(b);
        b.protect();
        b.link.clear();
        UnitCore unit;
        unit.live() = b.model;
        QVERIFY(b.profile.breaches(unit.live()).empty());

        QCOMPARE(path.attempt(b), path.refusal);

        if (path.nothingSent) QCOMPARE(int(b.link.sends().size()), 0);
        for (const RecordingLink::Event& e : b.link.sends()) {
            LCmd frame(e.deviceId, e.code);
            frame.payload = e.payload;
            unit.handleFrame(frame.ToFrame());
            const std::vector<ProtectionBreach> broken = b.profile.breaches(unit.live());
            QVERIFY2(broken.empty(), qPrintable(broken.empty() ? QString() : broken[0].text));
        }
        QVERIFY(b.profile.breaches(b.model).empty());
    }
};

QTEST_GUILESS_MAIN(TestProtectionPaths)
#include "test_protection_paths.moc"
