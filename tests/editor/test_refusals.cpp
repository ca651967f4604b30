// The editor's controls against the loudspeakers' protection, with a compression driver on
// Output 1 (high-pass at least 1.5 kHz, gain at most 0 dB, no band boosting more than 3 dB,
// limiter threshold at most -6 dB): every control, key, command and import that would break a
// limit is refused; the control shows the model's value again; the operator is told why in the
// words of the protection (a message for an action, the status line alone for a drag or a held
// stepper); nothing goes on the wire. The markers stop at the limits instead, and a gain rising
// more than 6 dB at once is asked about first.
#include "ChannelEditor.h"
#include "ChannelPartsDialog.h"
#include "ColorTrackBar.h"
#include "EditCommands.h"
#include "EditRecorder.h"
#include "EditorFixture.h"
#include "EqTextImport.h"
#include "FilterText.h"
#include "GainsEditor.h"
#include "LimitersEditor.h"
#include "OutputProtection.h"
#include "PEQControl.h"
#include "PeqSteps.h"
#include "PresetStrip.h"
#include "SwitchPanel.h"
#include "TweeterProfile.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

int place(const char* path) {
    return UnitSettings::FindPath(QString::fromLatin1(path));
}

// The editor on an online unit with the undo recorder and the Edit commands, its pages showing
// a unit within the profile: Output 1 high-passed at step 188 (1.52 kHz, the lowest step the
// profile allows), at 0 dB, band 1 at +3 dB, threshold step 168 (-6 dB); Output 3,
// unprotected, at +5 dB (step 90).
struct Bench : EditorFixture {
    OutputProtection profile = tweeterOnOutput1();
    QStringList messages;
    QStringList questions;
    bool answer = true;
    std::unique_ptr<EditRecorder> recorder;
    EditCommands* commands = nullptr;

    Bench() {
        model.LoadFactoryPreset(0);
        model.SetXover(0, XoverParams{188, 300, 9, 0});
        model.SetGain(2, 80);
        model.SetLimiter(0, LimiterParams{0, 0, 0, 168});
        PeqBand band = model.GetPeq(1, 0, 0);
        band.gainIndex = 30;
        band.bypass = 0;
        model.SetPeq(1, 0, 0, band);
        model.SetMute(0, 0);
        model.SetGain(4, 90);
        model.bypassAll = 0;
        TfmXover418Form::Hooks hooks;
        hooks.showMessage = [this](const QString& text) { messages << text; };
        hooks.confirm = [this](const QString& question) {
            questions << question;
            return answer;
        };
        editor.setHooks(std::move(hooks));
        UnitEdits& edits = editor.edits();
        recorder = std::make_unique<EditRecorder>(
            model, [&edits, this](const std::vector<SettingChange>& changes) {
                return edits.apply(changes, UnitEdits::Routing::Page, editor.canSend());
            });
        recorder->Follow(edits);
        commands = new EditCommands(editor, *recorder);
        commands->showMessage = [this](const QString& text) { messages << text; };
        showModel();
    }
    ~Bench() { delete commands; }

    // The pages the tests use show the model, as the overview's load does.
    void showModel() {
        editor.gains->LoadGains(model);
        editor.gains->LoadMute(model);
        editor.limiters->LoadLimiters(model);
        for (ChannelEditor* page : {editor.channels[2], editor.channels[4]}) {
            {
                const QSignalBlocker quiet(page->equaliser());
                for (int k = 0; k < page->bandCount(); ++k)
                    page->LoadBand(model, k);
            }
            page->LoadCrossovers(model);
            page->RedrawChannel();
        }
    }
    void protect() { editor.edits().setProtection(&profile); }
    int frames() const {
        int n = 0;
        for (const RecordingLink::Event& e : link.sends())
            if (e.kind == RecordingLink::Event::Send || e.kind == RecordingLink::Event::SendPaced)
                ++n;
        return n;
    }
    QString status() const { return editor.statusLine()->text(); }
};

const QString kGainPlusHalf =
    QStringLiteral("Out1: gain +0.5 dB is above this output's protection, 0.0 dB");
const QString kGainPlus3 =
    QStringLiteral("Out1: gain +3.0 dB is above this output's protection, 0.0 dB");

enum class Told { Message, StatusLine };

struct Path {
    const char* name;
    std::function<void(Bench&)> before; // made before the protection is set
    std::function<void(Bench&)> attempt;
    // The control shows the model's value again (checked after the attempt).
    std::function<bool(Bench&)> shownAgain;
    QString refusal;
    Told told;
};

TColorTrackBar* bar(Bench& b, const char* stem, int number) {
    return b.get<TColorTrackBar>(stem, number);
}

const std::vector<Path>& paths() {
    static const std::vector<Path> table = {
        // One step of the gain bar up from 0 dB (the position counts down as the gain rises).
        {"gain bar step", {},
         [](Bench& b) { bar(b, "Ltrb", 3)->triggerAction(QAbstractSlider::SliderSingleStepSub); },
         [](Bench& b) { return bar(b, "Ltrb", 3)->value() == 0 && bar(b, "sLtrb", 3)->value() == 0; },
         kGainPlusHalf, Told::Message},
        // The bar dragged to +3 dB: said in the status line, no message during the drag.
        {"gain bar drag", {},
         [](Bench& b) {
             TColorTrackBar* g = bar(b, "sLtrb", 3);
             g->setSliderDown(true);
             g->setValue(-6);
             g->setSliderDown(false);
         },
         [](Bench& b) { return bar(b, "sLtrb", 3)->value() == 0; }, kGainPlus3,
         Told::StatusLine},
        {"high-pass stepper", {},
         [](Bench& b) {
             QTest::mouseClick(b.get<LUpDown>("OutUDHP", 1)->DownButton(), Qt::LeftButton);
         },
         [](Bench& b) {
             return b.get<LUpDown>("OutUDHP", 1)->Position() == 188 - 170 &&
                    b.get<QLineEdit>("edHpOut", 1)->text() == QLatin1String("1.52KHz");
         },
         QStringLiteral("Out1: high-pass 1.49 kHz is below this output's protection, 1.5 kHz"),
         Told::StatusLine},
        {"high-pass slope list", {},
         [](Bench& b) { QTest::keyClick(b.get<QComboBox>("cbHPSlop", 1), Qt::Key_Home); },
         [](Bench& b) { return b.get<QComboBox>("cbHPSlop", 1)->currentIndex() != 0; },
         QStringLiteral("Out1: high-pass BYPASS is below this output's protection, 1.5 kHz"),
         Told::Message},
        {"typed threshold", {},
         [](Bench& b) {
             QLineEdit* box = b.get<QLineEdit>("edthreshold", 1);
             box->selectAll();
             QTest::keyClicks(box, QStringLiteral("-3"));
             QTest::keyClick(box, Qt::Key_Return);
         },
         [](Bench& b) {
             return b.get<LUpDown>("udthreshold", 1)->Position() == 168 &&
                    b.get<QLineEdit>("edthreshold", 1)->text().startsWith(QLatin1String("-6"));
         },
         QStringLiteral("Out1: limiter threshold -3.0 dB is above this output's protection, "
                        "-6.0 dB"),
         Told::Message},
        {"threshold stepper", {},
         [](Bench& b) {
             QTest::mouseClick(b.get<LUpDown>("udthreshold", 1)->UpButton(), Qt::LeftButton);
         },
         [](Bench& b) {
             return b.get<LUpDown>("udthreshold", 1)->Position() == 168 &&
                    b.get<QLineEdit>("edthreshold", 1)->text().startsWith(QLatin1String("-6"));
         },
         QStringLiteral("Out1: limiter threshold -5.5 dB is above this output's protection, "
                        "-6.0 dB"),
         Told::StatusLine},
        {"band gain stepper", {},
         [](Bench& b) {
             QTest::mouseClick(b.get<LMyPeq>("LMyPeq", 3)->Stepper(0, 2)->UpButton(),
                               Qt::LeftButton);
         },
         [](Bench& b) { return b.get<LMyPeq>("LMyPeq", 3)->GetGainValue(0) == 3.0; },
         QStringLiteral("Out1: band 1 boost +3.5 dB is above this output's protection, +3.0 dB"),
         Told::StatusLine},
        {"whole-unit bypass", {},
         [](Bench& b) { QTest::mouseClick(b.editor.strip->bypassPanel(), Qt::LeftButton); },
         [](Bench& b) { return !b.editor.strip->bypassPanel()->isLowered(); },
         QStringLiteral("bypass: the whole-unit bypass would bypass the crossover of Out1, "
                        "which this output's protection holds"),
         Told::Message},
        // Made before the protection: the high-pass down to 793.7 Hz and back.
        {"undo",
         [](Bench& b) {
             b.editor.edits().set(place("Out1.highpass.freq_hz"), {160, {}});
             b.editor.edits().set(place("Out1.highpass.freq_hz"), {188, {}});
         },
         [](Bench& b) { b.commands->actions().Undo()->trigger(); },
         [](Bench& b) {
             return b.get<LUpDown>("OutUDHP", 1)->Position() == 188 - 170 &&
                    b.recorder->History().UndoCount() == 2;
         },
         QStringLiteral("Out1: high-pass 793.7 Hz is below this output's protection, 1.5 kHz"),
         Told::Message},
        {"redo",
         [](Bench& b) {
             b.editor.edits().set(place("Out1.gain_db"), {86, {}});
             b.recorder->Undo();
         },
         [](Bench& b) { b.commands->actions().Redo()->trigger(); },
         [](Bench& b) { return bar(b, "Ltrb", 3)->value() == 0 && b.recorder->History().CanRedo(); },
         kGainPlus3, Told::Message},
        // B holds Output 1 at +3 dB; A, at 0 dB, is active when the protection comes.
        {"A/B switch",
         [](Bench& b) {
             b.recorder->SwitchAB();
             b.editor.edits().set(place("Out1.gain_db"), {86, {}});
             b.recorder->SwitchAB();
         },
         [](Bench& b) { QTest::mouseClick(b.commands->abSwitch(), Qt::LeftButton); },
         [](Bench& b) {
             return bar(b, "Ltrb", 3)->value() == 0 &&
                    b.recorder->ActiveName() == QLatin1String("A");
         },
         kGainPlus3, Told::Message},
        {"channel copy", {},
         [](Bench& b) {
             b.commands->runDialog = [](ChannelPartsDialog& dialog) {
                 dialog.ChannelBox(2)->setChecked(true);
                 for (ChannelPart p :
                      {ChannelPart::Equaliser, ChannelPart::Crossovers, ChannelPart::Limiter,
                       ChannelPart::Delay, ChannelPart::Polarity, ChannelPart::Source,
                       ChannelPart::Mute})
                     if (QCheckBox* box = dialog.PartBox(p)) box->setChecked(false);
                 return true;
             };
             b.commands->CopyChannel(4);
         },
         [](Bench& b) { return bar(b, "Ltrb", 3)->value() == 0; },
         QStringLiteral("Out1: gain +5.0 dB is above this output's protection, 0.0 dB"),
         Told::Message},
        // Output 3's gain linked with Output 1's: one step up on Output 3 would take Output 1 to
        // +5.5 dB; refused whole, Output 3 stays too.
        {"linked change",
         [](Bench& b) { b.recorder->LinkChannel(4, {2}, ChannelPart::Gain); },
         [](Bench& b) { bar(b, "Ltrb", 5)->triggerAction(QAbstractSlider::SliderSingleStepSub); },
         [](Bench& b) { return bar(b, "Ltrb", 5)->value() == 80 - 90; },
         QStringLiteral("Out1: gain +5.5 dB is above this output's protection, 0.0 dB"),
         Told::Message},
        // A filter text for Output 1 whose band 3 boosts 6 dB.
        {"filter-text import", {},
         [](Bench& b) {
             FilterPlan plan;
             plan.ok = true;
             plan.bandCount = LXover::kOutBands;
             for (int k = 0; k < LXover::kOutBands; ++k) {
                 PeqBand band = b.model.GetPeq(1, 0, k);
                 band.gainIndex = k == 2 ? 36 : 24;
                 band.bypass = 0;
                 plan.bands.push_back(band);
             }
             auto* import = b.editor.findChild<EqTextImport*>(QStringLiteral("EqText3"));
             QVERIFY(import != nullptr);
             QVERIFY(!import->ApplyPlan(plan));
         },
         [](Bench& b) {
             const LMyPeq* peq = b.get<LMyPeq>("LMyPeq", 3);
             const int band3 = b.model.GetPeq(1, 0, 2).gainIndex;
             return peq->GetGainValue(0) == 3.0 && peq->GetGainValue(2) == StepGainDb(band3);
         },
         QStringLiteral("Out1: band 3 boost +6.0 dB is above this output's protection, +3.0 dB"),
         Told::Message},
    };
    return table;
}

} // namespace

class TestRefusals : public QObject {
    Q_OBJECT
  private slots:
    void everyControlIsRefusedAndSaysWhy_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < paths().size(); ++i)
            QTest::newRow(paths()[i].name) << int(i);
    }
    void everyControlIsRefusedAndSaysWhy() {
        QFETCH(int, row);
        const Path& path = paths()[std::size_t(row)];
        Bench b;
        if (path.before) path.before(b);
        b.protect();
        b.link.clear();
        b.messages.clear();
        const Settings held = UnitSettings::FromModel(b.model, UnitSettings::Scope::Live);

        path.attempt(b);

        QCOMPARE(b.status(), path.refusal);
        if (path.told == Told::Message)
            QCOMPARE(b.messages, QStringList{path.refusal});
        else
            QCOMPARE(b.messages, QStringList());
        QVERIFY(path.shownAgain(b));
        QCOMPARE(b.frames(), 0);
        QVERIFY(UnitSettings::FromModel(b.model, UnitSettings::Scope::Live) == held);
        QVERIFY(b.questions.isEmpty());
    }

    // A change that goes through clears the status line.
    void anAcceptedChangeClearsTheStatusLine() {
        Bench b;
        b.protect();
        bar(b, "Ltrb", 3)->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(b.status(), kGainPlusHalf);
        bar(b, "Ltrb", 3)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(b.model.GetGain(2), 79);
        QCOMPARE(b.status(), QString());
    }

    // The markers stop at the limits, as a crossover marker stops at the other crossover: the
    // high-pass marker at the lowest step the floor allows (188, 1.52 kHz), a band's gain at
    // the highest boost (+3 dB, step 30). A value already past its limit may be brought back
    // and not taken further.
    void markersStopAtTheLimits_data() {
        QTest::addColumn<int>("fromStep"); // the high-pass before the drag
        QTest::addColumn<double>("toHz");  // where the pointer takes it
        QTest::addColumn<int>("wantStep");
        QTest::newRow("past the floor") << 200 << 500.0 << 188;
        QTest::newRow("above the floor") << 200 << 2520.0 << 210;
        QTest::newRow("already below, further down") << 160 << 400.0 << 160;
        QTest::newRow("already below, brought up") << 160 << 1000.0 << 170;
    }
    void markersStopAtTheLimits() {
        QFETCH(int, fromStep);
        QFETCH(double, toHz);
        QFETCH(int, wantStep);
        Bench b;
        b.model.SetXover(0, XoverParams{fromStep, 300, 9, 0});
        b.showModel();
        b.protect();
        b.link.clear();
        ChannelEditor& page = *b.editor.channels[2];
        b.editor.suppressSend = true; // the button is held
        page.DragMarker(0, toHz, 0);
        b.editor.suppressSend = false;
        QCOMPARE(b.model.GetXover(0).hpFreqIndex, wantStep);
        QCOMPARE(b.get<LUpDown>("OutUDHP", 1)->Position(), wantStep - 170);
        QCOMPARE(b.status(), QString());
        QVERIFY(b.messages.isEmpty());
        QCOMPARE(b.frames(), fromStep == wantStep ? 0 : 1);
    }

    void bandMarkerStopsAtTheBoost() {
        Bench b;
        b.protect();
        ChannelEditor& page = *b.editor.channels[2];
        b.editor.suppressSend = true;
        page.DragMarker(page.bandSlot(1), 1000, 9);
        b.editor.suppressSend = false;
        QCOMPARE(int(b.model.GetPeq(1, 0, 1).gainIndex), 30);
        QCOMPARE(b.get<LMyPeq>("LMyPeq", 3)->GetGainValue(1), 3.0);
        QCOMPARE(b.status(), QString());
        // Output 3, unprotected, takes the whole drag.
        ChannelEditor& out3 = *b.editor.channels[4];
        b.editor.suppressSend = true;
        out3.DragMarker(out3.bandSlot(1), 1000, 9);
        b.editor.suppressSend = false;
        QCOMPARE(int(b.model.GetPeq(1, 2, 1).gainIndex), 42);
    }

    // The arrow key on the focused high-pass marker at the floor: it stays, nothing is sent.
    void keyStopsAtTheFloor() {
        Bench b;
        b.protect();
        b.link.clear();
        b.editor.channels[2]->StepMarker(0, -1, 0);
        QCOMPARE(b.model.GetXover(0).hpFreqIndex, 188);
        QCOMPARE(b.frames(), 0);
        b.editor.channels[2]->StepMarker(0, 1, 0);
        QCOMPARE(b.model.GetXover(0).hpFreqIndex, 189);
    }

    // A rise of more than 6 dB at once is asked about; No changes and sends nothing. An undo
    // of Output 3's gain from +5 dB down to -15 dB raises it 20 dB.
    void aLargeRiseIsAskedFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void aLargeRiseIsAskedFirst() {
        QFETCH(bool, yes);
        Bench b;
        b.protect();
        QVERIFY(b.editor.edits().set(place("Out3.gain_db"), {50, {}}));
        QVERIFY(b.questions.isEmpty()); // a fall is not asked about
        b.link.clear();
        b.answer = yes;
        b.commands->actions().Undo()->trigger();
        QCOMPARE(b.questions, QStringList{QStringLiteral("Raise Output 3 gain by 20 dB?")});
        QCOMPARE(b.model.GetGain(4), yes ? 90 : 50);
        QCOMPARE(bar(b, "Ltrb", 5)->value(), 80 - (yes ? 90 : 50));
        QCOMPARE(b.frames(), yes ? 1 : 0);
        QCOMPARE(b.recorder->History().UndoCount(), yes ? 0 : 1);
        QVERIFY(b.messages.isEmpty());
    }

    // A drag moves in small steps and is never asked about, however far one move goes.
    void aDragIsNotAsked() {
        Bench b;
        b.model.SetGain(4, 50);
        b.showModel();
        TColorTrackBar* g = bar(b, "Ltrb", 5);
        g->setSliderDown(true);
        g->setValue(80 - 90);
        g->setSliderDown(false);
        QVERIFY(b.questions.isEmpty());
        QCOMPARE(b.model.GetGain(4), 90);
    }
};

QTEST_MAIN(TestRefusals)
#include "test_refusals.moc"
