#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

enum class TAxisStyle { Box, Centered, CenteredBox, LB, None };
enum class TAxisFormat { Linear, Log };
enum class TFFTNumber { n256, n512, n1024, n2048 };
enum class TSampleRate { n48000, n96000, n192000 };
enum class TStringFloatFormat { sffGeneral, sffExponent, sffFixed, sffNumber, sffCurrency };
enum TPlotStyle : int { Line = 0, Points = 1, OpenPoints = 2, LinePoints = 3, LineOpenPoints = 4 };

// A font of the plot with the colour its texts are drawn in.
struct LFFtFont {
    QFont font;
    QColor color;
};

// One curve of the plot: its own copy of the points, colour, style and id.
struct TPlotListMember {
    std::vector<double> x;
    std::vector<double> y;
    QColor color;
    int style = Line;
    int id = 0;
};

// One off-screen page: a bitmap and the rectangle it covers on the control.
struct TPaintPage {
    QRect rect;
    QImage image;
};

// The frequency-response plot: a list of curves drawn over a grid with labels and titles,
// and 15 numbered markers. Everything is drawn off-screen on pages (plot, labels, titles,
// margins) that are copied to the screen. The plot has no mouse behaviour of its own: presses,
// moves and releases reach the owner as ordinary mouse events (install an event filter).
class LFFt : public QWidget {
    Q_OBJECT
  public:
    static constexpr int MarkerSlots = 15;

    explicit LFFt(QWidget* parent = nullptr);
    ~LFFt() override;

    // Property setters; each stores the value and redraws as its property requires.
    void SetAxisColor(const QColor& c);
    void SetAxisStyle(TAxisStyle s);
    void SetYAxisFormat(TAxisFormat f);
    void SetXAxisFormat(TAxisFormat f);
    void SetXLabelFormat(TStringFloatFormat f);
    void SetYLabelPrecision(int p);
    void SetXLabelPrecision(int p);
    void SetYLabelDigits(int d);
    void SetXLabelDigits(int d);
    void SetShowXLabel(bool on);
    void SetShowYLabel(bool on);
    void SetYAutoScale(bool on);
    void SetXAutoScale(bool on);
    void SetYMax(double v);
    void SetYMin(double v);
    void SetXMax(double v);
    void SetXMin(double v);
    void SetPointSize(int s);
    void SetShowHorzGrid(bool on);
    void SetShowVertGrid(bool on);
    void SetShowHorzTicks(bool on);
    void SetShowVertTicks(bool on);
    void SetHorzTickLength(int len);
    void SetVertTickLength(int len);
    void SetNumHorzGrid(int n);
    void SetNumVertGrid(int n);
    void SetGridColor(const QColor& c);
    void SetAutoRedraw(bool on);
    void SetShowXTitle(bool on);
    void SetShowYTitle(bool on);
    void SetXTitle(const QString& t);
    void SetPlotTitle(const QString& t);
    void SetMouseControl(bool on);
    void SetFFTNuimber(TFFTNumber n) { props.fftNumber = n; }
    void SetSampleRate(TSampleRate r) { props.sampleRate = r; }
    void SetBackgroundColor(const QColor& c);
    void SetLabelColor(const QColor& c) { props.labelColor = c; }
    void SetFwaveType(int t);

    // Property getters.
    bool AutoRedraw() const { return props.autoRedraw; }
    QColor AxisColor() const { return props.axisColor; }
    bool ShowXLabel() const { return props.showXLabel; }
    bool ShowYLabel() const { return props.showYLabel; }
    bool XAutoScale() const { return props.xAutoScale; }
    double XMax() const { return props.xMax; }
    double XMin() const { return props.xMin; }
    double YMax() const { return props.yMax; }
    double YMin() const { return props.yMin; }
    double LogXMin() const { return logXMin; }
    double LogXMax() const { return logXMax; }
    int PointSize() const { return props.pointSize; }
    int HorzTickLength() const { return props.horzTickLength; }
    int VertTickLength() const { return props.vertTickLength; }
    int NumHorzGrid() const { return props.numHorzGrid; }
    int NumVertGrid() const { return props.numVertGrid; }
    QColor GridColor() const { return props.gridColor; }
    bool ShowXTitle() const { return props.showXTitle; }
    bool ShowPlotTitle() const { return props.showPlotTitle; }
    QString XTitle() const { return props.xTitle; }
    QString YTitle() const { return props.yTitle; }
    QString PlotTitle() const { return props.plotTitle; }
    LFFtFont AxisLabelFont() const { return props.axisLabelFont; }
    TSampleRate SampleRate() const { return props.sampleRate; }
    QColor BackgroundColor() const { return props.background; }
    int FwaveType() const { return props.fwaveType; }
    // (ordinal + 1) * 256 bins and 24000 * (ordinal + 1) Hz.
    double binScale() const;
    double nyquist() const;

    // Add or replace plot id; true when it replaced. A replaced plot keeps its first colour
    // and style.
    bool FFTDraw(const double* x, const double* y, int count, int id, const QColor& color,
                 int style);
    // x = 0, 1, ..., count - 1.
    bool FFTDraw(const double* y, int count, int id, const QColor& color, int style);
    bool RemovePlot(int id);
    bool GetPlotColor(int id, QColor& color) const;
    bool GetPlotNumPoints(int id, int& count) const;
    bool GetPlotY(std::vector<double>& dest, int id) const;
    // Ids of the plots, newest first.
    std::vector<int> PlotIds() const;

    void Redraw();

    // Markers.
    void DrawBlock(double y, double x, const QColor& fill, const QColor& outline,
                   const QColor& text, int slot, int shape);
    QPoint GetBlockPos(int slot) const;
    bool BlockHidden(int slot) const;
    void drawTextA(int size, double x, double y, const QColor& color, const QString& text,
                   int slot);

    // Markers the keyboard and assistive technology reach: a named marker that is shown. While
    // the plot has the focus, `key` (a digit or a letter) chooses the marker, the arrows ask to
    // move the chosen one (StepBlockRequested), and the chosen marker is drawn in a ring with
    // its name and value in the plot's corner.
    void SetBlockName(int slot, const QString& name, QChar key = QChar());
    QString BlockName(int slot) const;
    bool BlockReachable(int slot) const;
    // Slots of the reachable markers, lowest first.
    std::vector<int> ReachableBlocks() const;
    // The words a marker's value is read in ("1.02 kHz, +3.0 dB"); the owner knows them.
    void SetBlockValueText(std::function<QString(int slot)> text);
    QString BlockValueText(int slot) const;
    void SetFocusedBlock(int slot);
    int FocusedBlock() const { return focusedBlock; }
    // Asks the owner to move marker `slot` by `across` steps to the right (negative: left)
    // and `up` steps upwards, as the arrow keys do; the owner decides what a step is.
    void StepBlock(int slot, int across, int up);

    int GetPlotWidth() const { return plotPage.image.width(); }
    int GetPlotHeight() const { return plotPage.image.height(); }
    double ScreenX(double x) const;
    double ScreenY(double y) const;

    // Page rectangles on the control (for the layout and hit-testing).
    QRect PlotRect() const { return plotPage.rect; }
    QRect XLabelRect() const { return xLabelPage.rect; }
    // The x label texts whose centre lies on the plot's width, left to right.
    QStringList VisibleXLabels() const;
    // Texts of the labels and of the widest-label measure.
    static QString FormatLabel(double value, TStringFloatFormat format, int precision, int digits);

    QSize sizeHint() const override { return {300, 250}; }

  signals:
    void StepBlockRequested(int slot, int across, int up);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    struct Props {
        bool autoRedraw = true;
        QColor axisColor{0x00, 0xFF, 0x00};
        TAxisStyle axisStyle = TAxisStyle::CenteredBox;
        TAxisFormat xFormat = TAxisFormat::Linear;
        TAxisFormat yFormat = TAxisFormat::Linear;
        bool showXLabel = true, showYLabel = true;
        bool mouseControl = false;
        bool yAutoScale = true, xAutoScale = true;
        double yMax = 15, yMin = -15, xMax = 1000, xMin = 0;
        int xLabelPrecision = 4, yLabelPrecision = 4, xLabelDigits = 4, yLabelDigits = 4;
        TStringFloatFormat xLabelFormat = TStringFloatFormat::sffGeneral;
        TStringFloatFormat yLabelFormat = TStringFloatFormat::sffGeneral;
        int pointSize = 2;
        bool showVertGrid = true, showHorzGrid = true, showVertTicks = true, showHorzTicks = true;
        int vertTickLength = 6, horzTickLength = 6;
        int numVertGrid = 10, numHorzGrid = 5;
        QColor gridColor{0x00, 0x80, 0x00};
        bool showXTitle = true, showYTitle = true, showPlotTitle = true;
        QString xTitle = QStringLiteral("xx"), yTitle = QStringLiteral("ff"),
                plotTitle = QStringLiteral("dd");
        LFFtFont plotTitleFont, axisTitleFont, axisLabelFont;
        TFFTNumber fftNumber = TFFTNumber::n1024;
        TSampleRate sampleRate = TSampleRate::n48000;
        QColor background{Qt::black};
        QColor labelColor{Qt::black};
        int fwaveType = 0;
    };
    struct Marker {
        int shape = 0;
        double x = 0, y = 0;
        QColor fill{Qt::black}, pen{Qt::black}, text{Qt::black};
        bool hidden = false;
        QString name; // for the keyboard and assistive technology; empty: not reachable
        QChar key;
    };

    TPlotListMember* find(int id);
    const TPlotListMember* find(int id) const;
    bool addOrReplace(std::vector<double> x, std::vector<double> y, int id, const QColor& color,
                      int style);

    // Scaling.
    void autoScaleX();
    void autoScaleY();
    void limitCheck();
    void logLimits();
    void logSwitch(bool xAxis);

    // Layout and drawing.
    void ResizePaintPage();
    bool layoutOnce();
    void plotRedraw();
    void fullRedraw();
    void drawPlotPage();
    void drawGrid(class QPainter& p);
    void drawAxis(class QPainter& p);
    void drawPlot(class QPainter& p, const TPlotListMember& plot);
    void drawXLabels();
    void drawYLabels();
    void drawTitles();
    void drawMarkers(class QPainter& p) const;
    void drawMarker(class QPainter& p, int slot) const;
    void drawFocusedMarker(class QPainter& p) const;
    void blockFocusMoved();
    void copyToScreen();
    void whenRedrawing(void (LFFt::*draw)());
    std::vector<double> horzGridValues() const;
    std::vector<double> vertGridValues() const;

    Props props;
    double logXMin = 0, logXMax = 3, logYMin = 0, logYMax = 1;
    std::vector<TPlotListMember> plots; // newest first
    std::array<Marker, MarkerSlots> markers{};
    TPaintPage plotPage, xLabelPage, yLabelPage, xTitlePage, yTitlePage, cornerPage, rightStripPage,
        plotTitlePage;
    QSize lastSize{-1, -1};
    int focusedBlock = -1;
    std::function<QString(int)> blockValueText;
    bool pagesStale = true;
};
