/*
 * Exercises the LFFt plotting widget: its defaults, the limit rules of linear and log axes,
 * auto-scaling, the plots it keeps by integer id, marker slots, label formatting and layout, and
 * what it finally paints. Most tests build a fresh LFFt, set axes or draw data through FFTDraw or
 * DrawBlock, then read back limits, mappings (ScreenX, ScreenY, PlotRect) or pixels from grab().
 * The pixel tests first fix the limits with auto-scale off, because drawing with auto-scale on
 * moves the limits to the data. Each data-driven test takes its rows from the matching _data slot.
 */
#include "Channel.h"
#include "ChannelPlot.h"
#include "FFTDraw.h"
#include "Feq.h"

#include <QImage>
#include <QTest>
#include <cmath>
#include <limits>

// Registering the two enums lets QTest::addColumn and QFETCH carry them as row data in the
// data-driven tests below.
Q_DECLARE_METATYPE(TAxisFormat)
Q_DECLARE_METATYPE(TStringFloatFormat)

class TestFFTDraw : public QObject {
    Q_OBJECT
  private slots:
    // QtTest runs each private slot as one test; a slot named X_data fills a table, and X then
    // runs once per row, reading the row with QFETCH.
    void constructionDefaults();
    void limitCheck_data();
    void limitCheck();
    void logSwitch_data();
    void logSwitch();
    void autoScale();
    void autoScaleAfterRemovingLastPlot();
    void autoScaleSkipsNonFinitePoints_data();
    void autoScaleSkipsNonFinitePoints();
    void addOrReplaceKeepsFirstColour();
    void absentPlotIdsChangeNothing();
    void getBlockPos_data();
    void getBlockPos();
    void markerSlotsOutOfRangeAreIgnored();
    void visibleXLabelsWithEditorSettings();
    void labelPrecisionKeepsShowXLabel_data();
    void labelPrecisionKeepsShowXLabel();
    void tooShortForTitles();
    void clampedSetters_data();
    void clampedSetters();
    void formatLabel_data();
    void formatLabel();
    void mouseReachesOwner();
    void renderedChannel();
    void plotStyles_data();
    void plotStyles();
    void logAxesRender();
    void markerShapes_data();
    void markerShapes();
    void markerTagAtTop();
};

// A fresh LFFt must have these settings before anything is drawn: the axis label font takes the
// same green as the axis, and no plot ids exist yet.
void TestFFTDraw::constructionDefaults() {
    LFFt plot;
    QCOMPARE(plot.size(), QSize(300, 250));
    QCOMPARE(plot.AutoRedraw(), true);
    QCOMPARE(plot.AxisColor(), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(plot.GridColor(), QColor(0x00, 0x80, 0x00));
    QCOMPARE(plot.BackgroundColor(), QColor(Qt::black));
    QCOMPARE(plot.YMax(), 15.0);
    QCOMPARE(plot.YMin(), -15.0);
    QCOMPARE(plot.XMax(), 1000.0);
    QCOMPARE(plot.XMin(), 0.0);
    QCOMPARE(plot.NumVertGrid(), 10);
    QCOMPARE(plot.NumHorzGrid(), 5);
    QCOMPARE(plot.PointSize(), 2);
    QCOMPARE(plot.XTitle(), QStringLiteral("xx"));
    QCOMPARE(plot.YTitle(), QStringLiteral("ff"));
    QCOMPARE(plot.PlotTitle(), QStringLiteral("dd"));
    QCOMPARE(plot.binScale(), 768.0);
    QCOMPARE(plot.nyquist(), 24000.0);
    QCOMPARE(plot.AxisLabelFont().color, QColor(0x00, 0xFF, 0x00));
    QVERIFY(plot.PlotIds().empty());
}

// Both rows ask for a collapsed range, with minimum and maximum both 5. The expected columns show
// how it is widened: one unit up on a linear axis (5..6) and one decade up on a log axis (5..50).
void TestFFTDraw::limitCheck_data() {
    QTest::addColumn<TAxisFormat>("format");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("linear 5..5") << TAxisFormat::Linear << 5.0 << 6.0;
    QTest::newRow("log 5..5") << TAxisFormat::Log << 5.0 << 50.0;
}

void TestFFTDraw::limitCheck() {
    QFETCH(TAxisFormat, format);
    QFETCH(double, min);
    QFETCH(double, max);
    // Each axis gets its own fresh plot. X sets the minimum first and Y sets the maximum first, so
    // both setter orders meet the collision. In both orders the minimum stays at 5 and the maximum
    // moves up.
    for (bool xAxis : {true, false}) {
        LFFt plot;
        plot.SetXAutoScale(false);
        plot.SetYAutoScale(false);
        if (xAxis) {
            plot.SetXAxisFormat(format);
            plot.SetXMin(5);
            plot.SetXMax(5);
            QCOMPARE(plot.XMin(), min);
            QCOMPARE(plot.XMax(), max);
        } else {
            plot.SetYAxisFormat(format);
            plot.SetYMax(5);
            plot.SetYMin(5);
            QCOMPARE(plot.YMin(), min);
            QCOMPARE(plot.YMax(), max);
        }
    }
}

// Limits are set on a linear axis and then the axis switches to log. A zero minimum under a 1000
// maximum becomes 100, one decade below it. When neither requested limit (0 and -3) is positive,
// the axis falls back to 1..10. Limits that are already positive are kept.
void TestFFTDraw::logSwitch_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("logMin");
    QTest::addColumn<double>("logMax");
    QTest::newRow("0..1000 becomes 100..1000") << 0.0 << 1000.0 << 100.0 << 1000.0;
    QTest::newRow("0..-3 becomes 1..10") << 0.0 << -3.0 << 1.0 << 10.0;
    QTest::newRow("positive limits stay") << 2.0 << 300.0 << 2.0 << 300.0;
}

void TestFFTDraw::logSwitch() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, logMin);
    QFETCH(double, logMax);
    LFFt plot;
    plot.SetXAutoScale(false);
    plot.SetXMin(min);
    plot.SetXMax(max);
    plot.SetXAxisFormat(TAxisFormat::Log);
    QCOMPARE(plot.XMin(), logMin);
    QCOMPARE(plot.XMax(), logMax);
    // The log limits are base-10 logs of the linear ones, for example 2 and 3 for 100..1000,
    // checked with an absolute tolerance of 1e-12 instead of an exact compare.
    QVERIFY(std::fabs(plot.LogXMin() - std::log10(logMin)) < 1e-12);
    QVERIFY(std::fabs(plot.LogXMax() - std::log10(logMax)) < 1e-12);
    // The mapping spans the page from the minimum to the maximum.
    QCOMPARE(plot.ScreenX(logMin), 0.0);
    // ScreenX is measured from the left edge of the plot area, so the maximum lands exactly at
    // GetPlotWidth().
    QCOMPARE(plot.ScreenX(logMax), double(plot.GetPlotWidth()));
}

// Auto-scale is on by default, so drawing takes the limits straight from the data extremes with no
// margin: x 2..9 and y -3..7.
void TestFFTDraw::autoScale() {
    LFFt plot;
    const double x[] = {2, 4, 9}, y[] = {-3, 7, 1};
    // The x,y overload takes the two arrays, the point count 3, plot id 1, a colour and a style.
    plot.FFTDraw(x, y, 3, 1, Qt::red, Line);
    QCOMPARE(plot.XMin(), 2.0);
    QCOMPARE(plot.XMax(), 9.0);
    QCOMPARE(plot.YMin(), -3.0);
    QCOMPARE(plot.YMax(), 7.0);
}

// The y-only overload draws plot id 4 and auto-scales Y to 3..7. Removing the last plot returns Y
// to -1..1. Once auto-scale is off, drawing the same data again no longer moves the limits.
void TestFFTDraw::autoScaleAfterRemovingLastPlot() {
    LFFt plot;
    const double y[] = {3, 5, 7};
    plot.FFTDraw(y, 3, 4, Qt::red, Line);
    QCOMPARE(plot.YMin(), 3.0);
    QCOMPARE(plot.YMax(), 7.0);
    QVERIFY(plot.RemovePlot(4));
    QCOMPARE(plot.YMin(), -1.0);
    QCOMPARE(plot.YMax(), 1.0);
    plot.SetYAutoScale(false);
    QCOMPARE(plot.YMin(), -1.0);
    QCOMPARE(plot.YMax(), 1.0);
    plot.FFTDraw(y, 3, 4, Qt::red, Line);
    QCOMPARE(plot.YMin(), -1.0);
    QCOMPARE(plot.YMax(), 1.0);
}

// Each row puts the bad value in the middle of three points on both axes; the log rows use only
// the two infinities.
void TestFFTDraw::autoScaleSkipsNonFinitePoints_data() {
    QTest::addColumn<TAxisFormat>("format");
    QTest::addColumn<double>("bad");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("linear, +inf") << TAxisFormat::Linear << inf;
    QTest::newRow("linear, -inf") << TAxisFormat::Linear << -inf;
    QTest::newRow("linear, NaN") << TAxisFormat::Linear << std::nan("");
    QTest::newRow("log, +inf") << TAxisFormat::Log << inf;
    QTest::newRow("log, -inf") << TAxisFormat::Log << -inf;
}

// A point without a finite value gives no limit: the axes span the finite points (1..5 both
// ways), and a log axis still has a finite decade range to grid.
void TestFFTDraw::autoScaleSkipsNonFinitePoints() {
    QFETCH(TAxisFormat, format);
    QFETCH(double, bad);
    LFFt plot;
    plot.SetXAxisFormat(format);
    plot.SetYAxisFormat(format);
    // Y runs opposite to x, so the finite extremes come from different points on the two axes. A
    // limit taken from the bad value would appear as an infinite or NaN limit and fail the
    // compares.
    const double x[] = {1, bad, 5}, y[] = {5, bad, 1};
    plot.FFTDraw(x, y, 3, 1, Qt::red, Line);
    QCOMPARE(plot.XMin(), 1.0);
    QCOMPARE(plot.XMax(), 5.0);
    QCOMPARE(plot.YMin(), 1.0);
    QCOMPARE(plot.YMax(), 5.0);
}

// FFTDraw returns false when it adds a new id and true when it replaces an existing one.
void TestFFTDraw::addOrReplaceKeepsFirstColour() {
    LFFt plot;
    const double a[] = {1, 2, 3}, b[] = {4, 5};
    QCOMPARE(plot.FFTDraw(a, 3, 7, Qt::red, Line), false);
    QCOMPARE(plot.FFTDraw(a, 3, 8, Qt::green, Points), false);
    // Replacing id 7 takes the new two points but keeps red, the colour of its first draw, even
    // though blue is passed.
    QCOMPARE(plot.FFTDraw(b, 2, 7, Qt::blue, OpenPoints), true);
    QColor c;
    int n = 0;
    QVERIFY(plot.GetPlotColor(7, c));
    QCOMPARE(c, QColor(Qt::red));
    QVERIFY(plot.GetPlotNumPoints(7, n));
    QCOMPARE(n, 2);
    std::vector<double> ys;
    QVERIFY(plot.GetPlotY(ys, 7));
    QCOMPARE(ys, (std::vector<double>{4, 5}));
    // Plot 7 is now listed after plot 8, which was added after 7 was first drawn.
    QCOMPARE(plot.PlotIds(), (std::vector<int>{8, 7}));
}

void TestFFTDraw::absentPlotIdsChangeNothing() {
    LFFt plot;
    const double a[] = {1, 2, 3};
    plot.FFTDraw(a, 3, 1, Qt::red, Line);
    // Each out-parameter starts with a sentinel (white, -5, {9}), so any write made by a failed
    // lookup of the absent id 2 would show in the compares below.
    QColor c = Qt::white;
    int v = -5;
    std::vector<double> d{9};
    QVERIFY(!plot.RemovePlot(2));
    QVERIFY(!plot.GetPlotColor(2, c));
    QVERIFY(!plot.GetPlotNumPoints(2, v));
    QVERIFY(!plot.GetPlotY(d, 2));
    QCOMPARE(c, QColor(Qt::white));
    QCOMPARE(v, -5);
    QCOMPARE(d, std::vector<double>{9});
    QCOMPARE(plot.PlotIds(), std::vector<int>{1});
}

// DrawBlock receives y before x. GetBlockPos returns the stored position as whole numbers
// truncated toward zero: 502.7 gives 502, -3.9 gives -3 and -0.5 gives 0.
void TestFFTDraw::getBlockPos_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QPoint>("pos");
    QTest::newRow("502.7, -3.9") << 502.7 << -3.9 << QPoint(502, -3);
    QTest::newRow("-0.5, 7.99") << -0.5 << 7.99 << QPoint(0, 7);
}

void TestFFTDraw::getBlockPos() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QPoint, pos);
    LFFt plot;
    // The marker goes into slot 9 with shape 0. Slot 8 is never drawn, so it still reads (0, 0).
    plot.DrawBlock(y, x, Qt::red, Qt::black, Qt::white, 9, 0);
    QCOMPARE(plot.GetBlockPos(9), pos);
    QCOMPARE(plot.GetBlockPos(8), QPoint(0, 0));
}

// Slots 15 and -1 and a text call aimed at slot 99 all lie outside 0..MarkerSlots-1, so none may
// fill a slot. Every slot therefore still reads (0, 0), and asking for slot 15 also reads (0, 0).
void TestFFTDraw::markerSlotsOutOfRangeAreIgnored() {
    LFFt plot;
    plot.DrawBlock(1, 2, Qt::red, Qt::black, Qt::white, 15, 0);
    plot.DrawBlock(1, 2, Qt::red, Qt::black, Qt::white, -1, 0);
    plot.drawTextA(10, 0, 0, Qt::white, QStringLiteral("x"), 99);
    for (int s = 0; s < LFFt::MarkerSlots; ++s)
        QCOMPARE(plot.GetBlockPos(s), QPoint(0, 0));
    QCOMPARE(plot.GetBlockPos(15), QPoint(0, 0));
}

// At 759 x 388 with the channel editor's settings, exactly three decade labels are visible, in
// this order; renderedChannel uses the same size and settings.
void TestFFTDraw::visibleXLabelsWithEditorSettings() {
    LFFt plot;
    plot.resize(759, 388);
    ConfigureChannelPlot(plot);
    QCOMPARE(plot.VisibleXLabels(), (QStringList{QStringLiteral("100HZ"), QStringLiteral("1KHZ"),
                                                 QStringLiteral("10KHZ")}));
}

// The rows cover all four combinations of the two show flags, so a precision, digit or format
// setter that rewrote either flag would be caught in at least one row.
void TestFFTDraw::labelPrecisionKeepsShowXLabel_data() {
    QTest::addColumn<bool>("showX");
    QTest::addColumn<bool>("showY");
    QTest::newRow("x on, y off") << true << false;
    QTest::newRow("x off, y on") << false << true;
    QTest::newRow("both on") << true << true;
    QTest::newRow("both off") << false << false;
}

void TestFFTDraw::labelPrecisionKeepsShowXLabel() {
    QFETCH(bool, showX);
    QFETCH(bool, showY);
    LFFt plot;
    plot.SetShowXLabel(showX);
    plot.SetShowYLabel(showY);
    plot.SetXLabelPrecision(3);
    plot.SetXLabelDigits(2);
    plot.SetXLabelFormat(TStringFloatFormat::sffFixed);
    QCOMPARE(plot.ShowXLabel(), showX);
    QCOMPARE(plot.ShowYLabel(), showY);
    // The Y precision setter is checked separately, after the X setters, against the same flags.
    plot.SetYLabelPrecision(3);
    QCOMPARE(plot.ShowXLabel(), showX);
    QCOMPARE(plot.ShowYLabel(), showY);
}

// At 20 pixels tall, Redraw drops the plot title, the x labels and the x title but keeps the y
// labels. The plot area then fills the full height from row 0.
void TestFFTDraw::tooShortForTitles() {
    LFFt plot;
    plot.resize(300, 20);
    plot.Redraw();
    QVERIFY(!plot.ShowPlotTitle());
    QVERIFY(!plot.ShowXLabel());
    QVERIFY(!plot.ShowXTitle());
    QVERIFY(plot.ShowYLabel());
    QCOMPARE(plot.GetPlotHeight(), 20);
    QCOMPARE(plot.PlotRect().top(), 0);

    // A control that is tall enough keeps them all, and the plot area is shorter than it.
    LFFt tall;
    tall.resize(300, 250);
    tall.Redraw();
    QVERIFY(tall.ShowPlotTitle() && tall.ShowXLabel() && tall.ShowXTitle());
    QVERIFY(tall.GetPlotHeight() < 250);
    QVERIFY(tall.PlotRect().top() > 0);
    // QRect::right() is left + width - 1, so the plot area ends 10 pixels short of the 300-pixel
    // width.
    QCOMPARE(tall.PlotRect().right() + 1, 300 - 10);
}

// The which column picks the setter. Row 0 is point size, clamped to 1..10. Rows 1 and 2 are the
// vertical and horizontal tick lengths, clamped to the default 300 x 250 control's height and
// width. Rows 3 and 4 are the grid counts, where negatives become 0.
void TestFFTDraw::clampedSetters_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("point size 0") << 0 << 0 << 1;
    QTest::newRow("point size 11") << 0 << 11 << 10;
    QTest::newRow("point size 5") << 0 << 5 << 5;
    QTest::newRow("vert tick -4") << 1 << -4 << 0;
    QTest::newRow("vert tick past height") << 1 << 500 << 250;
    QTest::newRow("horz tick past width") << 2 << 500 << 300;
    QTest::newRow("horz grid -2") << 3 << -2 << 0;
    QTest::newRow("vert grid -1") << 4 << -1 << 0;
    QTest::newRow("vert grid 3") << 4 << 3 << 3;
}

void TestFFTDraw::clampedSetters() {
    QFETCH(int, which);
    QFETCH(int, value);
    QFETCH(int, stored);
    LFFt plot;
    switch (which) {
    case 0:
        plot.SetPointSize(value);
        QCOMPARE(plot.PointSize(), stored);
        break;
    case 1:
        plot.SetVertTickLength(value);
        QCOMPARE(plot.VertTickLength(), stored);
        break;
    case 2:
        plot.SetHorzTickLength(value);
        QCOMPARE(plot.HorzTickLength(), stored);
        break;
    case 3:
        plot.SetNumHorzGrid(value);
        QCOMPARE(plot.NumHorzGrid(), stored);
        break;
    case 4:
        plot.SetNumVertGrid(value);
        QCOMPARE(plot.NumVertGrid(), stored);
        break;
    }
}

// In general format, precision counts significant digits, so pi gives 3.142. A value with more
// integer digits than the precision (10000 against 4) switches to exponent form, where digits sets
// the least number of exponent digits: one for 1E4, four for E-0100. Exponent format keeps
// precision digits of mantissa (1.23) and a signed two-digit exponent. Fixed, number and currency
// use digits as decimal places; number adds thousands separators and currency adds a dollar sign.
void TestFFTDraw::formatLabel_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<TStringFloatFormat>("format");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    using F = TStringFloatFormat;
    QTest::newRow("18 general") << 18.0 << F::sffGeneral << 0 << 0 << "18";
    QTest::newRow("-6 general") << -6.0 << F::sffGeneral << 0 << 0 << "-6";
    QTest::newRow("0 general") << 0.0 << F::sffGeneral << 4 << 4 << "0";
    QTest::newRow("1000 general") << 1000.0 << F::sffGeneral << 4 << 4 << "1000";
    QTest::newRow("pi general") << M_PI << F::sffGeneral << 4 << 4 << "3.142";
    QTest::newRow("10000 general, too wide") << 10000.0 << F::sffGeneral << 4 << 0 << "1E4";
    QTest::newRow("pi e-100 general") << M_PI * 1e-100 << F::sffGeneral << 4 << 4 << "3.142E-0100";
    QTest::newRow("exponent") << 1234.5 << F::sffExponent << 3 << 2 << "1.23E+03";
    QTest::newRow("fixed") << 3.14159 << F::sffFixed << 4 << 2 << "3.14";
    QTest::newRow("number") << 12345.67 << F::sffNumber << 8 << 1 << "12,345.7";
    QTest::newRow("currency") << 2.5 << F::sffCurrency << 4 << 2 << "$2.50";
}

void TestFFTDraw::formatLabel() {
    QFETCH(double, value);
    QFETCH(TStringFloatFormat, format);
    QFETCH(int, precision);
    QFETCH(int, digits);
    QFETCH(QString, text);
    // FormatLabel is static, so it runs without a plot object.
    QCOMPARE(LFFt::FormatLabel(value, format, precision, digits), text);
}

namespace {
// The filter sees each mouse press, release and move sent to the plot before the plot handles it,
// and records the event type and the last position. Returning false lets every event go on to the
// plot.
struct MouseRecorder : QObject {
    QList<QEvent::Type> types;
    QPoint lastPos;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
            e->type() == QEvent::MouseMove) {
            types << e->type();
            lastPos = static_cast<QMouseEvent*>(e)->position().toPoint();
        }
        return false;
    }
};
} // namespace

void TestFFTDraw::mouseReachesOwner() {
    LFFt plot;
    MouseRecorder rec;
    plot.installEventFilter(&rec);
    QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
    QTest::mouseMove(&plot, QPoint(60, 70));
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, QPoint(60, 70));
    QVERIFY(rec.types.contains(QEvent::MouseButtonPress));
    QVERIFY(rec.types.contains(QEvent::MouseButtonRelease));
    // Only the press and the release must appear; lastPos ends at the release point, the last
    // event recorded.
    QCOMPARE(rec.lastPos, QPoint(60, 70));
}

// A known channel drawn as the editor draws it: the curve, the markers (over the curve) and
// the grid must be where the mappings put them.
void TestFFTDraw::renderedChannel() {
    LFFt plot;
    plot.resize(759, 388);
    ConfigureChannelPlot(plot);
    Channel ch(2, 255);
    ch.Section(0).SetFilter(FEQ_PEAK, 12.0, 1000.0, 1.0, 0, 0);
    ch.Section(1).SetFilter(FEQ_PEAK, 0.0, 100.0, 3.0, 0, 0);
    // SumAndDraw draws the channel's summed response. The markers are drawn after it, so they
    // cover the curve where the checks at the marker pixels expect them.
    SumAndDraw(ch, plot);
    DrawMarker(ch.Section(0), plot, Qt::blue, Qt::black, Qt::white, 0, 2);
    DrawMarker(ch.Section(1), plot, Qt::yellow, Qt::black, Qt::white, 1, 0);
    const QImage img = plot.grab().toImage();
    const QRect r = plot.PlotRect();
    const double wp = plot.GetPlotWidth(), hp = plot.GetPlotHeight();
    // Editor mapping: bins 278..1024 across the width, -18..+18 dB down the height.
    auto pixel = [&](double bin, double dB) {
        // A bin maps linearly across the width and a dB value down the height. For example, 12 dB
        // lands at hp - hp * 30 / 36, a sixth of the height below the top, and bin 278 lands at
        // the left edge.
        return QPoint(r.left() + int(wp * (bin - 278) / (1024 - 278)),
                      r.top() + int(hp - hp * (dB + 18) / 36));
    };
    auto colourAt = [&](QPoint p) { return QColor(img.pixel(p)); };

    // The curve, in the channel's colour 255 (red), at two grid points away from the markers.
    for (int i : {760, 900}) {
        // The marker bins are about 468 and 701, so bins 760 and 900 show the curve alone.
        const QPoint p = pixel(i, ch.Summed()[static_cast<size_t>(i)]);
        QCOMPARE(colourAt(p), QColor(Qt::red));
    }
    // Shape 2 marker at (1 kHz, +12 dB): a filled circle in its fill colour.
    const QPoint m0 = pixel(1024 * 3 / std::log10(24000.0), 12.0);
    // Six pixels left of the centre and six below it both fall inside the 16-pixel filled circle.
    QCOMPARE(colourAt(m0 + QPoint(-6, 0)), QColor(Qt::blue));
    QCOMPARE(colourAt(m0 + QPoint(0, 6)), QColor(Qt::blue));
    // Shape 0 marker at (100 Hz, 0 dB): outlined in its fill colour, background inside, over
    // the 0 dB curve and the axis.
    const QPoint m1 = pixel(1024 * 2 / std::log10(24000.0), 0.0);
    QCOMPARE(colourAt(m1 + QPoint(-3, 0)), QColor(Qt::yellow));
    QCOMPARE(colourAt(m1), QColor(Qt::black));
    // The nearly flat curve is drawn over the 0 dB axis line, with background above it.
    QCOMPARE(colourAt(pixel(300, ch.Summed()[300])), QColor(Qt::red));
    // Two rows above the curve point is background, so the curve is only a thin line there.
    QCOMPARE(colourAt(pixel(300, ch.Summed()[300]) + QPoint(0, -2)), QColor(Qt::black));
    // A vertical grid line at 10 kHz (green) away from the curve, background beside it.
    const QPoint g = pixel(1024 * 4 / std::log10(24000.0), 15.0);
    QCOMPARE(colourAt(g), QColor(0x00, 0x80, 0x00));
    QCOMPARE(colourAt(g + QPoint(3, 0)), QColor(Qt::black));
    // The frame of the plot in the axis colour.
    QCOMPARE(colourAt(r.topLeft() + QPoint(20, 0)), QColor(0x00, 0xFF, 0x00));
    // Yellow label text below the plot under 1 kHz.
    bool yellowLabel = false;
    const QRect lr = plot.XLabelRect();
    // The scan covers every row of XLabelRect within 20 pixels either side of the 1 kHz marker
    // column, and it stops at the first pure yellow pixel.
    for (int y = lr.top(); y <= lr.bottom() && !yellowLabel; ++y)
        for (int x = m0.x() - 20; x <= m0.x() + 20; ++x)
            if (QColor(img.pixel(x, y)) == QColor(0xFF, 0xFF, 0x00)) yellowLabel = true;
    QVERIFY(yellowLabel);
}

// Styles travel through the table as int. Each row says which of three probes must be red: between
// two points, just under a point's centre, and on a point's box edge.
void TestFFTDraw::plotStyles_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("lineBetween");
    QTest::addColumn<bool>("centreFilled");
    QTest::addColumn<bool>("boxEdge");
    QTest::newRow("Line") << int(Line) << true << false << false;
    QTest::newRow("Points") << int(Points) << false << true << true;
    QTest::newRow("OpenPoints") << int(OpenPoints) << false << false << true;
    QTest::newRow("LinePoints") << int(LinePoints) << true << true << true;
}

// Three points on a horizontal row: lines join them for the line styles, squares of PointSize
// sit on them for the point styles (filled for Points and LinePoints).
void TestFFTDraw::plotStyles() {
    QFETCH(int, style);
    QFETCH(bool, lineBetween);
    QFETCH(bool, centreFilled);
    QFETCH(bool, boxEdge);
    LFFt plot;
    plot.resize(300, 250);
    plot.SetAxisStyle(TAxisStyle::None);
    plot.SetShowHorzGrid(false);
    plot.SetShowVertGrid(false);
    plot.SetXAutoScale(false);
    plot.SetYAutoScale(false);
    plot.SetXMin(-1);
    plot.SetXMax(3);
    plot.SetYMin(-1);
    plot.SetYMax(1);
    plot.SetPointSize(4);
    // Three points sit on the row y = 0.5 at x 0, 1 and 2, inside the fixed -1..3 by -1..1 range,
    // with PointSize 4.
    const double x[] = {0, 1, 2}, y[] = {0.5, 0.5, 0.5};
    plot.FFTDraw(x, y, 3, 1, Qt::red, style);
    const QImage img = plot.grab().toImage();
    const QRect r = plot.PlotRect();
    // at() adds ScreenX and ScreenY, which are relative to the plot area, to PlotRect's corner,
    // then shifts by ox, oy pixels.
    auto at = [&](double dx, double dy, int ox = 0, int oy = 0) {
        return QColor(
            img.pixel(r.left() + int(plot.ScreenX(dx)) + ox, r.top() + int(plot.ScreenY(dy)) + oy));
    };
    const QColor red(Qt::red), black(Qt::black);
    // The probes are: x 0.5, midway between the first two points, which only a line covers; 2
    // pixels below the middle point, inside its box; 4 pixels left and 2 up, the box edge at
    // PointSize 4; and y -0.5, far below the row, which must stay background for every style.
    QCOMPARE(at(0.5, 0.5), lineBetween ? red : black);
    QCOMPARE(at(1, 0.5, 0, 2), centreFilled ? red : black);
    QCOMPARE(at(1, 0.5, -4, -2), boxEdge ? red : black);
    QCOMPARE(at(1, -0.5), black);
}

void TestFFTDraw::logAxesRender() {
    LFFt plot;
    plot.resize(400, 300);
    plot.SetXAxisFormat(TAxisFormat::Log);
    plot.SetYAxisFormat(TAxisFormat::Log);
    plot.SetAxisStyle(TAxisStyle::LB);
    plot.SetFwaveType(1);
    // The last point, x -5 and y 0, has no logarithm on either axis.
    const double x[] = {1, 10, 100, 1000, -5}, y[] = {0.1, 1, 10, 100, 0};
    plot.FFTDraw(x, y, 5, 1, Qt::red, LineOpenPoints);
    QCOMPARE(plot.XMin(), 0.1 * 1000); // auto-scale -5..1000, then the log minimum
    QCOMPARE(plot.XMax(), 1000.0);
    QCOMPARE(plot.YMin(), 0.01 * 100);
    QCOMPARE(plot.YMax(), 100.0);
    plot.SetXAutoScale(false);
    plot.SetYAutoScale(false);
    plot.SetXMin(1);
    plot.SetXMax(1000);
    plot.SetYMin(0.1);
    plot.SetYMax(100);
    const double x2[] = {1, 10, 100}, y2[] = {0.1, 1, 100};
    // Id 1 is drawn again, so FFTDraw returns true and the plot keeps red, its first colour,
    // though blue is passed; the red expected below depends on this.
    QVERIFY(plot.FFTDraw(x2, y2, 3, 1, Qt::blue, Line));
    const QImage img = plot.grab().toImage();
    const QRect r = plot.PlotRect();
    // The LB axis: the left column and the bottom row of the plot area.
    QCOMPARE(QColor(img.pixel(r.left(), r.top() + 10)), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(QColor(img.pixel(r.left() + 10, r.bottom())), QColor(0x00, 0xFF, 0x00));
    // The point (100, 100) sits two thirds across the top row; its drop line runs down to the
    // middle row and no further.
    const int px = r.left() + plot.GetPlotWidth() * 2 / 3;
    // With X fixed at 1..1000, 100 is log 2 of the 0..3 decade span, two thirds of the width,
    // compared as whole pixels.
    QCOMPARE(int(plot.ScreenX(100)), plot.GetPlotWidth() * 2 / 3);
    QCOMPARE(QColor(img.pixel(px, r.top() + plot.GetPlotHeight() / 4)), QColor(Qt::red));
    // Below the middle row the column shows only the decade grid line at 100.
    QCOMPARE(QColor(img.pixel(px, r.top() + plot.GetPlotHeight() * 3 / 4)),
             QColor(0x00, 0x80, 0x00));
}

// Offsets are taken from the marker's own pixel; an empty list checks nothing for that colour.
void TestFFTDraw::markerShapes_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QList<QPoint>>("fillAt");       // offsets from the marker's pixel
    QTest::addColumn<QList<QPoint>>("backgroundAt"); // offsets left in the background colour
    QTest::addColumn<QList<QPoint>>("outlineAt");
    // 0: a 6 x 6 square outlined in the fill colour, background inside.
    QTest::newRow("0 open square")
        << 0 << QList<QPoint>{{-3, 0}, {0, -3}, {-3, -3}}
        << QList<QPoint>{{0, 0}, {-1, -1}, {-5, 0}, {0, 5}} << QList<QPoint>{};
    // 1: a circle in the same box: its corners stay empty, background inside.
    QTest::newRow("1 open circle")
        << 1 << QList<QPoint>{}
        << QList<QPoint>{{0, 0}, {-1, -1}, {-3, -3}, {2, -3}, {-3, 2}, {-5, 0}} << QList<QPoint>{};
    // 2: a filled circle of 16 pixels, outline colour round it; its box corners stay empty.
    QTest::newRow("2 filled circle")
        << 2 << QList<QPoint>{{-6, 0}, {0, 6}, {5, 3}} << QList<QPoint>{{-8, -8}, {7, 7}, {-11, 0}}
        << QList<QPoint>{{-8, 0}};
    // 3: a filled square of 16 pixels with rounded corners: filled where the circle is not.
    QTest::newRow("3 rounded square")
        << 3 << QList<QPoint>{{-7, 0}, {0, 6}, {-7, -7}} << QList<QPoint>{{-8, -8}, {-11, 0}}
        << QList<QPoint>{{-8, 0}, {0, 7}};
}

// A 400 x 300 plot of 0..100 by -10..+10 with grid, ticks and axis off: markers alone.
static void setUpMarkerPlot(LFFt& plot) {
    plot.resize(400, 300);
    plot.SetAxisStyle(TAxisStyle::None);
    plot.SetShowHorzGrid(false);
    plot.SetShowVertGrid(false);
    plot.SetShowHorzTicks(false);
    plot.SetShowVertTicks(false);
    // Auto-scale is off, so the fixed 0..100 and -10..10 limits hold when a marker is drawn.
    plot.SetXAutoScale(false);
    plot.SetYAutoScale(false);
    plot.SetXMin(0);
    plot.SetXMax(100);
    plot.SetYMin(-10);
    plot.SetYMax(10);
}

// One marker at data (50, 0) on an empty plot of 0..100 by -10..+10, grid, ticks and axis off,
// fill yellow, outline blue, text white, on black.
void TestFFTDraw::markerShapes() {
    QFETCH(int, shape);
    QFETCH(QList<QPoint>, fillAt);
    QFETCH(QList<QPoint>, backgroundAt);
    QFETCH(QList<QPoint>, outlineAt);
    LFFt plot;
    setUpMarkerPlot(plot);
    plot.DrawBlock(0.0, 50.0, Qt::yellow, Qt::blue, Qt::white, 3, shape);
    const QImage img = plot.grab().toImage();
    const QRect r = plot.PlotRect();
    // Data (50, 0) is the middle of both ranges, so the marker's pixel is half the plot width and
    // half the plot height in from PlotRect's corner.
    const QPoint m(r.left() + plot.GetPlotWidth() / 2, r.top() + plot.GetPlotHeight() / 2);
    auto at = [&](QPoint d) { return QColor(img.pixel(m + d)); };
    for (const QPoint& d : fillAt)
        QVERIFY2(at(d) == QColor(Qt::yellow),
                 qPrintable(QStringLiteral("fill at %1,%2").arg(d.x()).arg(d.y())));
    for (const QPoint& d : backgroundAt)
        QVERIFY2(at(d) == QColor(Qt::black),
                 qPrintable(QStringLiteral("background at %1,%2").arg(d.x()).arg(d.y())));
    for (const QPoint& d : outlineAt)
        QVERIFY2(at(d) == QColor(Qt::blue),
                 qPrintable(QStringLiteral("outline at %1,%2").arg(d.x()).arg(d.y())));
    // The open circle row lists no fill points. Instead, some yellow pixel must lie in the box
    // -3..2 on both axes, whose corners and centre the row requires to stay background.
    if (shape == 1) {
        bool ring = false;
        for (int dy = -3; dy <= 2; ++dy)
            for (int dx = -3; dx <= 2; ++dx)
                ring = ring || at(QPoint(dx, dy)) == QColor(Qt::yellow);
        QVERIFY(ring);
    }
}

// Shape 4 is a tag at the top of the plot whatever the marker's y, with a dotted line in the
// outline colour from 20 rows below the top down the plot.
void TestFFTDraw::markerTagAtTop() {
    LFFt plot;
    setUpMarkerPlot(plot);
    // The marker is given y -5, slot 3 and shape 4.
    plot.DrawBlock(-5.0, 50.0, Qt::yellow, Qt::blue, Qt::white, 3, 4);
    const QImage img = plot.grab().toImage();
    const QRect r = plot.PlotRect();
    const int px = r.left() + plot.GetPlotWidth() / 2, top = r.top();
    auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
    // The tag: rows top + 4 .. top + 17, columns px - 6 .. px + 5; filled left of its number.
    QCOMPARE(at(px - 5, top + 11), QColor(Qt::yellow));
    QCOMPARE(at(px - 6, top + 11), QColor(Qt::blue));
    QCOMPARE(at(px - 5, top + 2), QColor(Qt::black));
    // Nothing at the marker's own y (-5 dB, three quarters down).
    const int py = top + plot.GetPlotHeight() * 3 / 4;
    QCOMPARE(at(px, py), QColor(Qt::black));
    QCOMPARE(at(px - 5, py), QColor(Qt::black));
    // The dotted line in column px - 1: some rows blue, some not, nothing beside it.
    int blue = 0;
    // Forty rows from top + 20 are scanned. More than 5 and fewer than 40 blue rows means the line
    // is present but broken, and column px + 2 must stay background throughout.
    for (int y = top + 20; y < top + 60; ++y) {
        if (at(px - 1, y) == QColor(Qt::blue)) ++blue;
        QCOMPARE(at(px + 2, y), QColor(Qt::black));
    }
    QVERIFY(blue > 5 && blue < 40);
}

// QTEST_MAIN supplies main() and creates the application object the widgets need; the moc include
// builds the Q_OBJECT code for this class.
QTEST_MAIN(TestFFTDraw)
#include "test_fftdraw.moc"
