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
#include "UpDown.h"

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
    void nothingMovesBeforeTheFirstFill();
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
    moveTo(f.plot, QPoint(x, f.px.yOfDb(0) + 2)); // a little lower, still in the same dB row
    QCOMPARE(f.slot(3).gain, -1.0);
    moveTo(f.plot, QPoint(x, f.px.yOfDb(1)));
    QCOMPARE(f.slot(3).gain, 0.0);
    const auto sent = f.sends();
    QCOMPARE(sent.size(), size_t(3));
    QCOMPARE(sent[0].payload[2], uint8_t(22));
    QCOMPARE(sent[1].payload[2], uint8_t(22));
    QCOMPARE(sent[2].payload[2], uint8_t(24));
    QCOMPARE(sent[2].payload[0], uint8_t(3));
    QCOMPARE(sent[2].payload[1], uint8_t(2));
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
    QVERIFY(f.model.inPeq == before.inPeq);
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

void TestDrag::nothingMovesBeforeTheFirstFill() {
    DragFixture f(0);
    f.editor.firstFillPending = true;
    press(f.plot, f.px.marker(3, 0.0));
    moveTo(f.plot, QPoint(f.px.xOfHz(2010.0), f.px.top()));
    QCOMPARE(f.slot(3).gain, 0.0);
    QVERIFY(f.link.events.empty());
    release(f.plot, QPoint(f.px.xOfHz(2010.0), f.px.top()));
}

QTEST_MAIN(TestDrag)
#include "test_drag.moc"
