// The overview window's copies between the editor's controls and the model: the round trip,
// the conversions of each step, the stored marks, the preset line and caption, the cleaning
// of preset names, and what a load leaves behind (nothing sent, the editor able to send).
#include "../model/ModelFill.h"
#include "ColorTrackBar.h"
#include "FQZm418.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "FakeClock.h"
#include "LXoverTransferModel.h"
#include "Lxover.h"
#include "PEQControl.h"
#include "PeqSteps.h"
#include "PresetStrip.h"
#include "PresetTransfers.h"
#include "RadioGroup.h"
#include "RecordingLink.h"
#include "SwitchPanel.h"
#include "UnitSettings.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QToolButton>
#include <QtTest>

namespace {
// The two cell colours the preset strip is checked against: the tests expect lime on user cells
// whose preset is marked stored, and red on cells 0 to 9 in every case.
const QColor lime(0x00, 0xFF, 0x00);
const QColor red(0xFF, 0x00, 0x00);
} // namespace

// The overview, the editor and the name dialog wired as the program wires them, online as
// unit 1, with a recording link and a recording clock.
struct CopyFixture {
    // Installed as the global clock in the constructor and removed in the destructor; its recorded
    // pauses show whether a load waited on anything.
    FakeClock clock;
    // Records every block sent, and carries the unit number and the transfer flag that the
    // overview and the tests read and set.
    RecordingLink link;
    LXover model;
    // Members are built in declaration order, so model must come before transferModel and link
    // before transfers, because each takes references to the ones above it.
    LXoverTransferModel transferModel{model};
    PresetTransfers transfers{link, transferModel};
    TQZM418Device overview;
    TfmXover418Form editor;
    TfmStroreName dialog;
    // Filled by the overview's addLog hook; the tests compare it to see whether a refused load was
    // logged.
    QStringList log;

    // The editor and its strip are put on manual ticks before any test drives them, and the
    // overview learns of the editor and dialog only after they are wired to link and model.
    CopyFixture() {
        Clock::setInstance(&clock);
        overview.setModel(&model);
        editor.setLink(&link);
        editor.setModel(&model);
        editor.setManualTicks(true);
        editor.strip->setManualTicks(true);
        dialog.setEditor(&editor);
        editor.strip->setStoreDialog(&dialog);
        overview.setEditor(&editor);
        overview.setStoreNameDialog(&dialog);
        TQZM418Device::Hooks h;
        // The lambda reads link.unitNumber on each call, so a test that changes the unit after
        // construction (as the caption and recall tests do) changes the caption too.
        h.unitNumber = [this] { return link.unitNumber; };
        h.addLog = [this](const QString& line) { log << line; };
        overview.setHooks(h);
    }
    // Clears the global instance so nothing reaches the clock after it is destroyed with the
    // fixture.
    ~CopyFixture() { Clock::setInstance(nullptr); }

    // The strip's store, recall and caption go through this overview and the preset
    // transfers, as in the program.
    void wireStrip() {
        // Not called from the constructor; only the recall and store tests need the strip routed
        // through the transfers and this overview.
        editor.strip->setTransfers(&transfers);
        transfers.setManualTicks(true);
        PresetStrip::Hooks h;
        h.applyToEditor = [this] { overview.ApplyToEditor(); };
        h.writeCurrentPreset = [this](const QString& text) { overview.WriteCurrentPreset(text); };
        editor.strip->setHooks(h);
    }

    // Finds a control by stem and number. qFail records the failure but does not leave the calling
    // test, so callers that need the control follow with QVERIFY.
    template <class T> T* get(const char* stem, int number) {
        T* c = editor.control<T>(QString::fromLatin1(stem), number);
        if (c == nullptr)
            QTest::qFail(qPrintable(QStringLiteral("no control %1%2").arg(stem).arg(number)),
                         __FILE__, __LINE__);
        return c;
    }
};

// A control's place in the editor: the names (or class and position) of it and its parents.
QString pathOf(const QObject* o, const QObject* top) {
    // Walks from the control up to top, exclusive, so the path is relative to the editor.
    QStringList parts;
    for (; o != nullptr && o != top; o = o->parent()) {
        QString part = o->objectName();
        // An unnamed object is named by class and its index among all of its parent's children,
        // non-widgets included. For example, an unnamed line edit that is the third child of "pnl"
        // becomes "pnl/QLineEdit#2".
        if (part.isEmpty() && o->parent() != nullptr)
            part = QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('#') +
                   QString::number(o->parent()->children().indexOf(const_cast<QObject*>(o)));
        // Prepending puts the outermost parent first in the joined path.
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

// Everything an operator can read off the editor's controls, by control.
QMap<QString, QString> snapshot(const TfmXover418Form& editor) {
    // The casts are tried in order and the first match wins. Widgets of none of these kinds, other
    // than ones named stPreset…, are left out of the map. The stPreset cells are recorded by their
    // background colour name, such as "#00ff00".
    QMap<QString, QString> out;
    for (QWidget* w : editor.findChildren<QWidget*>()) {
        const QString key = pathOf(w, &editor);
        if (auto* s = qobject_cast<QSlider*>(w))
            out[key] = QString::number(s->value());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            out[key] = QString::number(c->currentIndex());
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            out[key] = b->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
        else if (auto* p = qobject_cast<SwitchPanel*>(w))
            out[key] = p->isLowered() ? QStringLiteral("lowered") : QStringLiteral("raised");
        else if (auto* u = qobject_cast<LUpDown*>(w))
            out[key] = QString::number(u->Position());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            out[key] = e->text();
        else if (w->objectName().startsWith(QLatin1String("stPreset")))
            out[key] = w->palette().color(QPalette::Window).name();
    }
    return out;
}

// Each _data slot feeds its rows to the test slot of the same name without the suffix, and each
// test builds a fresh fixture.
class TestCopies : public QObject {
    Q_OBJECT

  private slots:
    // An operator's change reaches the model through the edit path, so a load from the model
    // shows the editor as it was: a by-passed band's gain, which the unit keeps at 0 dB, is
    // the only value that moves.
    void loadAfterAnEditLeavesTheEditorAsItWas() {
        CopyFixture f;
        f.model = fill::model();
        // Stored flag k colours strip cell k + 10, so this flag should make cell 40 lime, as
        // checked below.
        f.model.presetFlags[30] = 1; // U30: a lime cell among the stored marks
        f.editor.firstFillPending = false;
        // The first load makes the editor match the model before the operator's edit.
        f.overview.ApplyToEditor();
        // A bypassed band that still carries a gain, as the operator can leave one.
        LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 4);
        QVERIFY(peq);
        // The gain is set before the bypass so that the band is bypassed while still holding 4.5
        // dB.
        peq->SetGainValue(2, 4.5);
        peq->SetBypassValue(2, true);
        QCOMPARE(peq->GetGainValue(2), 4.5);
        QCOMPARE(f.editor.strip->cellColour(40), lime);
        // Taken after the edit and before the second load, so the comparison covers only what the
        // load changes.
        const QMap<QString, QString> before = snapshot(f.editor);

        f.overview.ApplyToEditor();

        QMap<QString, QString> after = snapshot(f.editor);
        // The load shows the bypassed band at 0 dB even though the operator left 4.5 dB in it.
        QCOMPARE(peq->GetGainValue(2), 0.0);
        QVERIFY(peq->GetBypassValue(2));
        // The bypassed band's gain box and stepper are the only controls that moved.
        const QStringList gainControls = {pathOf(peq->ValueBox(2, 2), &f.editor),
                                          pathOf(peq->Stepper(2, 2), &f.editor)};
        // Each gain control must have changed. It is then reset to its old value so that the loop
        // below can require that every other control is unchanged.
        for (const QString& key : gainControls) {
            QVERIFY2(after.contains(key), qPrintable(key));
            QVERIFY(after[key] != before[key]);
            after[key] = before[key];
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + it.value() +
                                QStringLiteral(" became ") + after.value(it.key())));
        // The loop above runs only over keys in before, so this catches a control that appeared
        // only after the load.
        QCOMPARE(after.size(), before.size());
    }

    // A load shows the model and writes nothing back into it, the gains of by-passed bands
    // and the factory slope codes of a first fill included.
    void loadLeavesTheModelAsItWas_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("firstFill");
        QTest::newRow("user preset, after the first fill") << 12 << false;
        QTest::newRow("factory preset, first fill") << 3 << true;
    }
    void loadLeavesTheModelAsItWas() {
        QFETCH(int, preset);
        QFETCH(bool, firstFill);
        CopyFixture f;
        f.model = fill::model();
        f.model.presetNumber = preset;
        f.editor.firstFillPending = firstFill;
        // Live scope is read before and after; on a mismatch, Differences lists the fields that
        // moved for the failure message.
        const Settings before = UnitSettings::FromModel(f.model, UnitSettings::Scope::Live);
        f.overview.ApplyToEditor();
        // Showing the editor after the load is part of the check, so whatever work showing
        // triggers must not write the model either.
        f.editor.show();
        const Settings after = UnitSettings::FromModel(f.model, UnitSettings::Scope::Live);
        QVERIFY2(before == after,
                 qPrintable(UnitSettings::Differences(before, after).join(QLatin1Char('\n'))));
        // A load must also leave the link untouched.
        QVERIFY(f.link.sends().empty());
    }

    void bandFrequencySteps_data() {
        // The rows place 1 kHz at step 170, with 977.2 Hz and 954.8 Hz one and two steps below it,
        // and 20.16 kHz at step 300.
        QTest::addColumn<double>("hz");
        QTest::addColumn<int>("step");
        QTest::newRow("977.2 Hz") << 977.2 << 169;
        QTest::newRow("954.8 Hz") << 954.8 << 168;
        QTest::newRow("1 kHz") << 1000.0 << 170;
        QTest::newRow("20.16 kHz") << 20160.0 << 300;
    }
    void bandFrequencySteps() {
        QFETCH(double, hz);
        QFETCH(int, step);
        CopyFixture f;
        LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 1);
        QVERIFY(peq);
        peq->SetFreqValue(5, hz);
        // The editor's band control 1 writes to the model's PEQ slot (0, 0). Control 2 maps to (0,
        // 1) and control 3 to (1, 0), as the other tests use them.
        QCOMPARE(f.model.GetPeq(0, 0, 5).freqIndex, step);
    }

    // A corner the operator stepped to, shown in its box, is collected as its step.
    void crossoverFrequencySteps_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        // The low-pass stepper writes its box with "KHZ".
        QTest::newRow("low-pass 16000 Hz") << 1 << "16.00KHZ" << 290;
        QTest::newRow("high-pass 19.7 Hz") << 0 << "19.7Hz" << 0;
        QTest::newRow("high-pass 977.2 Hz") << 0 << "977.2Hz" << 169;
    }
    void crossoverFrequencySteps() {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(int, step);
        CopyFixture f;
        f.editor.firstFillPending = false;
        // Output index 3 in the model is control number 4 in the editor. Corner steps 100 and 200
        // keep the other corner away from every row's target.
        f.model.SetXover(3, XoverParams{100, 200, 8, 8});
        f.overview.ApplyToEditor();
        // One step towards the corner from the side away from the other corner.
        auto* stepper = f.get<LUpDown>(which == 0 ? "OutUDHP" : "OutUDLP", 4);
        QVERIFY(stepper);
        const bool up = which == 1;
        // Position is the step minus 170. For the low-pass row at step 290, the stepper starts at
        // 119 and one up-click gives 120, which is step 290. For the high-pass row at step 0, it
        // starts at -169 and one down-click gives -170.
        stepper->SetPosition(step - 170 + (up ? -1 : 1));
        QTest::mouseClick(up ? stepper->UpButton() : stepper->DownButton(), Qt::LeftButton);
        QCOMPARE(f.get<QLineEdit>(which == 0 ? "edHpOut" : "edLpOut", 4)->text(), text);
        const XoverParams x = f.model.GetXover(3);
        QCOMPARE(which == 0 ? x.hpFreqIndex : x.lpFreqIndex, step);
        // The corner not clicked must keep the value set above: 200 for the low-pass when the
        // high-pass moved, and 100 for the high-pass when the low-pass moved.
        QCOMPARE(which == 0 ? x.lpFreqIndex : x.hpFreqIndex, which == 0 ? 200 : 100);
    }

    void mutedOutputSixIsMutedInTheModel() {
        CopyFixture f;
        SwitchPanel* mute = f.get<SwitchPanel>("mute", 6);
        QVERIFY(mute);
        // Mute panel number 6 maps to model output index 5; one click lowers it.
        QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(mute->isLowered());
        for (int o = 0; o < 5; ++o)
            QCOMPARE(f.model.GetMute(o), 0);
        QCOMPARE(f.model.GetMute(5), 1);
    }

    void bypassedModelBandArrivesAtZeroDb() {
        CopyFixture f;
        // The last field is the bypass flag, so the two bands differ only in that flag and in
        // their frequency.
        f.model.SetPeq(0, 1, 3, PeqBand{150, 36, 35, 0, 1}); // +6 dB, bypassed
        f.model.SetPeq(0, 1, 4, PeqBand{160, 36, 35, 0, 0}); // +6 dB, in use
        f.overview.ApplyToEditor();
        LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 2);
        QVERIFY(peq);
        QCOMPARE(peq->GetGainValue(3), 0.0);
        QVERIFY(peq->GetBypassValue(3));
        QCOMPARE(peq->GetGainValue(4), 6.0);
        QVERIFY(!peq->GetBypassValue(4));
    }

    void outOfRangeModelValuesAreClamped() {
        CopyFixture f;
        // Each field of this band lies past its control's range. Frequency step 400 lies past 300,
        // which bandFrequencySteps places at 20.16 kHz.
        f.model.SetPeq(1, 0, 0, PeqBand{400, 90, 150, 0, 0});
        f.overview.ApplyToEditor();
        LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 3);
        QVERIFY(peq);
        QCOMPARE(peq->GetFreqValue(0), 20160.0);
        QCOMPARE(peq->GetGainValue(0), 12.0);
        QCOMPARE(peq->GetQValue(0), 128.0);
    }

    void gainsMixerPolarityAndMuteArrive() {
        CopyFixture f;
        f.model = fill::model();
        f.overview.ApplyToEditor();
        for (int N = 1; N <= 8; ++N) {
            // The slider runs opposite to the stored gain: value = 80 - gain, so a gain of 44
            // shows as 36. The same holds for the shadow copy "sLtrb".
            QCOMPARE(f.get<TColorTrackBar>("Ltrb", N)->value(), 80 - fill::gains[N - 1]);
            QCOMPARE(f.get<TColorTrackBar>("sLtrb", N)->value(), 80 - fill::gains[N - 1]);
        }
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(f.get<QComboBox>("cbMix", n)->currentIndex(), fill::mix[n - 1]);
            // Polarity 1 ticks the box, and any other value leaves it clear. The same holds for
            // the lowered mute panels.
            QCOMPARE(f.get<QCheckBox>("cbPola", n)->isChecked(), fill::polarity[n - 1] == 1);
            QCOMPARE(f.get<QCheckBox>("scbPola", n)->isChecked(), fill::polarity[n - 1] == 1);
            QCOMPARE(f.get<SwitchPanel>("mute", n)->isLowered(), fill::mute[n - 1] == 1);
            QCOMPARE(f.get<SwitchPanel>("smute", n)->isLowered(), fill::mute[n - 1] == 1);
        }
    }

    // Slopes above 20 are 20; before the first fill a factory preset's slopes are one lower;
    // corner steps are clamped to the grid.
    void crossoversArrive_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("firstFill");
        QTest::addColumn<int>("hpSlope");
        QTest::addColumn<int>("lpSlope");
        QTest::addColumn<int>("hpIndex");
        QTest::addColumn<int>("lpIndex");
        QTest::addColumn<int>("hpShown");
        QTest::addColumn<int>("lpShown");
        QTest::addColumn<QString>("hpText");
        QTest::addColumn<QString>("lpText");
        QTest::addColumn<double>("hpHz");
        QTest::addColumn<double>("lpHz");
        // Each row gives the model's slope codes and corner steps, then the slope list index, box
        // text and frequency the editor must show.
        QTest::newRow("user preset") << 12 << false << 4 << 9 << 80 << 290 << 4 << 9 << "125.0Hz"
                                     << "16.00KHz" << 125.0 << 16000.0;
        // Slope 25 is shown as 20. Corner step 0 is the lowest at 19.7 Hz, and 300 the highest at
        // 20.16 kHz.
        QTest::newRow("slope above 20") << 12 << false << 25 << 0 << 0 << 300 << 20 << 0 << "19.7Hz"
                                        << "20.16KHz" << 19.7 << 20160.0;
        // Factory preset 3 before the first fill shows high-pass slope 4 as 3. Low-pass step 400
        // is clamped to 300.
        QTest::newRow("factory preset before the first fill")
            << 3 << true << 4 << 0 << 170 << 400 << 3 << 0 << "1.00KHz"
            << "20.16KHz" << 1000.0 << 20160.0;
        // After the first fill, the same factory preset shows its codes unchanged. A corner step
        // of -5 is clamped to 0, which is 19.7 Hz.
        QTest::newRow("factory preset after the first fill")
            << 3 << false << 4 << 1 << -5 << 230 << 4 << 1 << "19.7Hz"
            << "4.01KHz" << 19.7 << 4010.0;
    }
    void crossoversArrive() {
        QFETCH(int, preset);
        QFETCH(bool, firstFill);
        QFETCH(int, hpSlope);
        QFETCH(int, lpSlope);
        QFETCH(int, hpIndex);
        QFETCH(int, lpIndex);
        QFETCH(int, hpShown);
        QFETCH(int, lpShown);
        QFETCH(QString, hpText);
        QFETCH(QString, lpText);
        QFETCH(double, hpHz);
        QFETCH(double, lpHz);
        CopyFixture f;
        f.editor.firstFillPending = firstFill;
        f.model.presetNumber = preset;
        f.model.SetXover(1, XoverParams{hpIndex, lpIndex, uint8_t(hpSlope), uint8_t(lpSlope)});
        f.overview.ApplyToEditor();
        QCOMPARE(f.get<QComboBox>("cbHPSlop", 2)->currentIndex(), hpShown);
        QCOMPARE(f.get<QComboBox>("cbLPSlop", 2)->currentIndex(), lpShown);
        // The stepper shows the clamped step less 170. For example, step 80 shows -90, and step
        // 400 shows 300 - 170 = 130.
        QCOMPARE(f.get<LUpDown>("OutUDHP", 2)->Position(), std::clamp(hpIndex, 0, 300) - 170);
        QCOMPARE(f.get<LUpDown>("OutUDLP", 2)->Position(), std::clamp(lpIndex, 0, 300) - 170);
        QCOMPARE(f.get<QLineEdit>("edHpOut", 2)->text(), hpText);
        QCOMPARE(f.get<QLineEdit>("edLpOut", 2)->text(), lpText);
        // The editor reports the corner frequency in Hz for model output 1; its second argument
        // picks high-pass (0) or low-pass (1).
        QCOMPARE(f.editor.GetXoverFreq(1, 0), hpHz);
        QCOMPARE(f.editor.GetXoverFreq(1, 1), lpHz);
        // The list shows the factory slopes one lower on the first fill; the model keeps the
        // codes the unit holds.
        QCOMPARE(int(f.model.GetXover(1).hpSlope), hpSlope);
        QCOMPARE(int(f.model.GetXover(1).lpSlope), lpSlope);
    }

    void delaysArrive() {
        CopyFixture f;
        f.model = fill::model();
        f.overview.ApplyToEditor();
        // Radio group 0 takes the first delay unit and group 1 the second.
        QCOMPARE(f.get<LRadioGroup>("rdInOuUnit", 0)->itemIndex(), fill::delayUnit[0]);
        QCOMPARE(f.get<LRadioGroup>("rdInOuUnit", 1)->itemIndex(), fill::delayUnit[1]);
        // Bars 1 and 2 are the inputs and bars 3 to 8 the outputs, each showing the negated delay.
        // Bar 5, for instance, shows -outDelay[2].
        for (int N = 1; N <= 8; ++N)
            QCOMPARE(f.get<TColorTrackBar>("ldbar", N)->value(),
                     -(N <= 2 ? fill::inDelay[N - 1] : fill::outDelay[N - 3]));
    }

    // Each output's steppers and texts, and the settings the editor reports back.
    void limitersArrive_data() {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<int>("attack");
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("ratioText");
        QTest::addColumn<QString>("attackText");
        QTest::addColumn<QString>("releaseText");
        QTest::addColumn<QString>("thresholdText");
        // The rows show ratio code n as "1:(n+1)" and 99 as "Limit". Threshold code t shows (t -
        // 180) / 2 dB, so 100 gives -40.0 dB and 179 gives -0.5 dB, with a space in place of the
        // sign at 0 dB.
        QTest::newRow("1:4, -40 dB") << 3 << 150 << 300 << 100 << "1:4"
                                     << "150ms"
                                     << "300ms"
                                     << "-40.0dB";
        QTest::newRow("limit, 0 dB") << 99 << 0 << 999 << 180 << "Limit"
                                     << "0ms"
                                     << "999ms"
                                     << " 0.0dB";
        QTest::newRow("1:1, -90 dB") << 0 << 199 << 5 << 0 << "1:1"
                                     << "199ms"
                                     << "5ms"
                                     << "-90.0dB";
        QTest::newRow("1:99, -0.5 dB") << 98 << 7 << 10 << 179 << "1:99"
                                       << "7ms"
                                       << "10ms"
                                       << "-0.5dB";
    }
    void limitersArrive() {
        QFETCH(int, ratio);
        QFETCH(int, attack);
        QFETCH(int, release);
        QFETCH(int, threshold);
        QFETCH(QString, ratioText);
        QFETCH(QString, attackText);
        QFETCH(QString, releaseText);
        QFETCH(QString, thresholdText);
        CopyFixture f;
        f.model.SetLimiter(
            4, LimiterParams{uint8_t(ratio), uint8_t(attack), release, uint8_t(threshold)});
        f.overview.ApplyToEditor();
        // Each stepper holds the raw model code, and the matching box holds its text form.
        QCOMPARE(f.get<LUpDown>("udRatio", 5)->Position(), ratio);
        QCOMPARE(f.get<LUpDown>("udAttach", 5)->Position(), attack);
        QCOMPARE(f.get<LUpDown>("udRelease", 5)->Position(), release);
        QCOMPARE(f.get<LUpDown>("udthreshold", 5)->Position(), threshold);
        QCOMPARE(f.get<QLineEdit>("edRatio", 5)->text(), ratioText);
        QCOMPARE(f.get<QLineEdit>("edAttach", 5)->text(), attackText);
        QCOMPARE(f.get<QLineEdit>("edRelease", 5)->text(), releaseText);
        QCOMPARE(f.get<QLineEdit>("edthreshold", 5)->text(), thresholdText);
    }

    // A missing control ends its step of the copy at that control; the steps after it run.
    void missingControlEndsItsStep_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("before");   // loaded: ahead of the missing one
        QTest::addColumn<QString>("after");    // left as it was: behind it in the same step
        QTest::addColumn<QString>("nextStep"); // loaded: a control of a later step
        // Each row deletes one control. It names one control before it in the same step, one after
        // it in that step, and one from a later step.
        QTest::newRow("mixer") << "cbMix3"
                               << "cbMix2"
                               << "cbMix5"
                               << "Ltrb1";
        QTest::newRow("delays") << "ldbar4"
                                << "ldbar3"
                                << "ldbar5"
                                << "udRatio1";
        QTest::newRow("limiters") << "edRatio3"
                                  << "udRatio2"
                                  << "udRatio4"
                                  << "cbPola2";
        QTest::newRow("crossovers") << "OutUDHP3"
                                    << "cbHPSlop2"
                                    << "cbHPSlop4"
                                    << "bnByPass";
    }
    void missingControlEndsItsStep() {
        QFETCH(QString, missing);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, nextStep);
        CopyFixture f;
        f.editor.firstFillPending = false;
        // The control is deleted before any snapshot is taken, so paths built from sibling indexes
        // are the same in both reads.
        delete f.editor.findChild<QWidget*>(missing);
        QVERIFY(f.editor.findChild<QWidget*>(missing) == nullptr);
        // Returns what the snapshot records for the named control, or an empty string when no such
        // control exists.
        auto shown = [&f](const QString& name) {
            QWidget* w = f.editor.findChild<QWidget*>(name);
            return w != nullptr ? snapshot(f.editor).value(pathOf(w, &f.editor)) : QString();
        };
        const QString beforeWas = shown(before), afterWas = shown(after),
                      nextWas = shown(nextStep);
        // All three controls must exist and show something, or the comparisons below would prove
        // nothing.
        QVERIFY(!beforeWas.isEmpty() && !afterWas.isEmpty() && !nextWas.isEmpty());
        // The filled model is assigned only after the first reads, so the before and nextStep
        // controls change only if the load reaches them.
        f.model = fill::model();
        f.overview.ApplyToEditor();
        QVERIFY2(shown(before) != beforeWas, qPrintable(before));
        QCOMPARE(shown(after), afterWas);
        QVERIFY2(shown(nextStep) != nextWas, qPrintable(nextStep));
    }

    void cleanPresetName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        // The rows show the name cut at the first hyphen, dot or zero character. A name that was
        // cut is trimmed at both ends, while one with nothing to cut keeps its trailing spaces.
        QTest::newRow("cut at the hyphen") << "MY-SETUP"
                                           << "MY";
        QTest::newRow("leading hyphen") << "-SETUP"
                                        << "";
        QTest::newRow("trailing spaces kept") << "ROCK        "
                                              << "ROCK        ";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("cut, then trimmed") << " A B .x"
                                           << "A B";
        QTest::newRow("plus and star allowed") << "+Mix*2"
                                               << "+Mix*2";
        // The explicit length keeps the two zero characters in the string, which a plain literal
        // would end at.
        QTest::newRow("zero byte ends it") << QString::fromLatin1("Hall\0\0", 6) << "Hall";
    }
    void cleanPresetName() {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        QCOMPARE(TQZM418Device::CleanPresetName(name), clean);
    }

    void loadWritesThePresetLineAndCaption_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("line");
        // The name box holds at most 11 characters of the 12 the model keeps.
        QTest::newRow("U15 ROCK") << 25 << "ROCK"
                                  << "ROCK       "
                                  << "U15 :ROCK        ";
        // A name cut at its hyphen carries no padding in the line.
        QTest::newRow("U00, cut at the hyphen") << 10 << "Live-2"
                                                << "Live"
                                                << "U00 :Live";
        QTest::newRow("F03") << 3 << "Vocal"
                             << "Vocal      "
                             << "F03 : Vocal       ";
    }
    void loadWritesThePresetLineAndCaption() {
        QFETCH(int, preset);
        QFETCH(QString, name);
        QFETCH(QString, shownName);
        QFETCH(QString, line);
        CopyFixture f;
        f.model.presetNumber = preset;
        f.model.SetPresetName(name);
        f.overview.ApplyToEditor();
        QCOMPARE(f.editor.strip->presetText(), line);
        QCOMPARE(f.dialog.nameBox()->text(), shownName);
        // The fixture's link is unit 1, so the caption starts "<1> Device1". The rest is the
        // preset line exactly.
        QCOMPARE(f.overview.windowTitle(), QStringLiteral("<1> Device1   Current Preset: ") + line);
        // The strip cell index equals the preset number. A loaded user preset turns its cell lime,
        // and cells 0 to 9 stay red.
        QCOMPARE(f.editor.strip->cellColour(preset), preset > 9 ? lime : red);
    }

    void captionUnitNumber_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("caption");
        QTest::newRow("unit 7") << 7 << "<7> Device7   Current Preset: F00 : x";
        QTest::newRow("unit 32") << 32 << "<32> Device32   Current Preset: F00 : x";
        // The rows keep 7 and 32 and replace 40 and -1 with 1. The offline recall test below shows
        // unit 0 kept as "<0>".
        QTest::newRow("above 32") << 40 << "<1> Device1   Current Preset: F00 : x";
        QTest::newRow("negative") << -1 << "<1> Device1   Current Preset: F00 : x";
    }
    void captionUnitNumber() {
        QFETCH(int, unit);
        QFETCH(QString, caption);
        CopyFixture f;
        f.link.unitNumber = unit;
        f.overview.WriteCurrentPreset(QStringLiteral("F00 : x"));
        QCOMPARE(f.overview.windowTitle(), caption);
    }

    void storedMarksColourTheCells_data() {
        QTest::addColumn<bool>("transfer");
        QTest::newRow("no transfer") << false;
        QTest::newRow("during a transfer") << true;
    }
    void storedMarksColourTheCells() {
        QFETCH(bool, transfer);
        CopyFixture f;
        // Flags 2 and 44 should colour cells 12 and 54, following the k + 10 mapping.
        f.model.presetFlags[2] = 1;
        f.model.presetFlags[44] = 1;
        f.editor.strip->setCellColour(20, lime); // U10: no longer stored
        f.link.transfer = transfer;
        f.overview.MarkStoredPresets();
        QCOMPARE(f.editor.strip->cellColour(12), lime);
        QCOMPARE(f.editor.strip->cellColour(54), lime);
        // Outside a transfer, a cell whose flag is clear is reset to the button face colour;
        // during a transfer it keeps its lime.
        QCOMPARE(f.editor.strip->cellColour(20), transfer ? lime : PresetStrip::buttonFace());
        for (int n = 0; n < 10; ++n)
            QCOMPARE(f.editor.strip->cellColour(n), red);
    }

    // A load sends nothing, and leaves the editor able to send, the transfer mark cleared
    // and the meter poll as the page on show wants it.
    void loadSendsNothingAndEndsClean() {
        CopyFixture f;
        f.model = fill::model();
        f.editor.firstFillPending = false;
        // The limiters page is on show, so the meter poll must be running once the load ends.
        f.editor.selectPage(TfmXover418Form::LimitersPage);
        // The transfer mark is set before the load to show that the load clears it. clear()
        // empties what the link recorded so far.
        f.link.transfer = true;
        f.link.clear();
        f.overview.ApplyToEditor();
        QVERIFY(f.link.sends().empty());
        QVERIFY(!f.editor.suppressSend);
        QVERIFY(!f.editor.firstFillPending);
        QVERIFY(!f.link.transfer);
        QVERIFY(f.editor.metersRunning());
        // After the load, the editor's bypass flag is set and the strip's bypass panel is lowered.
        QVERIFY(f.editor.bypassActive);
        QVERIFY(f.editor.strip->bypassPanel()->isLowered());
        // Nothing went on the wire, so the load waited for nothing.
        QVERIFY(f.clock.pauses.empty());
    }

    void noLoadWhileAMarkerIsDragged() {
        CopyFixture f;
        f.model = fill::model();
        // With a band marker held, ApplyToEditor returns without touching the controls or the log.
        f.editor.grabbedBand = 2;
        const int before = f.get<TColorTrackBar>("Ltrb", 1)->value();
        f.overview.ApplyToEditor();
        QCOMPARE(f.get<TColorTrackBar>("Ltrb", 1)->value(), before);
        QVERIFY(f.log.isEmpty());
        // The file load refuses in the same way but logs one line, and it leaves the window
        // enabled.
        f.overview.ApplyFileToEditor();
        QCOMPARE(f.get<TColorTrackBar>("Ltrb", 1)->value(), before);
        QCOMPARE(f.log, QStringList{QStringLiteral("Peg hand change is true so return ")});
        QVERIFY(f.overview.isEnabled());
    }

    void offlineRecallOfF03FillsModelAndEditor() {
        CopyFixture f;
        f.wireStrip();
        // Unit 0 is the offline case: the recall fills the model from the factory template without
        // sending anything.
        f.link.unitNumber = 0;
        f.editor.firstFillPending = false;
        // A separate model loaded with factory preset 3 gives the values the editor and model are
        // compared against.
        LXover template3;
        template3.LoadFactoryPreset(3);
        // Recall mode is chosen first; picking cell 3 then recalls F03.
        f.editor.strip->bnRecallClick();
        f.editor.strip->stPreset9Click(3);
        QVERIFY(f.link.sends().empty());
        QCOMPARE(f.model.presetNumber, 3);
        QCOMPARE(QString::fromLatin1(f.model.GetPresetName().constData()),
                 QStringLiteral("2x3Way"));
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(f.get<QComboBox>("cbMix", n)->currentIndex(),
                     int(template3.mixSource[size_t(n - 1)]));
            // With the first fill already done, the list index equals the template's low-pass
            // slope code, as in the "after the first fill" crossover row.
            QCOMPARE(f.get<QComboBox>("cbLPSlop", n)->currentIndex(),
                     int(template3.xover[size_t(n - 1)].lpSlope));
        }
        // The template's name ends in zero bytes, where the cleaned name ends.
        QCOMPARE(f.editor.strip->presetText(), QStringLiteral("F03 : 2x3Way"));
        QCOMPARE(f.overview.windowTitle(),
                 QStringLiteral("<0> Device0   Current Preset: F03 : 2x3Way"));
        QVERIFY(!f.editor.suppressSend);
        QVERIFY(!f.link.transfer);
    }

    void storeIntoU00NamedLiveOnUnitOne() {
        CopyFixture f;
        f.wireStrip();
        f.editor.firstFillPending = false;
        // Slider value 80 - 44 writes gain 44 into model gain index 2, the inverse of the load's
        // conversion.
        f.get<TColorTrackBar>("Ltrb", 3)->setValue(80 - 44);
        // Clearing the link makes the send count below cover only the store.
        f.link.clear();
        f.editor.strip->bnStoreClick();
        // Cell 10 is U00. After the name is set, OK finishes the store, so model flag 0 and cell
        // 10 are both marked.
        f.editor.strip->stPreset9Click(10);
        f.dialog.nameBox()->setText(QStringLiteral("Live"));
        f.dialog.btnOKClick();
        QCOMPARE(f.overview.windowTitle(),
                 QStringLiteral("<1> Device1   Current Preset: U00 :Live"));
        QCOMPARE(f.editor.strip->presetText(), QStringLiteral("U00 :Live"));
        QCOMPARE(f.editor.strip->cellColour(10), lime);
        QCOMPARE(f.model.GetGain(2), 44);
        QCOMPARE(int(f.model.presetFlags[0]), 1);
        // The blocks sent carry the model's state, the edit included.
        const auto sends = f.link.sends();
        // The store sends ten blocks. Block k, after its first two bytes, must equal the state
        // image starting at byte 40 × k.
        QCOMPARE(sends.size(), size_t(10));
        const auto image = f.model.BuildStateImage();
        for (size_t k = 0; k < sends.size(); ++k)
            QVERIFY(std::equal(sends[k].payload.begin() + 2, sends[k].payload.end(),
                               image.begin() + 40 * long(k)));
    }

    void fileLoadReenablesTheWindow() {
        CopyFixture f;
        f.model = fill::model();
        // Unlike the case with a marker held, the file load fills the controls from the model,
        // here gain index 2 on slider 3.
        f.overview.ApplyFileToEditor();
        QVERIFY(f.overview.isEnabled());
        QCOMPARE(f.get<TColorTrackBar>("Ltrb", 3)->value(), 80 - fill::gains[2]);
    }
};

// QTEST_MAIN builds the application object and runs every private slot of TestCopies in order.
QTEST_MAIN(TestCopies)
#include "test_copies.moc"
