// Dragging the markers of a channel plot with mouse events sent to the real plot: band
// markers take the pointer's frequency and whole-dB gain within +-12 dB, crossover markers
// only its frequency and never pass each other, and commands go out only while the button
// is held, each paced 50 ms.
#include "ChannelEditor.h"
#include "EditorFixture.h"
#include "FFTDraw.h"
#include "Feq.h"
#include "PEQControl.h"
#include "PeqSteps.h"
#include "PlotMarkerAccessible.h"
#include "UpDown.h"

#include <QAccessible>
#include <QLineEdit>

#include <cmath>

namespace {

constexpr uint8_t ChgPeq = 0x08, HighPass = 0x0D, LowPass = 0x11;

// Pixels of a channel plot from plot values, by the drag geometry: the plot area's left and
// top edges are XMin and YMax; the vertical value counts dB downwards from -18 at the top.
struct PlotPixels {
    LFFt* plot;

    int x(double u) const {
        const QRect r = plot->PlotRect();
        return r.left() + int(std::lround((u - plot->XMin()) / (plot->XMax() - plot->XMin()) *
                                          plot->GetPlotWidth()));
    }
    int xOfHz(double hz) const { return x(FEQ::PlotX(hz)); }
    // The first pixel row whose value truncates to v (v from -18 at the top to 18).
    int y(int v) const {
        const int h = plot->GetPlotHeight();
        return plot->PlotRect().top() + int(std::ceil(h * (v + 18) / 36.0));
    }
    int yOfDb(int dB) const { return y(-dB); }
    QPoint marker(int slot, double gain) const {
        return {x(plot->GetBlockPos(slot).x()), yOfDb(int(gain))};
    }
    int left() const { return plot->PlotRect().left(); }
    int right() const { return plot->PlotRect().left() + plot->GetPlotWidth() - 1; }
    int top() const { return plot->PlotRect().top(); }
    int bottom() const { return plot->PlotRect().top() + plot->GetPlotHeight() - 1; }
};

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, at, button, button);
}
void moveTo(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    mouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
void release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// An online editor on show at a channel's page, its plot laid out.
struct DragFixture : EditorFixture {
    LFFt* plot = nullptr;
    PlotPixels px{nullptr};
    Channel* curves = nullptr;

    explicit DragFixture(int channel) {
        editor.show();
        editor.selectPage(TfmXover418Form::channelPage(channel));
        plot = editor.control<LFFt>(QStringLiteral("LFFt"), channel + 1);
        QCoreApplication::processEvents(); // the page's layout gives the plot its size
        plot->repaint();                   // and the plot lays its pages out at that size
        px.plot = plot;
        curves = &editor.channels[size_t(channel)]->curves();
        link.clear();
    }
    const FEQParams& slot(int i) const { return curves->Section(i).params(); }
};

bool eachPacedAndBracketed(const std::vector<RecordingLink::Event>& events) {
    for (const auto& e : events)
        if ((e.kind == RecordingLink::Event::Send || e.kind == RecordingLink::Event::SendPaced) &&
            (e.kind != RecordingLink::Event::SendPaced || e.pauseMs != 50 || e.useSleep))
            return false;
    return bracketed(events);
}

// Whether two recordings hold the same calls: the same frames by the same paths with the
// same pauses, and the gates switched alike around them.
bool sameEvents(const std::vector<RecordingLink::Event>& a,
                const std::vector<RecordingLink::Event>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].deviceId != b[i].deviceId || a[i].code != b[i].code ||
            a[i].payload != b[i].payload || a[i].pauseMs != b[i].pauseMs ||
            a[i].useSleep != b[i].useSleep)
            return false;
    return true;
}

// A channel page on show whose plot has the keyboard focus, band k of its equaliser set to
// the frequency step and gain through the equaliser control, an output's crossovers at the
// high-pass step 110 (250 Hz, slope 3) and the low-pass step 300 (slope 8).
struct KeyFixture : DragFixture {
    KeyFixture(int channel, int band, int step, double gain) : DragFixture(channel) {
        if (channel >= 2) {
            const int n = channel - 1;
            model.xover[size_t(n - 1)] = XoverParams{110, 300, 3, 8};
            editor.ApplyXoverFreq(get<LUpDown>("OutUDHP", n), get<QLineEdit>("edHpOut", n), 0,
                                  110 - 170, PeqFreqTable[110]);
            editor.ApplyXoverFreq(get<LUpDown>("OutUDLP", n), get<QLineEdit>("edLpOut", n), 1,
                                  300 - 170, PeqFreqTable[300]);
        }
        editor.channels[size_t(channel)]->RedrawChannel();
        get<LMyPeq>("LMyPeq", channel + 1)->SetGainFreq(band, PeqFreqTable[size_t(step)], gain);
        plot->setFocus(Qt::TabFocusReason);
        link.clear();
    }
};

} // namespace

class TestDrag : public QObject {
    Q_OBJECT

  private slots:
    void inputMarkerToTheEdges_data();
    void inputMarkerToTheEdges();
    void negativeMarkerHeldAtTheZeroLine();
    void lowPassStopsAtTheHighPass();
    void highPassStopsAtTheLowPass();
    void sendsOnlyWhileTheButtonIsHeld();
    void offlineDragRedrawsOnly();
    void highestSlotWinsAndCursorsTell();
    void storedNotSentBeforeTheFirstFill();
    void keysSendWhatTheEquivalentDragSends_data();
    void keysSendWhatTheEquivalentDragSends();
    void keysStopAtTheEndsAndCrossoversMoveAcrossOnly_data();
    void keysStopAtTheEndsAndCrossoversMoveAcrossOnly();
    void halfDecibelBandStepsToWholeDecibels();
    void markersAreChosenByTheirKeysAndReadByName();
    void assistiveTechnologyMovesTheMarkerAsTheKeysDo();
    void focusedMarkerIsDrawnInARing();
    void keysStoreNotSendBeforeTheFirstFill();
};

void TestDrag::inputMarkerToTheEdges_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("gainIndex");
    QTest::addColumn<int>("freqIndex");
    QTest::newRow("top edge at 1 kHz: +12 dB") << "top" << 48 << 170;
    QTest::newRow("bottom edge at 1 kHz: -12 dB") << "bottom" << 0 << 170;
    QTest::newRow("left edge at 0 dB: 19.7 Hz") << "left" << 24 << 0;
    QTest::newRow("right edge at 0 dB: 20.16 kHz") << "right" << 24 << 300;
}

// Input A's band 3 marker (slot 2) dragged to an edge of the plot area.
void TestDrag::inputMarkerToTheEdges() {
    QFETCH(QString, where);
    QFETCH(int, gainIndex);
    QFETCH(int, freqIndex);
    DragFixture f(0);
    // Just above 1 kHz: below it the step search looks among the steps under 1 kHz only.
    QPoint to(f.px.xOfHz(1010.0), f.px.yOfDb(0));
    if (where == "top") to.setY(f.px.top());
    if (where == "bottom") to.setY(f.px.bottom());
    if (where == "left") to.setX(f.px.left());
    if (where == "right") to.setX(f.px.right());
    press(f.plot, f.px.marker(2, 0.0));
    QCOMPARE(f.editor.grabbedBand, 2);
    QCOMPARE(f.plot->FocusedBlock(), 2); // the keys would go on with it
    QVERIFY(f.editor.suppressSend);
    moveTo(f.plot, to);
    const auto sent = f.sends();
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].code, ChgPeq);
    QCOMPARE(sent[0].payload, (Bytes{0, 2, uint8_t(gainIndex), uint8_t(freqIndex >> 8),
                                     uint8_t(freqIndex & 0xFF), 35, 0, 0}));
    QVERIFY(eachPacedAndBracketed(f.link.events));
    const double dB = (gainIndex - 24) * 0.5;
    QCOMPARE(f.slot(2).gain, dB);
    QCOMPARE(f.slot(2).freq, PeqFreqTable[size_t(freqIndex)]);
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 1);
    QCOMPARE(peq->GetGainValue(2), dB);
    QCOMPARE(peq->GetFreqValue(2), PeqFreqTable[size_t(freqIndex)]);
    QCOMPARE(f.model.GetPeq(0, 0, 2), (PeqBand{freqIndex, gainIndex, 35, 0, 0}));
    QCOMPARE(f.plot->GetBlockPos(2).y(), int(dB));
    // The Global page follows: Input A's curve there is the channel's new sum.
    std::vector<double> global;
    QVERIFY(f.get<LFFt>("LFFt", 9)->GetPlotY(global, 0));
    const FEQ::Curve& sum = f.curves->Sum();
    QVERIFY(global == std::vector<double>(sum.begin(), sum.end()));
    release(f.plot, to);
    QVERIFY(!f.editor.suppressSend);
    QCOMPARE(f.editor.grabbedBand, -1);
}

// A marker of negative gain held at the 0 dB line stays at -1 dB; one step higher it
// reaches 0 dB.
void TestDrag::negativeMarkerHeldAtTheZeroLine() {
    DragFixture f(3); // Output 2
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 4);
    peq->SetGainValue(2, -1.0); // band 3 = slot 3
    QCOMPARE(f.slot(3).gain, -1.0);
    f.link.clear();
    const int x = f.px.x(f.plot->GetBlockPos(3).x());
    press(f.plot, QPoint(x, f.px.yOfDb(0)));
    QCOMPARE(f.editor.grabbedBand, 3);
    moveTo(f.plot, QPoint(x, f.px.yOfDb(0)));
    QCOMPARE(f.slot(3).gain, -1.0);
    const std::size_t held = f.sends().size();
    moveTo(f.plot, QPoint(x, f.px.yOfDb(0) + 2)); // a little lower, still in the same dB row
    QCOMPARE(f.slot(3).gain, -1.0);
    QCOMPARE(f.sends().size(), held); // the band did not change: nothing more to send
    moveTo(f.plot, QPoint(x, f.px.yOfDb(1)));
    QCOMPARE(f.slot(3).gain, 0.0);
    const auto sent = f.sends();
    QVERIFY(!sent.empty());
    for (std::size_t k = 0; k + 1 < sent.size(); ++k)
        QCOMPARE(sent[k].payload[2], uint8_t(22));
    QCOMPARE(sent.back().payload[2], uint8_t(24));
    QCOMPARE(sent.back().payload[0], uint8_t(3));
    QCOMPARE(sent.back().payload[1], uint8_t(2));
    QCOMPARE(f.model.GetPeq(1, 1, 2).gainIndex, 24);
    release(f.plot, QPoint(x, f.px.yOfDb(1)));
}

// Output 1's low-pass marker dragged below its high-pass (250 Hz) stops there; dragged back
// up it follows the pointer again. Its gain stays 0 dB wherever the pointer is.
void TestDrag::lowPassStopsAtTheHighPass() {
    DragFixture f(2);
    f.model.xover[0] = XoverParams{110, 300, 3, 8};
    auto* hp = f.get<LUpDown>("OutUDHP", 1);
    auto* lp = f.get<LUpDown>("OutUDLP", 1);
    auto* lpBox = f.get<QLineEdit>("edLpOut", 1);
    f.editor.ApplyXoverFreq(hp, f.get<QLineEdit>("edHpOut", 1), 0, 110 - 170, 250.0);
    press(f.plot, f.px.marker(6, 0.0));
    QCOMPARE(f.editor.grabbedBand, 6);
    moveTo(f.plot, QPoint(f.px.xOfHz(100.0), f.px.top()));
    QCOMPARE(lp->Position(), 110 - 170);
    QCOMPARE(lpBox->text(), QStringLiteral("250.0Hz"));
    QCOMPARE(f.editor.GetXoverFreq(0, 1), 250.0);
    QCOMPARE(f.model.xover[0], (XoverParams{110, 110, 3, 8}));
    QCOMPARE(f.slot(6).freq, 250.0);
    QCOMPARE(f.slot(6).gain, 0.0);
    moveTo(f.plot, QPoint(f.px.xOfHz(1010.0), f.px.yOfDb(0)));
    QCOMPARE(lp->Position(), 0);
    QCOMPARE(lpBox->text(), QStringLiteral("1.00KHz"));
    QCOMPARE(f.model.xover[0].lpFreqIndex, 170);
    const auto sent = f.sends();
    QCOMPARE(sent.size(), size_t(2));
    QCOMPARE(sent[0].code, LowPass);
    QCOMPARE(sent[0].payload, (Bytes{0, 0, 110, 8}));
    QCOMPARE(sent[1].payload, (Bytes{0, 0, 170, 8}));
    QVERIFY(eachPacedAndBracketed(f.link.events));
    QCOMPARE(hp->Position(), 110 - 170); // the other crossover never moves
    release(f.plot, QPoint(f.px.xOfHz(1010.0), f.px.yOfDb(0)));
}

void TestDrag::highPassStopsAtTheLowPass() {
    DragFixture f(7); // Output 6
    f.model.xover[5] = XoverParams{0, 300, 5, 0};
    auto* lp = f.get<LUpDown>("OutUDLP", 6);
    auto* hp = f.get<LUpDown>("OutUDHP", 6);
    f.editor.ApplyXoverFreq(lp, f.get<QLineEdit>("edLpOut", 6), 1, 0, 1000.0);
    press(f.plot, f.px.marker(0, 0.0));
    QCOMPARE(f.editor.grabbedBand, 0);
    moveTo(f.plot, QPoint(f.px.xOfHz(5000.0), f.px.yOfDb(0)));
    QCOMPARE(hp->Position(), 0);
    QCOMPARE(f.get<QLineEdit>("edHpOut", 6)->text(), QStringLiteral("1.00KHz"));
    QCOMPARE(f.editor.GetXoverFreq(5, 0), 1000.0);
    QCOMPARE(f.slot(0).freq, 1000.0);
    QCOMPARE(f.link.lastSend()->code, HighPass);
    QCOMPARE(f.link.lastSend()->payload, (Bytes{5, 0, 170, 5}));
    QCOMPARE(f.link.lastSend()->pauseMs, 50);
    QCOMPARE(f.model.xover[5].hpFreqIndex, 170);
    release(f.plot, QPoint(f.px.xOfHz(5000.0), f.px.yOfDb(0)));
}

// Nothing is sent before the press or after the release; while the button is held only the
// drag sends (the equaliser control's own change is held back), one command per move.
void TestDrag::sendsOnlyWhileTheButtonIsHeld() {
    DragFixture f(1); // Input B
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", 2);
    const QPoint on = f.px.marker(4, 0.0);
    moveTo(f.plot, on, Qt::NoButton);
    QVERIFY(f.link.events.empty());

    press(f.plot, on);
    QVERIFY(f.link.events.empty()); // the press alone sends nothing
    moveTo(f.plot, QPoint(f.px.xOfHz(500.0), f.px.yOfDb(3)));
    moveTo(f.plot, QPoint(f.px.xOfHz(630.0), f.px.yOfDb(-5)));
    peq->SetGainValue(0, 4.0); // another change while the button is down
    QCOMPARE(f.sends().size(), size_t(2));
    QVERIFY(eachPacedAndBracketed(f.link.events));
    QCOMPARE(f.sends()[0].payload, (Bytes{1, 4, 30, 0, 140, 35, 0, 0}));
    QCOMPARE(f.sends()[1].payload, (Bytes{1, 4, 14, 0, 150, 35, 0, 0}));

    release(f.plot, QPoint(f.px.xOfHz(630.0), f.px.yOfDb(-5)));
    QVERIFY(!f.editor.suppressSend);
    QCOMPARE(f.editor.grabbedBand, -1);
    f.link.clear();
    moveTo(f.plot, QPoint(f.px.xOfHz(2010.0), f.px.yOfDb(6)), Qt::NoButton);
    QVERIFY(f.link.events.empty());
    QCOMPARE(f.slot(4).freq, 630.0);
    peq->SetGainValue(0, 4.5); // released: the control sends again
    QCOMPARE(f.sends().size(), size_t(1));
    QCOMPARE(f.sends()[0].payload[2], uint8_t(33));
}

void TestDrag::offlineDragRedrawsOnly() {
    DragFixture f(0);
    f.link.unitNumber = 0;
    const LXover before = f.model;
    press(f.plot, f.px.marker(5, 0.0));
    moveTo(f.plot, QPoint(f.px.xOfHz(3180.0), f.px.yOfDb(9)));
    QVERIFY(f.link.events.empty());
    // Off line the model still takes the dragged band: +9 dB is gain step 42, 3180 Hz step 220.
    QCOMPARE(f.model.GetPeq(0, 0, 5).gainIndex, 42);
    QCOMPARE(f.model.GetPeq(0, 0, 5).freqIndex, 220);
    for (int b = 0; b < LXover::kInBands; ++b)
        if (b != 5) QVERIFY(f.model.GetPeq(0, 0, b) == before.GetPeq(0, 0, b));
    QCOMPARE(f.slot(5).gain, 9.0);
    QCOMPARE(f.slot(5).freq, 3180.0);
    QCOMPARE(f.get<LMyPeq>("LMyPeq", 1)->GetGainValue(5), 9.0);
    release(f.plot, QPoint(f.px.xOfHz(3180.0), f.px.yOfDb(9)));
}

// Two markers on one spot: the higher slot is taken. The crosshair shows over a grabbed or
// hovered marker, the arrow elsewhere; the right button grabs nothing.
void TestDrag::highestSlotWinsAndCursorsTell() {
    DragFixture f(0);
    for (int slot : {1, 6}) {
        f.curves->Section(slot).params().freq = 1000.0;
        f.editor.channels[0]->RedrawBand(slot);
    }
    const QPoint on = f.px.marker(6, 0.0);
    QCOMPARE(f.editor.channels[0]->MarkerAt(on), 6);
    press(f.plot, on);
    QCOMPARE(f.editor.grabbedBand, 6);
    QCOMPARE(f.plot->cursor().shape(), Qt::CrossCursor);
    release(f.plot, on);

    press(f.plot, QPoint(f.px.xOfHz(60.0), f.px.yOfDb(10)));
    QCOMPARE(f.editor.grabbedBand, -1);
    QCOMPARE(f.plot->cursor().shape(), Qt::ArrowCursor);
    moveTo(f.plot, on);
    QCOMPARE(f.plot->cursor().shape(), Qt::CrossCursor);
    moveTo(f.plot, QPoint(f.px.xOfHz(60.0), f.px.yOfDb(10)));
    QCOMPARE(f.plot->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(f.link.events.empty()); // nothing grabbed, nothing sent
    release(f.plot, on);

    press(f.plot, on, Qt::RightButton);
    QCOMPARE(f.editor.grabbedBand, -1);
    release(f.plot, on, Qt::RightButton);
    QVERIFY(!f.editor.suppressSend);
}

// Before the first fill a drag is an edit like any other: the marker moves and the model
// takes the band through the edit path; nothing is sent.
void TestDrag::storedNotSentBeforeTheFirstFill() {
    DragFixture f(0);
    f.editor.firstFillPending = true;
    press(f.plot, f.px.marker(3, 0.0));
    moveTo(f.plot, QPoint(f.px.xOfHz(2010.0), f.px.top()));
    QCOMPARE(f.slot(3).gain, 12.0);
    QCOMPARE(f.model.GetPeq(0, 0, 3).gainIndex, 48); // +12 dB
    QVERIFY(f.link.events.empty());
    release(f.plot, QPoint(f.px.xOfHz(2010.0), f.px.top()));
}

void TestDrag::keysSendWhatTheEquivalentDragSends_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("choose"); // the key that chooses the marker ("" for the first)
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("step"); // the frequency step the marker reaches
    QTest::addColumn<int>("gain"); // and its gain in dB
    // Band 3 of Input A (slot 2) or of Output 2 (slot 3) starts at step 170 (1 kHz), +2 dB.
    // One step across is 1/30 octave, ten with Shift; one dB up or down, three with Shift or
    // Page Up / Down.
    QTest::newRow("Input A band 3, Right") << 0 << "3" << 2 << int(Qt::Key_Right) << 0 << 171 << 2;
    QTest::newRow("Input A band 3, Left") << 0 << "3" << 2 << int(Qt::Key_Left) << 0 << 169 << 2;
    QTest::newRow("Input A band 3, Shift+Right")
        << 0 << "3" << 2 << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 180 << 2;
    QTest::newRow("Input A band 3, Shift+Left")
        << 0 << "3" << 2 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 160 << 2;
    QTest::newRow("Input A band 3, Up") << 0 << "3" << 2 << int(Qt::Key_Up) << 0 << 170 << 3;
    QTest::newRow("Input A band 3, Down") << 0 << "3" << 2 << int(Qt::Key_Down) << 0 << 170 << 1;
    QTest::newRow("Input A band 3, Shift+Down")
        << 0 << "3" << 2 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 170 << -1;
    QTest::newRow("Input A band 3, Page Up")
        << 0 << "3" << 2 << int(Qt::Key_PageUp) << 0 << 170 << 5;
    QTest::newRow("Output 2 band 3, Page Down")
        << 3 << "3" << 3 << int(Qt::Key_PageDown) << 0 << 170 << -1;
    QTest::newRow("Output 2 band 3, Right") << 3 << "3" << 3 << int(Qt::Key_Right) << 0 << 171 << 2;
    // Output 1's high-pass at step 110 moves across; its low-pass at 300 back from the top.
    QTest::newRow("Output 1 high-pass, Right")
        << 2 << "h" << 0 << int(Qt::Key_Right) << 0 << 111 << 0;
    QTest::newRow("Output 1 low-pass, Shift+Left")
        << 2 << "l" << 6 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 290 << 0;
}

// One key on a focused marker sends exactly the frames, pauses and gates of a drag of the
// same marker to the same frequency and gain, and leaves the editor and the model alike.
void TestDrag::keysSendWhatTheEquivalentDragSends() {
    QFETCH(int, channel);
    QFETCH(QString, choose);
    QFETCH(int, slot);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, step);
    QFETCH(int, gain);
    const int band = 2; // band 3 on either side
    KeyFixture byKeys(channel, band, 170, 2.0);
    KeyFixture byDrag(channel, band, 170, 2.0);

    QTest::keyClicks(byKeys.plot, choose);
    QCOMPARE(byKeys.plot->FocusedBlock(), slot);
    QVERIFY(byKeys.link.events.empty()); // choosing sends nothing
    QTest::keyClick(byKeys.plot, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    const QPoint from = byDrag.px.marker(slot, byDrag.slot(slot).gain);
    // A quarter step above the step's frequency, so the pixel's rounding cannot take the
    // pointer nearer to a neighbouring step.
    const double quarterStepUp = std::pow(2.0, 1.0 / 120.0);
    const QPoint to(byDrag.px.xOfHz(PeqFreqTable[size_t(step)] * quarterStepUp),
                    byDrag.px.yOfDb(gain));
    press(byDrag.plot, from);
    QCOMPARE(byDrag.editor.grabbedBand, slot);
    moveTo(byDrag.plot, to);
    release(byDrag.plot, to);

    QCOMPARE(byKeys.sends().size(), size_t(1));
    QVERIFY(sameEvents(byKeys.link.events, byDrag.link.events));
    QVERIFY(eachPacedAndBracketed(byKeys.link.events));
    const auto keySends = byKeys.sends();
    const RecordingLink::Event& sent = keySends[0];
    if (slot == 0 || (channel >= 2 && slot == 6)) {
        QCOMPARE(sent.code, slot == 0 ? HighPass : LowPass);
        QCOMPARE(sent.payload,
                 (Bytes{0, uint8_t(step >> 8), uint8_t(step & 0xFF), uint8_t(slot == 0 ? 3 : 8)}));
    } else {
        QCOMPARE(sent.code, ChgPeq);
        QCOMPARE(sent.payload, (Bytes{uint8_t(channel), uint8_t(band), uint8_t(2 * gain + 24),
                                      uint8_t(step >> 8), uint8_t(step & 0xFF), 35, 0, 0}));
    }
    QCOMPARE(byKeys.slot(slot).freq, PeqFreqTable[size_t(step)]);
    QCOMPARE(byKeys.slot(slot).gain, double(gain));
    QCOMPARE(byKeys.slot(slot).freq, byDrag.slot(slot).freq);
    QVERIFY(byKeys.model.inPeq == byDrag.model.inPeq);
    QVERIFY(byKeys.model.outPeq == byDrag.model.outPeq);
    QVERIFY(byKeys.model.xover == byDrag.model.xover);
    QCOMPARE(byKeys.plot->GetBlockPos(slot), byDrag.plot->GetBlockPos(slot));
    // The key leaves the send rule as it found it.
    QVERIFY(!byKeys.editor.suppressSend);
    QCOMPARE(byKeys.editor.grabbedBand, -1);
}

void TestDrag::keysStopAtTheEndsAndCrossoversMoveAcrossOnly_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<int>("step"); // where band 1 starts
    QTest::addColumn<double>("gain");
    QTest::addColumn<int>("key");
    QTest::newRow("Left at 19.7 Hz") << 0 << "1" << 0 << 0.0 << int(Qt::Key_Left);
    QTest::newRow("Right at 20.16 kHz") << 1 << "1" << 300 << 0.0 << int(Qt::Key_Right);
    QTest::newRow("Up at +12 dB") << 0 << "1" << 170 << 12.0 << int(Qt::Key_PageUp);
    QTest::newRow("Down at -12 dB") << 4 << "1" << 170 << -12.0 << int(Qt::Key_Down);
    QTest::newRow("high-pass Up") << 2 << "h" << 170 << 0.0 << int(Qt::Key_Up);
    QTest::newRow("low-pass Right at the top") << 2 << "l" << 170 << 0.0 << int(Qt::Key_Right);
    QTest::newRow("a key without a marker") << 0 << "1" << 170 << 0.0 << int(Qt::Key_X);
}

void TestDrag::keysStopAtTheEndsAndCrossoversMoveAcrossOnly() {
    QFETCH(int, channel);
    QFETCH(QString, choose);
    QFETCH(int, step);
    QFETCH(double, gain);
    QFETCH(int, key);
    KeyFixture f(channel, 0, step, gain);
    QTest::keyClicks(f.plot, choose);
    const int slot = f.plot->FocusedBlock();
    const FEQParams before = f.slot(slot);
    QTest::keyClick(f.plot, Qt::Key(key));
    QVERIFY(f.link.events.empty());
    QCOMPARE(f.slot(slot).freq, before.freq);
    QCOMPARE(f.slot(slot).gain, before.gain);
    QCOMPARE(f.plot->FocusedBlock(), slot);
}

// A band at +2.5 dB (set in the equaliser control) goes to the next whole dB in the
// direction of the key; across, it keeps its half dB.
void TestDrag::halfDecibelBandStepsToWholeDecibels() {
    KeyFixture f(0, 0, 170, 2.5);
    QTest::keyClick(f.plot, Qt::Key_Right);
    QTest::keyClick(f.plot, Qt::Key_Up);
    KeyFixture g(0, 0, 170, 2.5);
    QTest::keyClick(g.plot, Qt::Key_Down);
    const auto keys = f.sends();
    QCOMPARE(keys.size(), size_t(2));
    QCOMPARE(keys[0].payload, (Bytes{0, 0, 29, 0, 171, 35, 0, 0})); // +2.5 dB, one step up
    QCOMPARE(keys[1].payload, (Bytes{0, 0, 30, 0, 171, 35, 0, 0})); // +3 dB
    QCOMPARE(g.sends().size(), size_t(1));
    QCOMPARE(g.sends()[0].payload, (Bytes{0, 0, 28, 0, 170, 35, 0, 0})); // +2 dB
}

// The plot is one Tab stop; the focus lands on band 1, a band's number or H / L chooses
// another marker, a key for no marker chooses none. The focused marker is read by its name
// and value.
void TestDrag::markersAreChosenByTheirKeysAndReadByName() {
    KeyFixture f(2, 2, 170, 3.0); // Output 1, band 3 at 1 kHz +3 dB
    QVERIFY(f.plot->focusPolicy() & Qt::TabFocus);
    QCOMPARE(f.plot->FocusedBlock(), 1);
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(f.plot);
    QVERIFY(plot);
    const struct {
        const char* keys;
        int slot;
        const char* name;
        const char* value;
    } steps[] = {
        {"3", 3, "Output 1 band 3 marker", "1.00 kHz, +3.0 dB"},
        {"h", 0, "Output 1 high-pass marker", "250.0 Hz"},
        {"L", 6, "Output 1 low-pass marker", "20.16 kHz"},
        {"1", 1, "Output 1 band 1 marker", "103.9 Hz, 0.0 dB"},
        {"6", 1, "Output 1 band 1 marker", "103.9 Hz, 0.0 dB"}, // an output has five bands
    };
    for (const auto& step : steps) {
        QTest::keyClicks(f.plot, QString::fromLatin1(step.keys));
        QCOMPARE(f.plot->FocusedBlock(), step.slot);
        QAccessibleInterface* marker = plot->focusChild();
        QVERIFY(marker);
        QCOMPARE(marker->role(), QAccessible::Slider);
        QVERIFY(marker->state().focused);
        QCOMPARE(marker->text(QAccessible::Name), QString::fromLatin1(step.name));
        QCOMPARE(marker->text(QAccessible::Value), QString::fromLatin1(step.value));
        QCOMPARE(marker->parent(), plot);
        QCOMPARE(plot->child(plot->indexOfChild(marker)), marker);
    }
    // Every marker of the plot is a child: two crossovers and five bands.
    QStringList names;
    for (int i = 0; i < plot->childCount(); ++i)
        if (plot->child(i)->role() == QAccessible::Slider)
            names << plot->child(i)->text(QAccessible::Name);
    QCOMPARE(names.size(), 7);
    QVERIFY(f.link.events.empty());
}

// The plot's own actions move its focused marker, a marker's actions that marker: each as
// its key does.
void TestDrag::assistiveTechnologyMovesTheMarkerAsTheKeysDo() {
    KeyFixture byAction(0, 4, 170, 0.0);
    KeyFixture byKeys(0, 4, 170, 0.0);
    QTest::keyClicks(byAction.plot, QStringLiteral("5"));
    QTest::keyClicks(byKeys.plot, QStringLiteral("5"));
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(byAction.plot);
    QAccessibleActionInterface* onPlot = plot->actionInterface();
    QVERIFY(onPlot);
    onPlot->doAction(QAccessibleActionInterface::increaseAction());
    QTest::keyClick(byKeys.plot, Qt::Key_Up);
    QAccessibleActionInterface* onMarker = plot->focusChild()->actionInterface();
    QVERIFY(onMarker);
    QCOMPARE(onMarker->keyBindingsForAction(HigherFrequencyAction()), QStringList{"Right"});
    onMarker->doAction(HigherFrequencyAction());
    QTest::keyClick(byKeys.plot, Qt::Key_Right);
    onMarker->doAction(QAccessibleActionInterface::decreaseAction());
    QTest::keyClick(byKeys.plot, Qt::Key_Down);
    onMarker->doAction(LowerFrequencyAction());
    QTest::keyClick(byKeys.plot, Qt::Key_Left);
    QCOMPARE(byAction.sends().size(), size_t(4));
    QVERIFY(sameEvents(byAction.link.events, byKeys.link.events));
    QCOMPARE(byAction.sends()[0].payload, (Bytes{0, 4, 26, 0, 170, 35, 0, 0}));
    QCOMPARE(byAction.sends()[1].payload, (Bytes{0, 4, 26, 0, 171, 35, 0, 0}));
    QCOMPARE(byAction.sends()[3].payload, (Bytes{0, 4, 24, 0, 170, 35, 0, 0}));
}

// The focused marker has a white ring around it; without the focus the ring is gone.
void TestDrag::focusedMarkerIsDrawnInARing() {
    KeyFixture f(0, 2, 170, 0.0);
    f.editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.editor));
    f.plot->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.plot, QStringLiteral("3"));
    QVERIFY(f.plot->hasFocus());
    const QPoint centre = f.px.marker(2, 0.0);
    // Left of the marker, on the ring's left side (the marker itself spans 3 pixels each way).
    const QPoint onRing = centre - QPoint(8, 0);
    QCOMPARE(f.plot->grab().toImage().pixelColor(onRing), QColor(Qt::white));
    f.get<LMyPeq>("LMyPeq", 1)->setFocus(Qt::TabFocusReason);
    QVERIFY(!f.plot->hasFocus());
    QVERIFY(f.plot->grab().toImage().pixelColor(onRing) != QColor(Qt::white));
}

void TestDrag::keysStoreNotSendBeforeTheFirstFill() {
    KeyFixture f(0, 2, 170, 0.0);
    f.editor.firstFillPending = true;
    QTest::keyClicks(f.plot, QStringLiteral("3"));
    QTest::keyClick(f.plot, Qt::Key_Up);
    QTest::keyClick(f.plot, Qt::Key_Right);
    QVERIFY(f.link.events.empty());
    QCOMPARE(f.slot(2).gain, 1.0);
    QCOMPARE(f.model.GetPeq(0, 0, 2).gainIndex, 26); // +1 dB
    QCOMPARE(f.model.GetPeq(0, 0, 2).freqIndex, 171); // one step above 1 kHz
}

QTEST_MAIN(TestDrag)
#include "test_drag.moc"
