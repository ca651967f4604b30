// The "Global" page: the eight channel curves in their colours, the two check boxes that
// draw the input or output curves flat, and a change that redraws its own curve only.
#include "ChannelEditor.h"
#include "EditorFixture.h"
#include "FFTDraw.h"
#include "Feq.h"
#include "GlobalResponse.h"
#include "PEQControl.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

std::vector<double> curveOf(LFFt* plot, int id) {
    std::vector<double> y;
    plot->GetPlotY(y, id);
    return y;
}

std::vector<double> sumOf(TfmXover418Form& editor, int channel) {
    const FEQ::Curve& s = editor.channels[size_t(channel)]->curves().Sum();
    return {s.begin(), s.end()};
}

bool flat(const std::vector<double>& y) {
    return y.size() == size_t(FEQ::Points) &&
           std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0; });
}

// Every channel gets a band of its own gain (channel + 1 dB at 500 Hz), loaded as the
// overview loads: controls set while sending is suppressed, then FinishLoad.
void loadBands(EditorFixture& f) {
    f.editor.suppressSend = true;
    for (int c = 0; c < 8; ++c) {
        LMyPeq* peq = f.editor.control<LMyPeq>(QStringLiteral("LMyPeq"), c + 1);
        peq->SetGainValue(1, c + 1.0);
        peq->SetFreqValue(1, 500.0);
    }
    f.editor.FinishLoad();
    f.editor.suppressSend = false;
}

} // namespace

class TestGlobal : public QObject {
    Q_OBJECT

  private slots:
    void plotLegendAndBoxes();
    void loadDrawsEveryChannelInItsColour();
    void clearingInputEqFlattensExactlyTheInputs();
    void outputsStayFlatWhileExcluded();
    void outputThreeChangeRedrawsOnlyTheAquaCurve();
};

void TestGlobal::plotLegendAndBoxes() {
    EditorFixture f;
    f.editor.show();
    f.editor.selectPage(TfmXover418Form::GlobalPage);
    QCoreApplication::processEvents(); // the page lays itself out
    QWidget* page = f.editor.page(TfmXover418Form::GlobalPage);
    auto* plot = page->findChild<LFFt*>(QStringLiteral("LFFt9"));
    QVERIFY(plot);
    QCOMPARE(plot->size(), QSize(759, 388));
    QCOMPARE(plot->YMin(), -18.0);
    QCOMPARE(plot->XMin(), 278.0);
    const QStringList texts = {"InputA", "InputB", "Out1", "Out2", "Out3", "Out4", "Out5", "Out6"};
    const QList<QColor> colours = {
        QColor(0x00, 0xFF, 0x00), QApplication::palette().color(QPalette::ToolTipBase),
        QColor(0xFF, 0x00, 0xFF), QColor(0xA6, 0xCA, 0xF0),
        QColor(0x00, 0xFF, 0xFF), QColor(0xC0, 0xDC, 0xC0),
        QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0xFF, 0x00)};
    for (int c = 0; c < 8; ++c) {
        auto* text = page->findChild<QLabel*>(QStringLiteral("legendText%1").arg(c + 1));
        auto* swatch = page->findChild<QLabel*>(QStringLiteral("legendSwatch%1").arg(c + 1));
        QVERIFY(text && swatch);
        QCOMPARE(text->text(), texts[c]);
        QCOMPARE(swatch->palette().color(QPalette::Window), colours[c]);
        QCOMPARE(GlobalResponse::CurveColour(c), colours[c]);
        // Legend above the plot.
        QVERIFY(swatch->mapTo(page, QPoint(0, 0)).y() < plot->mapTo(page, QPoint(0, 0)).y());
    }
    auto* in = page->findChild<QCheckBox*>(QStringLiteral("ckInputEq"));
    auto* out = page->findChild<QCheckBox*>(QStringLiteral("ckOutputEq"));
    QVERIFY(in && out);
    QCOMPARE(in->text(), QStringLiteral("INCLUDE INPUTEQ"));
    QCOMPARE(out->text(), QStringLiteral("INCLUDE  OUTPUTEQ"));
    QVERIFY(in->isChecked() && out->isChecked());
    QVERIFY(!in->accessibleName().isEmpty() && !out->accessibleName().isEmpty());
}

void TestGlobal::loadDrawsEveryChannelInItsColour() {
    EditorFixture f;
    loadBands(f);
    LFFt* plot = f.get<LFFt>("LFFt", 9);
    std::vector<int> ids = plot->PlotIds();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int c = 0; c < 8; ++c) {
        QColor colour;
        QVERIFY(plot->GetPlotColor(c, colour));
        QCOMPARE(colour, GlobalResponse::CurveColour(c));
        const std::vector<double> y = curveOf(plot, c);
        QCOMPARE(y, sumOf(f.editor, c));
        // The band's peak: channel + 1 dB near 500 Hz.
        QVERIFY(std::fabs(*std::max_element(y.begin(), y.end()) - (c + 1.0)) < 0.05);
    }
    QVERIFY(f.link.events.empty());
}

void TestGlobal::clearingInputEqFlattensExactlyTheInputs() {
    EditorFixture f;
    loadBands(f);
    LFFt* plot = f.get<LFFt>("LFFt", 9);
    std::vector<std::vector<double>> before;
    for (int c = 0; c < 8; ++c)
        before.push_back(curveOf(plot, c));
    auto* in = f.editor.findChild<QCheckBox*>(QStringLiteral("ckInputEq"));
    QVERIFY(in);
    QTest::mouseClick(in, Qt::LeftButton);
    QVERIFY(!in->isChecked());
    QVERIFY(flat(curveOf(plot, 0)));
    QVERIFY(flat(curveOf(plot, 1)));
    for (int c = 2; c < 8; ++c)
        QCOMPARE(curveOf(plot, c), before[size_t(c)]);
    // The inputs' own pages still show their bands.
    QVERIFY(!flat(sumOf(f.editor, 0)));

    // Changed while excluded, Input B's band comes back when the box is ticked again.
    f.get<LMyPeq>("LMyPeq", 2)->SetGainValue(1, -7.5);
    QVERIFY(flat(curveOf(plot, 1)));
    QTest::mouseClick(in, Qt::LeftButton);
    QCOMPARE(curveOf(plot, 0), before[0]);
    QCOMPARE(curveOf(plot, 1), sumOf(f.editor, 1));
    const std::vector<double> b = curveOf(plot, 1);
    QVERIFY(std::fabs(*std::min_element(b.begin(), b.end()) + 7.5) < 0.05);
    QVERIFY(f.sends().size() == 1); // only the band change went to the unit
}

// With "INCLUDE  OUTPUTEQ" cleared, moving Output 2's high-pass redraws its curve flat.
void TestGlobal::outputsStayFlatWhileExcluded() {
    EditorFixture f;
    loadBands(f);
    LFFt* plot = f.get<LFFt>("LFFt", 9);
    const std::vector<double> inputA = curveOf(plot, 0);
    auto* out = f.editor.findChild<QCheckBox*>(QStringLiteral("ckOutputEq"));
    QVERIFY(out);
    QTest::mouseClick(out, Qt::LeftButton);
    for (int c = 2; c < 8; ++c)
        QVERIFY(flat(curveOf(plot, c)));
    QCOMPARE(curveOf(plot, 0), inputA);

    f.get<QComboBox>("cbHPSlop", 2)->setCurrentIndex(3);
    auto* hp = f.get<LUpDown>("OutUDHP", 2);
    hp->SetPosition(0);
    QTest::mouseClick(hp->UpButton(), Qt::LeftButton);
    QCOMPARE(f.link.lastSend()->code, uint8_t(0x0D));
    QVERIFY(flat(curveOf(plot, 3)));
    // On its own page the output shows the new high-pass.
    const std::vector<double> own = curveOf(f.get<LFFt>("LFFt", 4), 0);
    QVERIFY(*std::min_element(own.begin(), own.end()) < -20.0);
}

// A change of Output 3's equaliser redraws the aqua curve (channel 4) and leaves the other
// seven as they were drawn, even where a channel's sections have changed meanwhile.
void TestGlobal::outputThreeChangeRedrawsOnlyTheAquaCurve() {
    EditorFixture f;
    loadBands(f);
    LFFt* plot = f.get<LFFt>("LFFt", 9);
    std::vector<std::vector<double>> before;
    for (int c = 0; c < 8; ++c)
        before.push_back(curveOf(plot, c));
    // Sections changed without a redraw: a redraw of every curve would show these.
    for (int c : {0, 3, 5}) {
        FEQ& s = f.editor.channels[size_t(c)]->curves().Section(2);
        s.SetFilter(FEQ_PEAK, 9.0, 2010.0, 2.0, 0, 0);
    }
    f.get<LMyPeq>("LMyPeq", 5)->SetGainValue(3, -9.0);
    for (int c = 0; c < 8; ++c) {
        if (c == 4) continue;
        QCOMPARE(curveOf(plot, c), before[size_t(c)]);
    }
    const std::vector<double> aqua = curveOf(plot, 4);
    QVERIFY(aqua != before[4]);
    QCOMPARE(aqua, sumOf(f.editor, 4));
    QColor colour;
    QVERIFY(plot->GetPlotColor(4, colour));
    QCOMPARE(colour, QColor(0x00, 0xFF, 0xFF));
}

QTEST_MAIN(TestGlobal)
#include "test_global.moc"
