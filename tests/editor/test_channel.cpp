// The channel pages' handlers through their real controls: equaliser changes, the crossover
// steppers and slope lists, the crossover frequency texts, and the redraw after a load.
#include "ChannelEditor.h"
#include "EditorFixture.h"
#include "FFTDraw.h"
#include "Feq.h"
#include "Mroutine.h"
#include "PEQControl.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <cmath>

namespace {

// Command codes the recorded sends carry: an equaliser band change, the high-pass crossover and
// the low-pass crossover.
constexpr uint8_t ChgPeq = 0x08, HighPass = 0x0D, LowPass = 0x11;

// Largest magnitude in a curve; 0 means the curve is flat.
double maxAbs(const FEQ::Curve& c) {
    double m = 0;
    for (double v : c)
        m = std::max(m, std::fabs(v));
    return m;
}

// The plot's summed curve (plot 0).
std::vector<double> plotCurve(LFFt* plot, int id = 0) {
    // GetPlotY fills y with the values of the plot whose id is given.
    std::vector<double> y;
    plot->GetPlotY(y, id);
    return y;
}

} // namespace

class TestChannel : public QObject {
    Q_OBJECT

  private slots:
    void pagesHoldTheirControls_data();
    void pagesHoldTheirControls();
    void crossoverControlsBeforeTheFirstLoad();
    void equaliserFrequencySent_data();
    void equaliserFrequencySent();
    void bypassedBandSentAtZeroAndDrawnFlat();
    void highShelfSentAsTypeTwo();
    void outputFiveWritesOutputFourAndSendsChannelSix();
    void offlineChangeRedrawsOnly();
    void ignoredWhileLoading();
    void storedNotSentBeforeFirstFill();
    void highPassMayReachButNotPassTheLowPass();
    void lowPassMayNotGoBelowTheHighPass();
    void lowPassStepperWritesKHZ_data();
    void lowPassStepperWritesKHZ();
    void slopeChoiceSendsAndStores();
    void slopeListDiscardsTypedCharacters();
    void crossoverTexts_data();
    void crossoverTexts();
    void snapToATableStep_data();
    void snapToATableStep();
    void applyXoverFreq();
    void redrawChannelReadsFactorySlopesOneLower_data();
    void redrawChannelReadsFactorySlopesOneLower();
    void redrawChannelClampsOutOfRangeModelValues();
    void redrawChannelTakesTheBandsFromTheEqualiser();
};

void TestChannel::pagesHoldTheirControls_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("words");
    // Channels 0 and 1 are the inputs and channels 2 to 7 are Outputs 1 to 6.
    QTest::newRow("Input A") << 0 << "Input A";
    QTest::newRow("Input B") << 1 << "Input B";
    QTest::newRow("Output 1") << 2 << "Output 1";
    QTest::newRow("Output 6") << 7 << "Output 6";
}

// Every channel page holds its plot and equaliser; output pages hold both crossover groups
// with the 21 slopes; each control says in words what it is.
void TestChannel::pagesHoldTheirControls() {
    QFETCH(int, channel);
    QFETCH(QString, words);
    EditorFixture f;
    QWidget* page = f.editor.page(TfmXover418Form::channelPage(channel));
    // Control names are numbered from 1, hence channel + 1.
    auto* plot = page->findChild<LFFt*>(QStringLiteral("LFFt%1").arg(channel + 1));
    auto* peq = page->findChild<LMyPeq*>(QStringLiteral("LMyPeq%1").arg(channel + 1));
    QVERIFY(plot && peq);
    QCOMPARE(plot->accessibleName(), words + " response plot");
    // Input equalisers show 8 bands and output equalisers 5. Outputs still hold 7 curve sections:
    // slot 0 takes the high-pass, slot 6 the low-pass, and band b goes to slot b + 1.
    QCOMPARE(peq->CH_NUMBER(), channel < 2 ? 8 : 5);
    QCOMPARE(peq->height(), channel < 2 ? 230 : 177);
    QCOMPARE(f.editor.channels[size_t(channel)]->curves().SectionCount(), channel < 2 ? 8 : 7);
    QCOMPARE(peq->ValueBox(2, 2)->accessibleName(), words + " band 3 gain");
    // For outputs n is the output number 1 to 6 used in the crossover control names; for inputs n
    // is -1 or 0, and no such controls are found.
    const int n = channel - 1;
    auto* hp = page->findChild<QComboBox*>(QStringLiteral("cbHPSlop%1").arg(n));
    auto* lp = page->findChild<QComboBox*>(QStringLiteral("cbLPSlop%1").arg(n));
    QStringList titles;
    for (auto* g : page->findChildren<QGroupBox*>())
        if (!qobject_cast<LMyPeq*>(g)) titles << g->title();
    titles.sort();
    if (channel < 2) {
        QVERIFY(titles.isEmpty());
        QVERIFY(!hp && !lp);
        return;
    }
    QCOMPARE(titles, (QStringList{"HighPassFilter", "LowPassFilter"}));
    QVERIFY(hp && lp);
    QCOMPARE(hp->accessibleName(), words + " high-pass slope");
    QCOMPARE(lp->accessibleName(), words + " low-pass slope");
    QCOMPARE(hp->count(), 21);
    QCOMPARE(hp->itemText(0), QStringLiteral("BYPASS "));
    QCOMPARE(hp->itemText(10), QStringLiteral("Link/Riley -24dB/oct "));
    QCOMPARE(lp->itemText(20), QStringLiteral("Link/Riley -48dB/oct"));
    // At least 118 pixels, and wide enough for the longest slope.
    // A page not on show is not laid out: bring this one up before measuring its list.
    if (auto* tabs = page->window()->findChild<QTabWidget*>(QStringLiteral("pageControl")))
        tabs->setCurrentWidget(page);
    // A page that is not on show is not laid out, so the window is shown and events are processed
    // before any widths are measured.
    page->parentWidget()->window()->show();
    QCoreApplication::processEvents();
    QVERIFY(hp->width() >= 118);
    QStyleOptionComboBox option;
    option.initFrom(hp);
    const QRect text =
        hp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, hp);
    // The edit field of the list must fit the text of item 18, measured in the list's own font.
    QVERIFY(text.width() >= hp->fontMetrics().horizontalAdvance(hp->itemText(18)));
    auto* step = page->findChild<LUpDown*>(QStringLiteral("OutUDLP%1").arg(n));
    QVERIFY(step);
    QCOMPARE(step->accessibleName(), words + " low-pass frequency stepper");
    // Stepper positions are table steps minus 170, so -170 to 130 covers steps 0 to 300: 19.7 Hz
    // to 20160 Hz.
    QCOMPARE(step->Min(), -170);
    QCOMPARE(step->Max(), 130);
}

void TestChannel::crossoverControlsBeforeTheFirstLoad() {
    EditorFixture f;
    for (int n = 1; n <= 6; ++n) {
        // Before the first load the boxes hold texts with a space before the unit, unlike the form
        // WriteXoverFreq writes.
        QCOMPARE(f.get<QLineEdit>("edHpOut", n)->text(), QStringLiteral("19.7 Hz"));
        QCOMPARE(f.get<QLineEdit>("edLpOut", n)->text(), QStringLiteral("20.16 KHz"));
        QVERIFY(f.get<QLineEdit>("edHpOut", n)->isReadOnly());
        QCOMPARE(f.get<LUpDown>("OutUDHP", n)->Position(), -170);
        QCOMPARE(f.get<LUpDown>("OutUDLP", n)->Position(), 130);
        QCOMPARE(f.get<QComboBox>("cbHPSlop", n)->currentIndex(), 0);
        QCOMPARE(f.get<QComboBox>("cbLPSlop", n)->currentIndex(), 0);
    }
}

void TestChannel::equaliserFrequencySent_data() {
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("hz");
    QTest::addColumn<Bytes>("payload");
    // Gain 0 dB is step 24, Q 3 is index 35, Peak is type 0.
    QTest::newRow("977.2 Hz") << 1 << 2 << 977.2 << Bytes{0, 2, 24, 0x00, 0xA9, 35, 0, 0};
    QTest::newRow("19.7 Hz") << 2 << 7 << 19.7 << Bytes{1, 7, 24, 0x00, 0x00, 35, 0, 0};
    QTest::newRow("20160 Hz") << 3 << 0 << 20160.0 << Bytes{2, 0, 24, 0x01, 0x2C, 35, 0, 0};
    QTest::newRow("1 kHz on Output 6") << 8 << 4 << 1000.0 << Bytes{7, 4, 24, 0x00, 0xAA, 35, 0, 0};
}

// A frequency set in the equaliser control goes out as its step, paced 50 ms, inside the
// bracket; the model takes the band.
void TestChannel::equaliserFrequencySent() {
    QFETCH(int, N);
    QFETCH(int, band);
    QFETCH(double, hz);
    QFETCH(Bytes, payload);
    EditorFixture f;
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", N);
    // Setting the value through the control runs the same handler an operator's edit would.
    peq->SetFreqValue(band, hz);
    const auto sent = f.sends();
    // Only one send is recorded; the bracket events around it are checked separately in
    // link.events.
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].code, ChgPeq);
    QCOMPARE(sent[0].deviceId, uint8_t(1));
    QCOMPARE(sent[0].payload, payload);
    QCOMPARE(sent[0].kind, RecordingLink::Event::SendPaced);
    QCOMPARE(sent[0].pauseMs, 50);
    QVERIFY(!sent[0].useSleep);
    QVERIFY(bracketed(f.link.events));
    // The frequency step is rebuilt from bytes 3 and 4 as high byte × 256 + low byte.
    const int step = payload[3] * 256 + payload[4];
    // The model addresses input channels as group 0, index N − 1, and outputs as group 1, index N
    // − 3.
    const PeqBand stored = N <= 2 ? f.model.GetPeq(0, N - 1, band) : f.model.GetPeq(1, N - 3, band);
    QCOMPARE(stored.freqIndex, step);
    QCOMPARE(stored.gainIndex, 24);
    // The slot's marker moved to the new frequency.
    const int slot = N <= 2 ? band : band + 1;
    // The section keeps the frequency exactly as set, not a value rebuilt from its step.
    QCOMPARE(f.editor.channels[size_t(N - 1)]->curves().Section(slot).params().freq, hz);
}

void TestChannel::bypassedBandSentAtZeroAndDrawnFlat() {
    EditorFixture f;
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 1);
    Channel& curves = f.editor.channels[0]->curves();
    peq->SetFreqValue(3, 1000.0);
    peq->SetGainValue(3, 6.0);
    // Gain step = (dB + 12) × 2, so +6 dB gives 36.
    QCOMPARE(f.link.lastSend()->payload[2], uint8_t(36)); // +6 dB
    QVERIFY(maxAbs(curves.Section(3).curve()) > 5.9);
    // The earlier sends are cleared so only those caused by the bypass click are checked.
    f.link.clear();
    QTest::mouseClick(peq->BypassBox(3), Qt::LeftButton);
    QVERIFY(peq->GetBypassValue(3));
    QCOMPARE(peq->GetGainValue(3), 6.0); // the control keeps the gain
    const auto sent = f.sends();
    QVERIFY(!sent.empty());
    for (const auto& e : sent)
        QCOMPARE(e.payload, (Bytes{0, 3, 24, 0x00, 0xAA, 35, 0, 1}));
    // The curve section drops to 0 dB even though the control still shows 6 dB.
    QCOMPARE(curves.Section(3).params().gain, 0.0);
    QCOMPARE(maxAbs(curves.Section(3).curve()), 0.0);
    // Every band is flat now, so is the plotted sum.
    const std::vector<double> sum = plotCurve(f.get<LFFt>("LFFt", 1));
    // The plotted sum holds one value per grid point.
    QCOMPARE(sum.size(), size_t(FEQ::Points));
    for (double v : sum)
        QCOMPARE(v, 0.0);
    QCOMPARE(int(f.model.GetPeq(0, 0, 3).bypass), 1);
    // The model stores gain step 24, not the 6 dB the control shows.
    QCOMPARE(f.model.GetPeq(0, 0, 3).gainIndex, 24);
}

void TestChannel::highShelfSentAsTypeTwo() {
    EditorFixture f;
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 4); // Output 2
    peq->setTypeValue(1, 2);
    // After setTypeValue(1, 2) the control reports index 3, while the send and the model carry
    // type 2 and the curve section becomes a high shelf.
    QCOMPARE(peq->GetTypeIndex(1), 3);
    const auto* sent = f.link.lastSend();
    QVERIFY(sent);
    // Byte 0 is 3, the channel index of Output 2 (control 4, minus 1).
    QCOMPARE(sent->payload[0], uint8_t(3));
    QCOMPARE(sent->payload[1], uint8_t(1));
    QCOMPARE(sent->payload[6], uint8_t(2));
    QCOMPARE(int(f.model.GetPeq(1, 1, 1).type), 2);
    // Band 1 of an output is drawn in slot 2, one past slot 0, which holds the high-pass.
    QCOMPARE(f.editor.channels[3]->curves().Section(2).params().type, int(FEQ_HIGH_SHELF));
}

void TestChannel::outputFiveWritesOutputFourAndSendsChannelSix() {
    EditorFixture f;
    // LMyPeq7 is channel 6, so the send carries 6. In the model it is output index 4 (7 − 3),
    // while index 3 must stay unchanged.
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 7);
    const PeqBand before = f.model.GetPeq(1, 3, 2);
    // ValueBox(2, 2) is band 3's gain, and one click up moves it by one step: 24 to 25.
    QTest::mouseClick(peq->Stepper(2, 2)->UpButton(), Qt::LeftButton); // gain +0.5 dB
    const auto* sent = f.link.lastSend();
    QVERIFY(sent);
    QCOMPARE(sent->payload[0], uint8_t(6));
    QCOMPARE(sent->payload[1], uint8_t(2));
    QCOMPARE(sent->payload[2], uint8_t(25));
    QCOMPARE(f.model.GetPeq(1, 4, 2).gainIndex, 25);
    QCOMPARE(f.model.GetPeq(1, 4, 2).freqIndex, 170); // band 3 of an output starts at 1 kHz
    QVERIFY(f.model.GetPeq(1, 3, 2) == before);
}

void TestChannel::offlineChangeRedrawsOnly() {
    EditorFixture f;
    // Unit number 0 puts the link off line, whereas the fixture sets unit 1.
    f.link.unitNumber = 0;
    const LXover before = f.model;
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 5); // Output 3
    peq->SetGainValue(0, -4.5);
    QVERIFY(f.sends().empty());
    QVERIFY(f.link.events.empty());
    // Off line the model still takes the band (gain step (−4.5 + 12) × 2 = 15); only that one.
    QCOMPARE(f.model.GetPeq(1, 2, 0).gainIndex, 15);
    // Every band of that output except band 0 must equal its value before the change.
    for (int b = 1; b < LXover::kOutBands; ++b)
        QVERIFY(f.model.GetPeq(1, 2, b) == before.GetPeq(1, 2, b));
    // Band 0 of an output is drawn in slot 1.
    QCOMPARE(f.editor.channels[4]->curves().Section(1).params().gain, -4.5);
    const std::vector<double> sum = plotCurve(f.get<LFFt>("LFFt", 5));
    // A -4.5 dB band pulls the plotted sum below -4.4 dB somewhere on the grid.
    QVERIFY(*std::min_element(sum.begin(), sum.end()) < -4.4);
}

// While the overview loads the controls the equaliser's change is left alone: the control
// shows the model, and the load redraws everything at its end.
void TestChannel::ignoredWhileLoading() {
    EditorFixture f;
    f.editor.firstFillPending = false;
    // suppressSend stands for the state during a load: the handler neither sends, stores nor
    // redraws.
    f.editor.suppressSend = true;
    const PeqBand before = f.model.GetPeq(0, 1, 1);
    f.get<LMyPeq>("LMyPeq", 2)->SetGainValue(1, 3.0);
    QVERIFY(f.link.events.empty());
    // The curve section still holds its earlier 0 dB.
    QCOMPARE(f.editor.channels[1]->curves().Section(1).params().gain, 0.0);
    QVERIFY(f.model.GetPeq(0, 1, 1) == before);
}

// Before the first fill the operator's change is an edit like any other: drawn and stored in
// the model through the edit path, and not sent.
void TestChannel::storedNotSentBeforeFirstFill() {
    EditorFixture f;
    f.editor.firstFillPending = true;
    f.get<LMyPeq>("LMyPeq", 2)->SetGainValue(1, 3.0);
    QVERIFY(f.link.events.empty());
    QCOMPARE(f.editor.channels[1]->curves().Section(1).params().gain, 3.0);
    // (3 + 12) × 2 = 30.
    QCOMPARE(f.model.GetPeq(0, 1, 1).gainIndex, 30); // +3 dB
}

// Output 2's low-pass at step 180: its high-pass may step up from 179 to 180 (equal), not
// to 181.
void TestChannel::highPassMayReachButNotPassTheLowPass() {
    EditorFixture f;
    // XoverParams fields as these tests use them: high-pass step, low-pass step, high-pass slope,
    // low-pass slope.
    f.model.xover[1] = XoverParams{179, 180, 8, 3};
    auto* hp = f.get<LUpDown>("OutUDHP", 2);
    // Positions are table steps minus 170, so position 10 is step 180.
    f.get<LUpDown>("OutUDLP", 2)->SetPosition(180 - 170);
    hp->SetPosition(179 - 170);
    QTest::mouseClick(hp->UpButton(), Qt::LeftButton);
    // One click takes the high-pass from step 179 to step 180, position 10, equal to the low-pass.
    QCOMPARE(hp->Position(), 10);
    const auto sent = f.sends();
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].code, HighPass);
    QCOMPARE(sent[0].kind, RecordingLink::Event::Send);
    // The payload holds the output index, the step as high byte 0 and low byte 180, and the
    // high-pass slope 8.
    QCOMPARE(sent[0].payload, (Bytes{1, 0, 180, 8}));
    QVERIFY(bracketed(f.link.events));
    QCOMPARE(f.model.xover[1], (XoverParams{180, 180, 8, 3}));
    // Step 180 is 1260 Hz; the arguments are the output index and 0 for the high-pass.
    QCOMPARE(f.editor.GetXoverFreq(1, 0), 1260.0);
    QCOMPARE(f.get<QLineEdit>("edHpOut", 2)->text(), QStringLiteral("1.26KHz"));
    // Output 2 is channel 3, and slot 0 is its high-pass.
    QCOMPARE(f.editor.channels[3]->curves().Section(0).params().freq, 1260.0);

    f.link.clear();
    // At the low-pass's step a second click leaves the position, the model and the link untouched.
    QTest::mouseClick(hp->UpButton(), Qt::LeftButton);
    QCOMPARE(hp->Position(), 10);
    QVERIFY(f.link.events.empty());
    QCOMPARE(f.model.xover[1], (XoverParams{180, 180, 8, 3}));
    QCOMPARE(f.editor.GetXoverFreq(1, 0), 1260.0);
}

void TestChannel::lowPassMayNotGoBelowTheHighPass() {
    EditorFixture f;
    // xover[4] is Output 5, with the high-pass at step 120 and the low-pass one step above it.
    f.model.xover[4] = XoverParams{120, 121, 0, 20};
    f.get<LUpDown>("OutUDHP", 5)->SetPosition(120 - 170);
    auto* lp = f.get<LUpDown>("OutUDLP", 5);
    lp->SetPosition(121 - 170);
    QTest::mouseClick(lp->DownButton(), Qt::LeftButton);
    QCOMPARE(lp->Position(), -50);
    // The low-pass may come down to 120, equal to the high-pass; the last byte carries the
    // low-pass slope 20.
    QCOMPARE(f.link.lastSend()->payload, (Bytes{4, 0, 120, 20}));
    QCOMPARE(f.link.lastSend()->code, LowPass);
    f.link.clear();
    QTest::mouseClick(lp->DownButton(), Qt::LeftButton);
    QCOMPARE(lp->Position(), -50);
    QVERIFY(f.link.events.empty());
    QCOMPARE(f.model.xover[4].lpFreqIndex, 120);
}

void TestChannel::lowPassStepperWritesKHZ_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("hz");
    QTest::newRow("2010 Hz") << 200 << "2.01KHZ" << 2010.0;
    QTest::newRow("20160 Hz") << 300 << "20.16KHZ" << 20160.0;
    QTest::newRow("500 Hz") << 140 << "0.50KHZ" << 500.0;
}

// The low-pass stepper writes its box in capitals, in kHz even below 1 kHz.
void TestChannel::lowPassStepperWritesKHZ() {
    QFETCH(int, step);
    QFETCH(QString, text);
    QFETCH(double, hz);
    EditorFixture f;
    auto* lp = f.get<LUpDown>("OutUDLP", 1);
    // The stepper is set one step below the target and then clicked up, so the handler runs for
    // the wanted step. For example, step 200 starts at position 29 and the click takes it to 30.
    lp->SetPosition(step - 170 - 1);
    QTest::mouseClick(lp->UpButton(), Qt::LeftButton);
    QCOMPARE(f.get<QLineEdit>("edLpOut", 1)->text(), text);
    // The arguments are output index 0 and 1 for the low-pass.
    QCOMPARE(f.editor.GetXoverFreq(0, 1), hz);
    // The low-pass step travels in bytes 1 and 2 as high byte × 256 + low byte: 300 is 1, 44.
    QCOMPARE(f.link.lastSend()->payload[1] * 256 + f.link.lastSend()->payload[2], step);
}

// "Link/Riley -24dB/oct " chosen in Output 2's low-pass list, online.
void TestChannel::slopeChoiceSendsAndStores() {
    EditorFixture f;
    f.model.xover[1] = XoverParams{40, 250, 3, 0}; // the low-pass at 6350 Hz
    auto* list = f.get<QComboBox>("cbLPSlop", 2);
    QVERIFY(list);
    // setCurrentIndex from code is not an operator's choice, so nothing goes out; the Down key
    // then moves to index 10, and that choice is sent.
    list->setCurrentIndex(9);
    QVERIFY(f.link.events.empty()); // set by the program: no choice made
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QStringLiteral("Link/Riley -24dB/oct "));
    const auto sent = f.sends();
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].code, LowPass);
    QCOMPARE(sent[0].kind, RecordingLink::Event::Send);
    // The payload holds output index 1, step 250 in two bytes, and the new low-pass slope 10.
    QCOMPARE(sent[0].payload, (Bytes{1, 0, 250, 10}));
    QVERIFY(bracketed(f.link.events));
    QCOMPARE(int(f.model.xover[1].lpSlope), 10);
    QCOMPARE(int(f.model.xover[1].hpSlope), 3); // only the low-pass changed
    // The low-pass slot now holds that design at the stored corner.
    Channel expected(7, 255);
    // The expected curve is designed separately with the same slope, corner and slot 6, then
    // compared point for point.
    QVERIFY(DesignCrossover(false, 10, 6350.0, 6, expected));
    QVERIFY(f.editor.channels[3]->curves().Section(6).curve() == expected.Section(6).curve());
}

void TestChannel::slopeListDiscardsTypedCharacters() {
    EditorFixture f;
    auto* list = f.get<QComboBox>("cbHPSlop", 3);
    QVERIFY(list);
    // Typed text neither changes the selection from BYPASS nor sends anything.
    QTest::keyClicks(list, QStringLiteral("Bessel"));
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY(f.link.events.empty());
}

void TestChannel::crossoverTexts_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<QString>("text");
    // Below 1 kHz the text is in Hz with one decimal; from 1 kHz on it is in KHz with two
    // decimals.
    QTest::newRow("19.7 Hz") << 19.7 << "19.7Hz";
    QTest::newRow("250 Hz") << 250.0 << "250.0Hz";
    QTest::newRow("977.2 Hz") << 977.2 << "977.2Hz";
    QTest::newRow("1 kHz") << 1000.0 << "1.00KHz";
    QTest::newRow("2010 Hz") << 2010.0 << "2.01KHz";
    QTest::newRow("20160 Hz") << 20160.0 << "20.16KHz";
}

void TestChannel::crossoverTexts() {
    QFETCH(double, hz);
    QFETCH(QString, text);
    QLineEdit box;
    // WriteXoverFreq is static, so a bare line edit is enough and no editor is needed.
    TfmXover418Form::WriteXoverFreq(&box, hz);
    QCOMPARE(box.text(), text);
}

void TestChannel::snapToATableStep_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("snapped");
    // Frequencies outside the table are held to its ends, 19.7 Hz and 20160 Hz.
    QTest::newRow("below the table") << 5.0 << 19.7;
    QTest::newRow("19.7") << 19.7 << 19.7;
    // 252 is 2 Hz from 250.0 and 3.8 Hz from 255.8, so it snaps down; 254 is 1.8 Hz from 255.8, so
    // it snaps up.
    QTest::newRow("between 250.0 and 255.8, nearer 250") << 252.0 << 250.0;
    QTest::newRow("between 250.0 and 255.8, nearer 255.8") << 254.0 << 255.8;
    // The table has no 2000 Hz step; 2010 Hz is the nearest.
    QTest::newRow("2000 Hz, the octave point") << 2000.0 << 2010.0;
    QTest::newRow("1000.04 Hz") << 1000.04 << 1000.0;
    QTest::newRow("above the table") << 30000.0 << 20160.0;
}

void TestChannel::snapToATableStep() {
    QFETCH(double, hz);
    QFETCH(double, snapped);
    QCOMPARE(TfmXover418Form::SnapXoverFreq(hz), snapped);
}

// ApplyXoverFreq shows a crossover: it moves the stepper without asking its owner and writes
// the snapped frequency; the model and the link are left alone.
void TestChannel::applyXoverFreq() {
    EditorFixture f;
    const XoverParams before = f.model.xover[3];
    auto* step = f.get<LUpDown>("OutUDLP", 4);
    auto* box = f.get<QLineEdit>("edLpOut", 4);
    // 2003 Hz snaps to 2010 Hz and is written as 2.01KHz, while the stepper goes to the position
    // given, 20.
    f.editor.ApplyXoverFreq(step, box, 1, 20, 2003.0);
    QCOMPARE(step->Position(), 20);
    QCOMPARE(box->text(), QStringLiteral("2.01KHz"));
    QCOMPARE(f.model.xover[3], before);
    QVERIFY(f.link.events.empty());
}

void TestChannel::redrawChannelReadsFactorySlopesOneLower_data() {
    QTest::addColumn<int>("preset");
    QTest::addColumn<bool>("firstFill");
    QTest::addColumn<int>("hpDrawn");
    QTest::addColumn<int>("lpDrawn");
    // The model holds high-pass slope 9, low-pass slope 0.
    QTest::newRow("factory preset, first load") << 3 << true << 8 << 0;
    QTest::newRow("user preset, first load") << 12 << true << 9 << 0;
    QTest::newRow("factory preset, later load") << 3 << false << 9 << 0;
}

void TestChannel::redrawChannelReadsFactorySlopesOneLower() {
    QFETCH(int, preset);
    QFETCH(bool, firstFill);
    QFETCH(int, hpDrawn);
    QFETCH(int, lpDrawn);
    EditorFixture f;
    f.model.presetNumber = preset;
    f.model.xover[2] = XoverParams{200, 300, 9, 0};
    f.editor.firstFillPending = firstFill;
    // FinishLoad redraws every channel from the model and clears firstFillPending.
    f.editor.FinishLoad();
    QVERIFY(!f.editor.firstFillPending);
    Channel expected(7, 255);
    // xover[2] is Output 3, drawn in channels[4]; step 200 is 2010 Hz and step 300 is 20160 Hz.
    QVERIFY(DesignCrossover(true, hpDrawn, 2010.0, 0, expected));
    QVERIFY(DesignCrossover(false, lpDrawn, 20160.0, 6, expected));
    Channel& curves = f.editor.channels[4]->curves();
    QVERIFY(curves.Section(0).curve() == expected.Section(0).curve());
    QVERIFY(curves.Section(6).curve() == expected.Section(6).curve());
    QCOMPARE(curves.Section(0).params().freq, 2010.0);
    QVERIFY(f.link.events.empty()); // a load sends nothing
}

void TestChannel::redrawChannelClampsOutOfRangeModelValues() {
    EditorFixture f;
    f.model.presetNumber = 20;
    // Out-of-range values are clamped: step -40 to 0 (19.7 Hz), step 900 to 300 (20160 Hz), and
    // slopes 77 and 255 to 20, the last list index.
    f.model.xover[5] = XoverParams{-40, 900, 77, 255};
    f.editor.FinishLoad();
    Channel expected(7, 255);
    QVERIFY(DesignCrossover(true, 20, 19.7, 0, expected));
    QVERIFY(DesignCrossover(false, 20, 20160.0, 6, expected));
    Channel& curves = f.editor.channels[7]->curves();
    QVERIFY(curves.Section(0).curve() == expected.Section(0).curve());
    QVERIFY(curves.Section(6).curve() == expected.Section(6).curve());
}

void TestChannel::redrawChannelTakesTheBandsFromTheEqualiser() {
    EditorFixture f;
    f.editor.suppressSend = true; // as during a load
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 2);
    peq->SetGainValue(5, -6.0);
    peq->SetFreqValue(5, 100.0);
    peq->SetQValue(5, 1.0);
    peq->setTypeValue(5, 1);
    // With sends suppressed the band's change has not reached the curve yet.
    QCOMPARE(f.editor.channels[1]->curves().Section(5).params().gain, 0.0); // not yet
    f.editor.FinishLoad();
    const FEQParams& s = f.editor.channels[1]->curves().Section(5).params();
    QCOMPARE(s.gain, -6.0);
    // 100 Hz comes back as 99.2 Hz, so the equaliser holds the frequency at one of its own steps.
    QCOMPARE(s.freq, 99.2);
    QCOMPARE(s.q, 1.0);
    QCOMPARE(s.type, int(FEQ_LOW_SHELF));
    // A low shelf of -6 dB: about -6 dB at the grid's low end.
    QVERIFY(std::fabs(f.editor.channels[1]->curves().Section(5).curve()[0] + 6.0) < 0.1);
    QVERIFY(f.link.events.empty());
}

QTEST_MAIN(TestChannel)
#include "test_channel.moc"
