/*
 * LFFt keeps a list of plots (x and y values with an id, colour and style), the axis and label
 * properties, and a set of off-screen image pages. The pages are the plot area, x and y labels,
 * titles, a corner and a right strip, all placed by layoutOnce. Each setter stores its property
 * and then, through whenRedrawing, either redraws the affected pages at once (autoRedraw on) or
 * only marks the pages stale. paintEvent lays the pages out again when the size changed, runs
 * Redraw when the pages are stale, and copies them to the screen. It then draws the markers, which
 * live in fixed slots and are never painted into a page.
 */
#include "FFTDraw.h"

#include "PlotMarkerAccessible.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

// Pixels far beyond any page are held at a large but safe value before they become integers,
// so a huge or invalid data value can never overflow the conversion.
int toPixel(double v) {
    // Example: 3.7 becomes 3 and -3.7 becomes -3. NaN becomes -1e7, which is always off the page.
    constexpr double limit = 1e7;
    if (std::isnan(v)) return static_cast<int>(-limit);
    return static_cast<int>(std::clamp(v, -limit, limit)); // truncates toward zero
}

// "1.500" becomes "1.5" and "2.000" becomes "2". A string without a point is returned unchanged,
// so "100" keeps its zeros.
QString stripZeros(QString s) {
    if (!s.contains(QLatin1Char('.'))) return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

QString exponentText(int e, bool plusSign, int minDigits) {
    QString digits =
        QString::number(std::abs(e)).rightJustified(std::clamp(minDigits, 0, 4), QLatin1Char('0'));
    if (e < 0) return QStringLiteral("E-") + digits;
    return (plusSign ? QStringLiteral("E+") : QStringLiteral("E")) + digits;
}

// Mantissa text (with the given decimals) and decimal exponent of v.
std::pair<QString, int> scientific(double v, int decimals) {
    // Example: 1234.5 with 2 decimals gives "1.23e+03", which splits into mantissa "1.23" and
    // exponent 3.
    const QString s = QString::number(v, 'e', decimals);
    const int at = static_cast<int>(s.indexOf(QLatin1Char('e')));
    return {s.left(at), s.mid(at + 1).toInt()};
}

void fitImage(TPaintPage& page, const QRect& r) {
    // The rectangle is kept even when it is empty. A null image marks the page as not drawn, and
    // every draw step checks for that.
    page.rect = r;
    if (r.width() <= 0 || r.height() <= 0) {
        page.image = QImage();
        return;
    }
    // A new image is made only when the size changes, so the old contents stay until the page is
    // redrawn.
    if (page.image.size() != r.size()) page.image = QImage(r.size(), QImage::Format_RGB32);
}

QRect ltrb(int l, int t, int r, int b) {
    // Right and bottom are exclusive: ltrb(10, 0, 50, 20) is 40 wide and 20 high. A right edge
    // left of the left edge gives a rectangle without size, which fitImage turns into a null page.
    return QRect(QPoint(l, t), QSize(r - l, b - t));
}

} // namespace

LFFt::LFFt(QWidget* parent) : QWidget(parent) {
    const LFFtFont lime{font(), QColor(0x00, 0xFF, 0x00)};
    props.plotTitleFont = props.axisTitleFont = props.axisLabelFont = lime;
    // paintEvent paints the pages itself, so Qt does not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Frequency response plot"));
    InstallPlotAccessibility();
    resize(300, 250);
}

LFFt::~LFFt() = default;

double LFFt::binScale() const {
    // Example: fftNumber at enum index 3 gives 1024.
    return (static_cast<int>(props.fftNumber) + 1) * 256.0;
}
double LFFt::nyquist() const {
    // Example: sampleRate index 0 gives 24000 and index 1 gives 48000.
    return 24000.0 * (static_cast<int>(props.sampleRate) + 1);
}

// ---------------------------------------------------------------------------------------------
// Scaling

void LFFt::limitCheck() {
    // Equal limits get a range. Linear: max = min + 1, so 5..5 becomes 5..6. Log: max = 10 × min,
    // so 2..2 becomes 2..20.
    if (props.yMax == props.yMin)
        props.yMax = props.yFormat == TAxisFormat::Log ? 10 * props.yMin : props.yMin + 1;
    if (props.xMax == props.xMin)
        props.xMax = props.xFormat == TAxisFormat::Log ? 10 * props.xMin : props.xMin + 1;
}

// Gives a log axis positive limits and caches their logarithms for ScreenX, ScreenY and the grids.
// Example: xMax -5 with xMin 2 becomes xMax 10 and xMin 2. A minimum above the maximum is not
// reordered.
void LFFt::logLimits() {
    if (props.xFormat == TAxisFormat::Log) {
        if (props.xMax <= 0) props.xMax = 10;
        if (props.xMin <= 0) props.xMin = 0.1 * props.xMax;
        // A minimum that now equals the maximum (a positive minimum over a maximum that was
        // not positive) would leave no range to map: check the limits once more.
        if (props.xMin == props.xMax) props.xMax = 10 * props.xMin;
        // logXMin and logXMax must be refreshed after every change to a log limit, or the mapping
        // uses stale values.
        logXMin = std::log10(props.xMin);
        logXMax = std::log10(props.xMax);
    }
    if (props.yFormat == TAxisFormat::Log) {
        if (props.yMax <= 0) props.yMax = 10;
        if (props.yMin <= 0) props.yMin = 0.01 * props.yMax;
        if (props.yMin == props.yMax) props.yMax = 10 * props.yMin;
        logYMin = std::log10(props.yMin);
        logYMax = std::log10(props.yMax);
    }
}

namespace {
// Range of one coordinate over every point of every plot, starting from the newest plot's
// first point; false when no plot has a point. Points without a finite value are passed over:
// an infinite limit leaves no mapping, and on a log axis an endless run of grid decades.
bool dataRange(const std::vector<TPlotListMember>& plots, bool xs, double& lo, double& hi) {
    bool any = false;
    for (const TPlotListMember& p : plots) {
        const std::vector<double>& v = xs ? p.x : p.y;
        for (double d : v) {
            if (!std::isfinite(d)) continue;
            // The first finite value seeds both limits, so no earlier limit leaks into the new
            // range. If no value is finite, lo and hi are left untouched.
            if (!any) {
                lo = hi = d;
                any = true;
            }
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    }
    return any;
}
} // namespace

// Does nothing while autoscale is off. With no data the range is -1..1. On a log axis, logLimits
// then turns that into 0.1..1.
void LFFt::autoScaleX() {
    if (!props.xAutoScale) return;
    if (!dataRange(plots, true, props.xMin, props.xMax)) {
        props.xMax = 1;
        props.xMin = -1;
    }
    limitCheck();
    logLimits();
}

void LFFt::autoScaleY() {
    if (!props.yAutoScale) return;
    if (!dataRange(plots, false, props.yMin, props.yMax)) {
        props.yMax = 1;
        props.yMin = -1;
    }
    limitCheck();
    logLimits();
}

// Autoscales first, then makes the limits fit a log axis. A positive max with a non-positive min
// gets min = max/10; a non-positive max gives 1..10. Example: -18..18 switched to log becomes
// 1.8..18.
void LFFt::logSwitch(bool xAxis) {
    double& mx = xAxis ? props.xMax : props.yMax;
    double& mn = xAxis ? props.xMin : props.yMin;
    if (xAxis)
        autoScaleX();
    else
        autoScaleY();
    const TAxisFormat f = xAxis ? props.xFormat : props.yFormat;
    if (f == TAxisFormat::Log) {
        if (mx > 0 && mn <= 0) {
            mn = 0.1 * mx;
        } else if (mx <= 0) {
            mx = 10;
            mn = 1;
        }
    }
    logLimits();
}

double LFFt::ScreenX(double x) const {
    const double wp = GetPlotWidth();
    if (props.xFormat == TAxisFormat::Linear)
        return wp * (x - props.xMin) / (props.xMax - props.xMin);
    // A non-positive x is placed one decade below the minimum's decade, left of the page.
    const double e = x > 0 ? std::log10(x) : std::log10(0.1 * props.xMin);
    return wp * (e - logXMin) / (logXMax - logXMin);
}

double LFFt::ScreenY(double y) const {
    const double hp = GetPlotHeight();
    if (props.yFormat == TAxisFormat::Linear)
        return hp - hp * (y - props.yMin) / (props.yMax - props.yMin);
    const double e = y > 0 ? std::log10(y) : std::log10(0.1 * props.yMin);
    return hp - hp * (e - logYMin) / (logYMax - logYMin);
}

// ---------------------------------------------------------------------------------------------
// Plot list

TPlotListMember* LFFt::find(int id) {
    // Takes the first match. addOrReplace never adds a second plot with an existing id.
    for (TPlotListMember& p : plots)
        if (p.id == id) return &p;
    return nullptr;
}

const TPlotListMember* LFFt::find(int id) const {
    for (const TPlotListMember& p : plots)
        if (p.id == id) return &p;
    return nullptr;
}

// Replacing a plot changes only its points; its colour and style stay as first given. The return
// value is true for a replacement and false for a new plot.
bool LFFt::addOrReplace(std::vector<double> x, std::vector<double> y, int id, const QColor& color,
                        int style) {
    TPlotListMember* existing = find(id);
    if (existing) {
        existing->x = std::move(x);
        existing->y = std::move(y);
    } else {
        TPlotListMember m;
        m.x = std::move(x);
        m.y = std::move(y);
        m.color = color;
        m.style = style;
        m.id = id;
        // New plots go to the front, and plots are drawn front to back, so the newest plot is
        // painted under the older ones.
        plots.insert(plots.begin(), std::move(m));
    }
    autoScaleX();
    autoScaleY();
    if (props.autoRedraw)
        fullRedraw();
    else
        pagesStale = true;
    return existing != nullptr;
}

bool LFFt::FFTDraw(const double* x, const double* y, int count, int id, const QColor& color,
                   int style) {
    // A null pointer or a negative count gives an empty plot, which is still added or replaced
    // under the id.
    const int n = (x && y) ? std::max(count, 0) : 0;
    return addOrReplace(std::vector<double>(x, x + n), std::vector<double>(y, y + n), id, color,
                        style);
}

bool LFFt::FFTDraw(const double* y, int count, int id, const QColor& color, int style) {
    const int n = y ? std::max(count, 0) : 0;
    std::vector<double> xs(static_cast<std::size_t>(n));
    // Without x values, point i is placed at x = i.
    for (int i = 0; i < n; ++i)
        xs[static_cast<std::size_t>(i)] = i;
    return addOrReplace(std::move(xs), std::vector<double>(y, y + n), id, color, style);
}

bool LFFt::RemovePlot(int id) {
    const auto it = std::find_if(plots.begin(), plots.end(),
                                 [id](const TPlotListMember& p) { return p.id == id; });
    // An unknown id returns false with no rescale or redraw.
    if (it == plots.end()) return false;
    plots.erase(it);
    autoScaleX();
    autoScaleY();
    if (props.autoRedraw)
        fullRedraw();
    else
        pagesStale = true;
    return true;
}

bool LFFt::GetPlotColor(int id, QColor& color) const {
    const TPlotListMember* p = find(id);
    // When the id is unknown, the output is left unchanged.
    if (p) color = p->color;
    return p != nullptr;
}

bool LFFt::GetPlotNumPoints(int id, int& count) const {
    const TPlotListMember* p = find(id);
    // The count is the number of y values.
    if (p) count = static_cast<int>(p->y.size());
    return p != nullptr;
}

bool LFFt::GetPlotY(std::vector<double>& dest, int id) const {
    const TPlotListMember* p = find(id);
    if (p) dest = p->y;
    return p != nullptr;
}

std::vector<int> LFFt::PlotIds() const {
    std::vector<int> ids;
    for (const TPlotListMember& p : plots)
        ids.push_back(p.id);
    return ids;
}

// ---------------------------------------------------------------------------------------------
// Setters

void LFFt::whenRedrawing(void (LFFt::*draw)()) {
    // A stale mark is cleared only by Redraw, which paintEvent runs in full, whatever part the
    // setter asked for.
    if (props.autoRedraw)
        (this->*draw)();
    else
        pagesStale = true;
}

void LFFt::SetAutoRedraw(bool on) {
    props.autoRedraw = on;
    // Switching off does nothing else. Switching on draws every page and clears the stale mark.
    if (on) Redraw();
}

void LFFt::SetAxisColor(const QColor& c) {
    props.axisColor = c;
    // Draws straight over the current plot page, without clearing it or asking for a repaint. The
    // new axis colour appears at the next paint.
    if (plotPage.image.isNull()) return;
    QPainter p(&plotPage.image);
    drawAxis(p);
}

void LFFt::SetAxisStyle(TAxisStyle s) {
    props.axisStyle = s;
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetNumHorzGrid(int n) {
    props.numHorzGrid = std::max(n, 0);
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetNumVertGrid(int n) {
    props.numVertGrid = std::max(n, 0);
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetXAxisFormat(TAxisFormat f) {
    props.xFormat = f;
    // logSwitch must run before the redraw so a log axis never maps with non-positive limits.
    logSwitch(true);
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetYAxisFormat(TAxisFormat f) {
    props.yFormat = f;
    logSwitch(false);
    whenRedrawing(&LFFt::fullRedraw);
}

namespace {
bool usableLimit(double v) {
    // NaN or an infinite limit makes the setter return with nothing changed.
    return std::isfinite(v);
}
} // namespace

void LFFt::SetXMax(double v) {
    if (!usableLimit(v)) return;
    // With autoscale on, the next data change replaces this limit from the data.
    props.xMax = v;
    limitCheck();
    logLimits();
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetXMin(double v) {
    if (!usableLimit(v)) return;
    props.xMin = v;
    limitCheck();
    logLimits();
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetYMax(double v) {
    if (!usableLimit(v)) return;
    props.yMax = v;
    limitCheck();
    logLimits();
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetYMin(double v) {
    if (!usableLimit(v)) return;
    props.yMin = v;
    limitCheck();
    logLimits();
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetXAutoScale(bool on) {
    props.xAutoScale = on;
    // Switching on rescales from the current plots at once; switching off keeps the limits in use.
    autoScaleX();
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetYAutoScale(bool on) {
    props.yAutoScale = on;
    autoScaleY();
    whenRedrawing(&LFFt::fullRedraw);
}

void LFFt::SetShowXLabel(bool on) {
    props.showXLabel = on;
    // Labels and titles change the page layout, so the pages are fitted again before they are
    // drawn.
    ResizePaintPage();
    whenRedrawing(&LFFt::Redraw);
}

void LFFt::SetShowYLabel(bool on) {
    props.showYLabel = on;
    ResizePaintPage();
    whenRedrawing(&LFFt::Redraw);
}

void LFFt::SetShowXTitle(bool on) {
    props.showXTitle = on;
    ResizePaintPage();
    whenRedrawing(&LFFt::Redraw);
}

void LFFt::SetShowYTitle(bool on) {
    props.showYTitle = on;
    ResizePaintPage();
    whenRedrawing(&LFFt::Redraw);
}

void LFFt::SetXLabelFormat(TStringFloatFormat f) {
    props.xLabelFormat = f;
    // layoutOnce measures the y labels with the x label format and the larger precision and digits
    // of both axes. Every label setting therefore goes through a layout pass.
    SetShowXLabel(props.showXLabel);
}

void LFFt::SetXLabelPrecision(int p) {
    props.xLabelPrecision = p;
    SetShowXLabel(props.showXLabel);
}

void LFFt::SetXLabelDigits(int d) {
    props.xLabelDigits = d;
    SetShowXLabel(props.showXLabel);
}

void LFFt::SetYLabelPrecision(int p) {
    props.yLabelPrecision = p;
    SetShowYLabel(props.showYLabel);
}

void LFFt::SetYLabelDigits(int d) {
    props.yLabelDigits = d;
    SetShowYLabel(props.showYLabel);
}

void LFFt::SetMouseControl(bool on) {
    props.mouseControl = on;
}

void LFFt::SetShowHorzGrid(bool on) {
    props.showHorzGrid = on;
    whenRedrawing(&LFFt::plotRedraw);
}

void LFFt::SetShowVertGrid(bool on) {
    props.showVertGrid = on;
    whenRedrawing(&LFFt::plotRedraw);
}

void LFFt::SetShowHorzTicks(bool on) {
    props.showHorzTicks = on;
    whenRedrawing(&LFFt::plotRedraw);
}

void LFFt::SetShowVertTicks(bool on) {
    props.showVertTicks = on;
    whenRedrawing(&LFFt::plotRedraw);
}

void LFFt::SetGridColor(const QColor& c) {
    props.gridColor = c;
    whenRedrawing(&LFFt::plotRedraw);
}

void LFFt::SetVertTickLength(int len) {
    // Held to 0..the widget's current height. SetHorzTickLength below uses the width in the same
    // way.
    props.vertTickLength = std::clamp(len, 0, std::max(height(), 0));
    whenRedrawing(&LFFt::plotRedraw);
}

void LFFt::SetHorzTickLength(int len) {
    props.horzTickLength = std::clamp(len, 0, std::max(width(), 0));
    whenRedrawing(&LFFt::plotRedraw);
}

void LFFt::SetPointSize(int s) {
    // A point draws as a square 2 × size wide, so at most 20 pixels.
    props.pointSize = std::clamp(s, 1, 10);
    whenRedrawing(&LFFt::plotRedraw);
}

void LFFt::SetXTitle(const QString& t) {
    props.xTitle = t;
    // Only the title pages are drawn again; drawTitles also asks for the repaint.
    whenRedrawing(&LFFt::drawTitles);
}

void LFFt::SetPlotTitle(const QString& t) {
    props.plotTitle = t;
    whenRedrawing(&LFFt::drawTitles);
}

void LFFt::SetBackgroundColor(const QColor& c) {
    props.background = c;
    whenRedrawing(&LFFt::Redraw);
}

void LFFt::SetFwaveType(int t) {
    // Other values are ignored. Type 1 drops a line from each point to the middle row; type 2
    // drops it to row 2 × (hp/2).
    if (t >= 0 && t <= 2) props.fwaveType = t;
}

// ---------------------------------------------------------------------------------------------
// Page layout

QString LFFt::FormatLabel(double v, TStringFloatFormat format, int precision, int digits) {
    // Precision is held to 2..18, and the mantissa has precision - 1 decimals. A value is too wide
    // when its exponent reaches the precision.
    const int p = std::clamp(precision, 2, 18);
    const int d = std::clamp(digits, 0, 18);
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const auto [mantissa, e] = scientific(v, p - 1);
    const bool tooWide = v != 0 && e >= p;
    switch (format) {
    case TStringFloatFormat::sffGeneral:
        if (v == 0) return QStringLiteral("0");
        // Example: 1234.5 at precision 2 has exponent 3, so it gives "1.2E3". At precision 4, 15.5
        // gives "15.50", which is stripped to "15.5".
        if (tooWide || e < -5) return stripZeros(mantissa) + exponentText(e, false, d);
        return stripZeros(QString::number(v, 'f', std::max(0, p - 1 - e)));
    case TStringFloatFormat::sffExponent:
        return mantissa + exponentText(e, true, d);
    case TStringFloatFormat::sffFixed:
        if (tooWide) return mantissa + exponentText(e, true, d);
        // Example: 3.14159 with 2 digits gives "3.14".
        return QString::number(v, 'f', d);
    case TStringFloatFormat::sffNumber:
    case TStringFloatFormat::sffCurrency: {
        if (tooWide) return mantissa + exponentText(e, true, d);
        const QLocale grouped(QLocale::English, QLocale::UnitedStates);
        // Groups with commas whatever the system locale is. Example: -12345.6 with 1 digit gives
        // "-12,345.6", or "-$12,345.6" as currency.
        const QString n = grouped.toString(std::fabs(v), 'f', d);
        const QString sign = v < 0 ? QStringLiteral("-") : QString();
        if (format == TStringFloatFormat::sffNumber) return sign + n;
        return sign + QStringLiteral("$") + n;
    }
    }
    return QString::number(v);
}

void LFFt::ResizePaintPage() {
    // Each failed pass switches something off, so this ends after at most three passes.
    for (int pass = 0; pass < 3; ++pass)
        if (layoutOnce()) break;
    // The size is kept so that drawing and painting lay out again only after a resize. Marking the
    // pages stale makes the next paint redraw them all.
    lastSize = size();
    pagesStale = true;
}

bool LFFt::layoutOnce() {
    const int W = width(), H = height();
    // left starts at -30, so with no y labels or title the plot page begins 30 pixels left of the
    // widget.
    int left = -30, top = 0, bottom = H, labelBottom = H, yTitleWidth = 0, corner = 0;
    const QFontMetrics labelMetrics(props.axisLabelFont.font);
    const QFontMetrics titleMetrics(props.axisTitleFont.font);
    const QFontMetrics plotTitleMetrics(props.plotTitleFont.font);
    if (props.showXLabel) bottom = static_cast<int>(H - 1.2 * labelMetrics.height());
    if (props.showXTitle) {
        bottom -= 2 * titleMetrics.height();
        labelBottom -= 2 * titleMetrics.height();
    }
    if (props.showYLabel) {
        const int prec = std::max(props.xLabelPrecision, props.yLabelPrecision);
        const int digits = std::max(props.xLabelDigits, props.yLabelDigits);
        int widest = 0;
        // Measures π × 10^k for k from -100 to 100, so the width fits a label of any exponent at
        // full precision, whatever the data.
        for (int k = -100; k <= 100; ++k) {
            const QString t =
                FormatLabel(M_PI * std::pow(10.0, k), props.xLabelFormat, prec, digits);
            widest = std::max(widest, labelMetrics.horizontalAdvance(t));
        }
        left += 4 + widest;
    }
    if (props.showYTitle) {
        left += 2 * titleMetrics.height();
        yTitleWidth += 2 * titleMetrics.height();
        corner = 10;
    }
    if (props.showPlotTitle) top += 2 * plotTitleMetrics.height();

    // A plot area without height (or width) has no room: switch off what takes the room and
    // lay out again; with nothing left to switch off, the pages take what there is.
    const bool tooShort = bottom <= top;
    const bool tooNarrow = W <= left;
    if (tooShort && (props.showPlotTitle || props.showXLabel || props.showXTitle)) {
        // These flags stay off after the layout; only their setters switch them on again.
        props.showPlotTitle = props.showXLabel = props.showXTitle = false;
        return false;
    }
    if (tooNarrow && (props.showYLabel || props.showYTitle)) {
        props.showYLabel = props.showYTitle = false;
        return false;
    }
    // A plot area without height gets zero height, and fitImage then leaves the page null.
    bottom = std::max(bottom, top);
    fitImage(plotPage, ltrb(left, top, W - 10, bottom));
    fitImage(xLabelPage, ltrb(left, bottom, W - 10, labelBottom));
    fitImage(xTitlePage, ltrb(left, labelBottom, W - 10, H));
    fitImage(yLabelPage, ltrb(yTitleWidth, top, left, H));
    fitImage(yTitlePage, ltrb(0, top, yTitleWidth, H));
    fitImage(cornerPage, ltrb(0, 0, corner, corner));
    fitImage(plotTitlePage, ltrb(0, 0, W - 10, top));
    fitImage(rightStripPage, ltrb(W - 10, 0, W, H));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::vector<double> LFFt::horzGridValues() const {
    std::vector<double> v;
    const int n = props.numHorzGrid;
    if (props.yFormat == TAxisFormat::Linear) {
        for (int i = 1; i <= n; ++i)
            v.push_back(props.yMin + i * (props.yMax - props.yMin) / (n + 1));
        return v;
    }
    // Each decade from the one holding the minimum gives its power of ten plus n values between.
    // Values below the minimum fall off the page.
    for (double k = std::floor(logYMin); k < logYMax; ++k) {
        const double lo = std::pow(10.0, k), hi = std::pow(10.0, k + 1);
        v.push_back(lo);
        for (int i = 1; i <= n; ++i)
            v.push_back(lo + i * (hi - lo) / (n + 1));
    }
    return v;
}

std::vector<double> LFFt::vertGridValues() const {
    std::vector<double> v;
    if (props.xFormat == TAxisFormat::Linear) {
        // The fixed log-frequency grid: 10, 20, ... 100, 200, ... Hz as bins.
        const double perDecade = binScale() / std::log10(nyquist());
        for (int i = 1; i <= 14; ++i)
            for (int j = 1; j <= 10; ++j)
                v.push_back((std::log10(j) + i) * perDecade);
        return v;
    }
    const int n = props.numVertGrid;
    for (double k = std::floor(logXMin); k < logXMax; ++k) {
        const double lo = std::pow(10.0, k), hi = std::pow(10.0, k + 1);
        v.push_back(lo);
        for (int i = 1; i <= n; ++i)
            v.push_back(lo + i * (hi - lo) / (n + 1));
    }
    return v;
}

void LFFt::drawGrid(QPainter& p) {
    const int wp = GetPlotWidth(), hp = GetPlotHeight();
    const std::vector<double> hv = horzGridValues();
    const std::vector<double> vv = vertGridValues();
    QVarLengthArray<QLine, 256> lines;
    if (props.showHorzGrid)
        for (double y : hv) {
            const int py = toPixel(ScreenY(y));
            lines.append(QLine(0, py, wp - 1, py));
        }
    if (props.showVertGrid)
        for (double x : vv) {
            const int px = toPixel(ScreenX(x));
            // Vertical lines are kept only inside the page. The fixed grid reaches 10^15 Hz, far
            // past any limit.
            if (px >= 0 && px < wp) lines.append(QLine(px, 0, px, hp - 1));
        }
    p.setPen(QPen(props.gridColor, 1));
    p.drawLines(lines.constData(), static_cast<int>(lines.size()));

    lines.clear();
    if (props.showHorzTicks && props.horzTickLength > 0)
        for (double y : hv) {
            const int py = toPixel(ScreenY(y));
            lines.append(QLine(0, py, props.horzTickLength - 1, py));
        }
    // On a linear x axis the vertical ticks are 2 pixels longer than set.
    const int vlen = props.vertTickLength + (props.xFormat == TAxisFormat::Linear ? 2 : 0);
    if (props.showVertTicks && vlen > 0)
        for (double x : vv) {
            const int px = toPixel(ScreenX(x));
            if (px >= 0 && px < wp) lines.append(QLine(px, hp - 1, px, hp - vlen));
        }
    // Ticks use the axis colour and are drawn after the grid, so they lie over it.
    p.setPen(QPen(props.axisColor, 1));
    p.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void LFFt::drawAxis(QPainter& p) {
    const int wp = GetPlotWidth(), hp = GetPlotHeight();
    p.setPen(QPen(props.axisColor, 1));
    p.setBrush(Qt::NoBrush);
    const TAxisStyle s = props.axisStyle;
    if (s == TAxisStyle::Box || s == TAxisStyle::CenteredBox) p.drawRect(0, 0, wp - 1, hp - 1);
    // The zero lines are drawn even when 0 is outside the limits; the image edge clips them. With
    // x from 278 the vertical zero line lies off the page.
    if (s == TAxisStyle::Centered || s == TAxisStyle::CenteredBox) {
        if (props.yMax != props.yMin) {
            const int py = toPixel(ScreenY(0));
            p.drawLine(0, py, wp - 1, py);
        }
        if (props.xMax != props.xMin) {
            const int px = toPixel(ScreenX(0));
            p.drawLine(px, 0, px, hp - 1);
        }
    }
    if (s == TAxisStyle::LB) {
        p.drawLine(0, 0, 0, hp - 1);
        p.drawLine(0, hp - 1, wp - 1, hp - 1);
    }
}

void LFFt::drawPlot(QPainter& p, const TPlotListMember& plot) {
    const int wp = GetPlotWidth(), hp = GetPlotHeight();
    const int style = plot.style;
    // Line draws only lines. Points draws filled squares. LinePoints draws lines and filled
    // squares. LineOpenPoints draws lines and squares filled with the background. Any other style
    // draws open squares only.
    const bool lines = style == Line || style == LinePoints || style == LineOpenPoints;
    const bool squares = style != Line;
    const bool filled = style == Points || style == LinePoints;
    const int ps = props.pointSize;
    p.setPen(QPen(plot.color, 1));
    p.setBrush(filled ? plot.color : props.background);

    // Segments are collected and drawn together. A point far outside the page is passed over
    // without drawing, and the next segment starts at the next point that is drawn.
    std::vector<QLine> segs;
    segs.reserve(plot.y.size() * (props.fwaveType ? 2 : 1));
    std::vector<QRect> boxes;
    bool havePen = false;
    QPoint pen;
    const std::size_t n = std::min(plot.x.size(), plot.y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double fx = ScreenX(plot.x[i]), fy = ScreenY(plot.y[i]);
        // Points beyond two page sizes outside the page are skipped and break the line, so huge
        // values never reach the integer conversion.
        const bool inside = fx >= -2.0 * wp && fx <= 3.0 * wp && fy >= -2.0 * hp && fy <= 3.0 * hp;
        if (!inside) {
            havePen = false;
            continue;
        }
        const QPoint pt(toPixel(fx), toPixel(fy));
        if (lines && havePen) segs.emplace_back(pen, pt);
        if (squares) boxes.emplace_back(pt.x() - ps, pt.y() - ps, 2 * ps, 2 * ps);
        pen = pt;
        havePen = true;
        if (props.fwaveType == 1 || props.fwaveType == 2) {
            // Example: with hp 181, type 2 drops to row 180. The next segment then starts from
            // that drop's end, not from the point.
            const QPoint end(pt.x(), props.fwaveType == 1 ? hp / 2 : 2 * (hp / 2));
            segs.emplace_back(pt, end);
            pen = end;
        }
    }
    if (!segs.empty()) p.drawLines(segs.data(), static_cast<int>(segs.size()));
    // Squares are drawn after all the segments, so they lie on top.
    if (!boxes.empty()) p.drawRects(boxes.data(), static_cast<int>(boxes.size()));
}

void LFFt::drawPlotPage() {
    if (size() != lastSize) ResizePaintPage();
    if (plotPage.image.isNull()) return;
    QPainter p(&plotPage.image);
    // The order is background, grid, axis, then plots, so the curves lie over the grid.
    p.fillRect(plotPage.image.rect(), props.background);
    drawGrid(p);
    drawAxis(p);
    for (const TPlotListMember& plot : plots)
        drawPlot(p, plot);
}

void LFFt::drawXLabels() {
    if (xLabelPage.image.isNull()) return;
    // The page is cleared even when the labels are hidden, so no old text stays.
    xLabelPage.image.fill(props.background);
    if (!props.showXLabel) return;
    QPainter p(&xLabelPage.image);
    p.setFont(props.axisLabelFont.font);
    p.setPen(props.labelColor);
    const QFontMetrics fm(props.axisLabelFont.font);
    const double perDecade = binScale() / std::log10(nyquist());
    for (int i = 1; i <= 14; ++i) {
        const bool kilo = i >= 3;
        // Decades from 10 Hz upward; from 1000 Hz on, the label counts kHz. Example: i = 4 gives
        // FormatLabel(10) + "KHZ", which is "10KHZ" in the general format.
        const QString t = FormatLabel(std::pow(10.0, kilo ? i - 3 : i), props.xLabelFormat,
                                      props.xLabelPrecision, props.xLabelDigits) +
                          (kilo ? QStringLiteral("KHZ") : QStringLiteral("HZ"));
        const int px = toPixel(ScreenX(i * perDecade));
        // Each label is centred on its decade's pixel; labels beyond the page are cut off by the
        // image edge.
        p.drawText(px - fm.horizontalAdvance(t) / 2, 1 + fm.ascent(), t);
    }
}

// Returns the same texts as drawXLabels, but only those whose pixel falls inside the plot width.
QStringList LFFt::VisibleXLabels() const {
    QStringList out;
    if (!props.showXLabel) return out;
    const double perDecade = binScale() / std::log10(nyquist());
    for (int i = 1; i <= 14; ++i) {
        const int px = toPixel(ScreenX(i * perDecade));
        if (px < 0 || px >= GetPlotWidth()) continue;
        const bool kilo = i >= 3;
        out << FormatLabel(std::pow(10.0, kilo ? i - 3 : i), props.xLabelFormat,
                           props.xLabelPrecision, props.xLabelDigits) +
                   (kilo ? QStringLiteral("KHZ") : QStringLiteral("HZ"));
    }
    return out;
}

void LFFt::drawYLabels() {
    if (yLabelPage.image.isNull()) return;
    yLabelPage.image.fill(props.background);
    if (!props.showYLabel) return;
    QPainter p(&yLabelPage.image);
    p.setFont(props.axisLabelFont.font);
    p.setPen(props.labelColor);
    const QFontMetrics fm(props.axisLabelFont.font);
    // Labels are right-aligned 2 pixels from the page edge, and each is followed by "dB".
    const int right = yLabelPage.image.width() - 2;
    auto text = [&](double v) {
        return FormatLabel(v, props.yLabelFormat, props.yLabelPrecision, props.yLabelDigits) +
               QStringLiteral("dB");
    };
    auto put = [&](const QString& t, int top) {
        p.drawText(right - fm.horizontalAdvance(t), top + fm.ascent(), t);
    };
    if (props.yFormat == TAxisFormat::Linear) {
        // The limits go at the top and bottom, and each grid value is centred on its line.
        put(text(props.yMax), 0);
        put(text(props.yMin), GetPlotHeight() - fm.height());
        for (double v : horzGridValues())
            put(text(v), toPixel(ScreenY(v)) - fm.height() / 2);
        return;
    }
    // Labels only the powers of ten after the minimum's decade. Example: logYMin 0.3 starts at 10.
    for (double k = std::floor(logYMin) + 1; k < logYMax; ++k) {
        const double v = std::pow(10.0, k);
        put(text(v), toPixel(ScreenY(v)) - fm.height() / 2);
    }
}

void LFFt::drawTitles() {
    if (size() != lastSize) ResizePaintPage();
    auto fill = [this](TPaintPage& page) {
        if (!page.image.isNull()) page.image.fill(props.background);
    };
    fill(plotTitlePage);
    fill(xTitlePage);
    fill(yTitlePage);
    fill(cornerPage);
    fill(rightStripPage);
    auto write = [](TPaintPage& page, const LFFtFont& f, int x, int y, const QString& t) {
        if (page.image.isNull()) return;
        QPainter p(&page.image);
        p.setFont(f.font);
        p.setPen(f.color);
        p.drawText(x, y + QFontMetrics(f.font).ascent(), t);
    };
    if (props.showPlotTitle) {
        const QFontMetrics fm(props.plotTitleFont.font);
        const int x =
            plotPage.rect.left() + (GetPlotWidth() - fm.horizontalAdvance(props.plotTitle)) / 2;
        // The plot title is centred over the plot area, not over the widget.
        write(plotTitlePage, props.plotTitleFont, x, fm.height() / 2, props.plotTitle);
    }
    if (props.showXTitle) {
        const QFontMetrics fm(props.axisTitleFont.font);
        const int x = (xTitlePage.rect.width() - fm.horizontalAdvance(props.xTitle)) / 2;
        write(xTitlePage, props.axisTitleFont, x, fm.height() / 2, props.xTitle);
    }
    if (props.showYTitle) {
        const QFontMetrics fm(props.axisTitleFont.font);
        const int y = (GetPlotHeight() - fm.horizontalAdvance(props.yTitle)) / 2;
        // The y title is written unrotated, in its own page and again at the corner page's origin.
        write(yTitlePage, props.axisTitleFont, fm.height() / 2, y, props.yTitle);
        write(cornerPage, props.axisTitleFont, 0, 0, props.yTitle);
    }
    copyToScreen();
}

// Redraws only the plot area, for grid and tick changes; labels and titles stay as they are.
void LFFt::plotRedraw() {
    drawPlotPage();
    copyToScreen();
}

void LFFt::fullRedraw() {
    drawPlotPage();
    drawXLabels();
    drawYLabels();
    copyToScreen();
}

void LFFt::Redraw() {
    fullRedraw();
    drawTitles();
    // Only a complete redraw clears the stale mark.
    pagesStale = false;
}

void LFFt::copyToScreen() {
    // Only schedules a repaint; paintEvent copies the pages.
    update();
}

// ---------------------------------------------------------------------------------------------
// Markers and text

void LFFt::DrawBlock(double y, double x, const QColor& fill, const QColor& outline,
                     const QColor& text, int slot, int shape) {
    // Slots outside 0..MarkerSlots-1 are ignored. Note the order: y (gain) comes before x.
    if (slot < 0 || slot >= MarkerSlots) return;
    Marker& m = markers[static_cast<std::size_t>(slot)];
    m.x = x;
    m.y = y;
    m.fill = fill;
    m.pen = outline;
    m.text = text;
    m.shape = shape;
    m.hidden = false;
    // The marker is stored, not painted into the plot page, so moving it costs only a repaint.
    // paintEvent draws it over the pages.
    copyToScreen();
    // Assistive technology hears of the change only for the focused marker while the widget has
    // focus.
    if (slot == focusedBlock && hasFocus()) NotifyPlotMarker(this, slot, QAccessible::ValueChanged);
}

QPoint LFFt::GetBlockPos(int slot) const {
    if (slot < 0 || slot >= MarkerSlots) return {};
    const Marker& m = markers[static_cast<std::size_t>(slot)];
    // Returns the stored data coordinates truncated to integers, not screen pixels. An invalid
    // slot gives (0, 0). Example: x 651.7 gives 651.
    return {toPixel(m.x), toPixel(m.y)};
}

bool LFFt::BlockHidden(int slot) const {
    // An invalid slot counts as hidden.
    if (slot < 0 || slot >= MarkerSlots) return true;
    return markers[static_cast<std::size_t>(slot)].hidden;
}

void LFFt::drawTextA(int size, double x, double y, const QColor& color, const QString& text,
                     int slot) {
    if (this->size() != lastSize) ResizePaintPage();
    if (!plotPage.image.isNull()) {
        QPainter p(&plotPage.image);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(std::max(size, 1));
        p.setFont(f);
        p.setPen(color);
        p.setBackgroundMode(Qt::TransparentMode);
        // The text goes into the plot page, with its top-left corner at the data point. It stays
        // until the plot page is next redrawn.
        p.drawText(toPixel(ScreenX(x)), toPixel(ScreenY(y)) + QFontMetrics(f).ascent(), text);
    }
    // Also makes that slot's marker visible again.
    if (slot >= 0 && slot < MarkerSlots) markers[static_cast<std::size_t>(slot)].hidden = false;
    copyToScreen();
}

// Coordinates are relative to the plot page; paintEvent translates and clips the painter. Shapes 0
// and 1 are small open marks in the fill colour. Shapes 2 and 3 are filled and carry the slot
// number. Shape 4 is a tab at the top edge with a dotted line down, and it ignores the marker's y.
// Any other shape draws nothing.
void LFFt::drawMarker(QPainter& p, int slot) const {
    const Marker& m = markers[static_cast<std::size_t>(slot)];
    const int px = toPixel(ScreenX(m.x));
    int py = toPixel(ScreenY(m.y));
    const QString number = QString::number(slot);
    QFont numberFont(QStringLiteral("Arial"));
    numberFont.setPointSize(7);
    auto writeNumber = [&](int x, int y) {
        p.setFont(numberFont);
        p.setPen(m.text);
        p.drawText(x, y + QFontMetrics(numberFont).ascent(), number);
    };
    switch (m.shape) {
    case 0:
        p.setPen(QPen(m.fill, 1));
        p.setBrush(props.background);
        p.drawRect(px - 3, py - 3, 5, 5);
        break;
    case 1:
        p.setPen(QPen(m.fill, 1));
        p.setBrush(props.background);
        p.drawEllipse(px - 3, py - 3, 5, 5);
        break;
    case 2:
        p.setPen(QPen(m.pen, 1));
        p.setBrush(m.fill);
        p.drawEllipse(px - 8, py - 8, 15, 15);
        writeNumber(px - 3, py - 6);
        break;
    case 3:
        p.setPen(QPen(m.pen, 1));
        p.setBrush(m.fill);
        p.drawRoundedRect(QRect(px - 8, py - 8, 15, 15), 3, 3);
        writeNumber(px - 3, py - 6);
        break;
    case 4:
        py = toPixel(ScreenY(props.yMax));
        p.setPen(QPen(m.pen, 1));
        p.setBrush(m.fill);
        p.drawRoundedRect(QRect(px - 6, py + 4, 11, 13), 3, 3);
        writeNumber(px - 2, py + 5);
        p.setPen(QPen(m.pen, 1, Qt::DotLine));
        // The line runs to the widget's height, but the clip stops it at the bottom of the plot
        // page.
        p.drawLine(px - 1, py + 20, px - 1, height());
        break;
    default:
        break;
    }
}

void LFFt::drawMarkers(QPainter& p) const {
    for (int slot = 0; slot < MarkerSlots; ++slot)
        if (!markers[static_cast<std::size_t>(slot)].hidden) drawMarker(p, slot);
}

// --- keyboard and assistive technology -------------------------------------------------------

void LFFt::SetBlockName(int slot, const QString& name, QChar key) {
    if (slot < 0 || slot >= MarkerSlots) return;
    Marker& m = markers[static_cast<std::size_t>(slot)];
    m.name = name;
    // The key is stored in upper case, and keyPressEvent compares upper-cased text, so the choice
    // ignores case.
    m.key = key.toUpper();
}

QString LFFt::BlockName(int slot) const {
    if (slot < 0 || slot >= MarkerSlots) return {};
    return markers[static_cast<std::size_t>(slot)].name;
}

bool LFFt::BlockReachable(int slot) const {
    // An invalid slot has an empty name, so it is never reachable.
    return !BlockName(slot).isEmpty() && !BlockHidden(slot);
}

std::vector<int> LFFt::ReachableBlocks() const {
    std::vector<int> reachable;
    for (int slot = 0; slot < MarkerSlots; ++slot)
        if (BlockReachable(slot)) reachable.push_back(slot);
    return reachable;
}

void LFFt::SetBlockValueText(std::function<QString(int)> text) {
    blockValueText = std::move(text);
}

QString LFFt::BlockValueText(int slot) const {
    // Empty without a callback or for a marker that cannot be reached.
    return blockValueText && BlockReachable(slot) ? blockValueText(slot) : QString();
}

void LFFt::SetFocusedBlock(int slot) {
    // Choosing the current slot again sends no repeated notice. The slot need not be reachable.
    if (slot < 0 || slot >= MarkerSlots || slot == focusedBlock) return;
    focusedBlock = slot;
    blockFocusMoved();
}

void LFFt::blockFocusMoved() {
    update();
    // Focus is announced only while the widget has keyboard focus and the marker can be reached.
    if (hasFocus() && BlockReachable(focusedBlock))
        NotifyPlotMarker(this, focusedBlock, QAccessible::Focus);
}

void LFFt::StepBlock(int slot, int across, int up) {
    // The widget only emits the request; the marker moves only when it is drawn again with
    // DrawBlock.
    if (BlockReachable(slot) && (across != 0 || up != 0)) emit StepBlockRequested(slot, across, up);
}

// Arrows move the chosen marker one step, with Shift ten steps across or three up or down;
// Page Up / Page Down move it three steps up or down. A marker's key chooses it.
void LFFt::keyPressEvent(QKeyEvent* event) {
    const bool more = event->modifiers() & Qt::ShiftModifier;
    // With Control or Alt held, the key goes to QWidget. Shift does not stop the marker keys.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    int across = 0, up = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        across = more ? -10 : -1;
        break;
    case Qt::Key_Right:
        across = more ? 10 : 1;
        break;
    case Qt::Key_Up:
        up = more ? 3 : 1;
        break;
    case Qt::Key_Down:
        up = more ? -3 : -1;
        break;
    case Qt::Key_PageUp:
        up = 3;
        break;
    case Qt::Key_PageDown:
        up = -3;
        break;
    default:
        break;
    }
    // Example: Shift+Left asks for across -10. With no reachable chosen marker, the step is not
    // taken.
    if (plain && (across != 0 || up != 0) && BlockReachable(focusedBlock)) {
        StepBlock(focusedBlock, across, up);
        return;
    }
    const QString text = event->text().toUpper();
    // A marker key chooses the first reachable slot, in slot order, whose key matches.
    if (plain && text.size() == 1 && !text.at(0).isSpace())
        for (int slot : ReachableBlocks())
            if (markers[static_cast<std::size_t>(slot)].key == text.at(0)) {
                SetFocusedBlock(slot);
                return;
            }
    QWidget::keyPressEvent(event);
}

void LFFt::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus lands on the marker chosen last, or the first one.
    const std::vector<int> reachable = ReachableBlocks();
    // If no marker can be reached, focusedBlock stays as it was and nothing is announced.
    if (!BlockReachable(focusedBlock) && !reachable.empty()) focusedBlock = reachable.front();
    blockFocusMoved();
}

void LFFt::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The repaint removes the focus ring and caption, since both are drawn only with focus.
    update();
}

// The chosen marker in a white ring, and its name and value in the plot's top-left corner.
void LFFt::drawFocusedMarker(QPainter& p) const {
    if (!hasFocus() || !BlockReachable(focusedBlock)) return;
    const Marker& m = markers[static_cast<std::size_t>(focusedBlock)];
    const int px = toPixel(ScreenX(m.x));
    const int py = toPixel(ScreenY(m.y));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(px - 8, py - 8, 15, 15);
    p.setPen(QPen(m.fill, 1, Qt::DotLine));
    p.drawRect(px - 11, py - 11, 21, 21);
    QString caption = m.name;
    const QString value = BlockValueText(focusedBlock);
    if (!value.isEmpty()) caption += QStringLiteral(": ") + value;
    p.setFont(font());
    p.setPen(Qt::white);
    const QFontMetrics fm(font());
    // The caption is "name: value" at the plot area's top-left, or only the name when there is no
    // value text.
    p.drawText(6, 4 + fm.ascent(), caption);
}

void LFFt::paintEvent(QPaintEvent*) {
    if (size() != lastSize) ResizePaintPage();
    // A resize only re-fits the pages and marks them stale; the stale check then redraws them all.
    if (pagesStale) Redraw();
    QPainter p(this);
    for (const TPaintPage* page : {&plotTitlePage, &cornerPage, &yTitlePage, &yLabelPage,
                                   &xTitlePage, &xLabelPage, &rightStripPage, &plotPage})
        if (!page->image.isNull()) p.drawImage(page->rect.topLeft(), page->image);
    // Markers always last, over the plot area only.
    if (plotPage.image.isNull()) return;
    p.save();
    // Markers are drawn at every paint in plot-page coordinates and are clipped to the plot area.
    p.setClipRect(plotPage.rect);
    p.translate(plotPage.rect.topLeft());
    drawMarkers(p);
    drawFocusedMarker(p);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Assign operations
