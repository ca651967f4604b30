// Shows the response plot, the band control and the small controls with realistic content.
//   zendrio-gallery                     opens the gallery window
//   zendrio-gallery --screenshots DIR   saves one PNG per panel into DIR and exits
#include "Channel.h"
#include "ChannelPlot.h"
#include "ColorTrackBar.h"
#include "FFTDraw.h"
#include "Feq.h"
#include "Lmyled.h"
#include "Mroutine.h"
#include "PEQControl.h"
#include "PeqSteps.h"
#include "UnlURLLabel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <vector>

namespace {

// One demo equaliser band: centre frequency in Hz, Q, gain in dB and a type index. applyBands
// gives the control this index as it is but gives the channel index + 1, so the two take different
// numberings.
struct Band {
    double hz, q, dB;
    int type; // 0 Peak, 1 Low Shelf, 2 High Shelf
};

// Colours of the band markers (the band-number label colours) and of the global curves.
const std::array<QColor, 8> bandColours = {QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0xFF, 0x00),
                                           QColor(0xFF, 0x00, 0xFF), QColor(0x00, 0xFF, 0xFF),
                                           QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x00, 0xFF),
                                           QColor(0xA6, 0xCA, 0xF0), QColor(0x80, 0x00, 0x80)};
// Indexed by channel number c in makeGlobalPlot, so its eight entries must match the eight
// channels drawn there.
const std::array<QColor, 8> globalColours = {QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xE1),
                                             QColor(0xFF, 0x00, 0xFF), QColor(0xA6, 0xCA, 0xF0),
                                             QColor(0x00, 0xFF, 0xFF), QColor(0xC0, 0xDC, 0xC0),
                                             QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0xFF, 0x00)};

// Five bands that applyBands writes to sections 1 to 5 of Output 1. The last one is a high shelf
// (type 2).
const std::vector<Band> outputBands = {{120.0, 1.4, -3.0, 0},
                                       {400.0, 2.8, 2.5, 0},
                                       {1000.0, 1.0, 6.0, 0},
                                       {3180.0, 4.0, -4.5, 0},
                                       {8010.0, 1.0, 3.0, 2}};
// Eight bands for sections 0 to 7. drawBandMarkers picks colours from the eight-entry bandColours
// by band index, so this list must not grow past eight.
const std::vector<Band> inputBands = {
    {39.4, 1.0, 4.0, 1},   {99.2, 3.0, -2.0, 0},   {250.0, 1.4, 1.5, 0},   {630.0, 5.0, -6.0, 0},
    {1590.0, 2.0, 2.0, 0}, {4010.0, 8.0, -3.5, 0}, {10080.0, 1.0, 1.0, 0}, {16000.0, 0.7, -2.0, 2}};

// Fills a band control and a channel's sections from a list of bands (slot = band + first).
void applyBands(const std::vector<Band>& bands, LMyPeq* peq, Channel& ch, int first) {
    // Band b goes to control slot b and channel section first + b. With first = 1, band 0 lands in
    // section 1.
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const Band& band = bands[b];
        const int k = static_cast<int>(b);
        // peq may be null, as makeGlobalPlot passes, and then only the channel's sections are
        // filled.
        if (peq) {
            peq->SetGainFreq(k, band.hz, band.dB);
            peq->SetQValue(k, band.q);
            peq->setTypeValue(k, band.type);
        }
        // The type is shifted by one for the channel, e.g. a High Shelf (2) is passed as 3.
        ch.Section(first + k).SetFilter(band.type + 1, band.dB, band.hz, band.q, 0, 0);
    }
}

// The colour follows k, not the section number, so Output 1's section 1 and Input A's section 0
// both get the first colour. The marker is numbered first + k.
void drawBandMarkers(const Channel& ch, LFFt& plot, int first, int count) {
    for (int k = 0; k < count; ++k)
        DrawMarker(ch.Section(first + k), plot, bandColours[static_cast<std::size_t>(k)], Qt::black,
                   Qt::white, first + k, 0);
}

// Puts content under a bold title in a frame. With stretch, the space left below keeps short
// content at the top instead of spreading it out.
QWidget* titled(const QString& title, QWidget* content, bool stretch = false) {
    auto* box = new QFrame;
    auto* lay = new QVBoxLayout(box);
    auto* label = new QLabel(title);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    lay->addWidget(label);
    lay->addWidget(content);
    if (stretch) lay->addStretch(1);
    return box;
}

// The channel page of Output 1: five bands, a Linkwitz-Riley 24 dB/oct high-pass at 80 Hz and
// a Butterworth 18 dB/oct low-pass at 12.7 kHz, its plot and its band control.
struct OutputPage {
    // Plot, control and widget are created bare. The layouts built below reparent them into
    // widget, and main places widget in a scroll area.
    Channel channel{7, 255};
    LFFt* plot = new LFFt;
    LMyPeq* peq = new LMyPeq;
    QWidget* widget = new QWidget;

    // applyBands must run before drawBandMarkers and SumAndDraw-style drawing, because the markers
    // read the sections it fills.
    OutputPage() {
        plot->resize(759, 388);
        plot->setFixedSize(759, 388);
        ConfigureChannelPlot(*plot);
        peq->SetChannelName(QStringLiteral("Output 1"));
        peq->Loaded();
        peq->SetCH_NUMBER(5);
        peq->setFixedSize(640, 200);
        // The bands take sections 1 to 5. The crossover calls below are given 0 and 6, outside
        // that run.
        applyBands(outputBands, peq, channel, 1);
        drawBandMarkers(channel, *plot, 1, 5);
        // Crossover tags with a light outline, so their dotted drop lines show.
        DesignCrossoverAndDraw(true, 10, 80.0, 0, channel, *plot, QColor(0xFF, 0x80, 0x00),
                               QColor(0xC0, 0xC0, 0xC0), Qt::black, 4);
        // The first argument false pairs with the low-pass at 12.7 kHz described above; true goes
        // with the 80 Hz high-pass.
        DesignCrossoverAndDraw(false, 6, 12700.0, 6, channel, *plot, QColor(0xFF, 0x80, 0x00),
                               QColor(0xC0, 0xC0, 0xC0), Qt::black, 4);
        auto* lay = new QVBoxLayout(widget);
        lay->addWidget(titled(QStringLiteral("Output 1 response"), plot));
        lay->addWidget(titled(QStringLiteral("Output 1 equaliser (five bands)"), peq));
        lay->addStretch();
    }
};

// The Input A page: eight bands from section 0, no crossover, and the summed curve drawn by
// SumAndDraw.
struct InputPage {
    Channel channel{8, 255};
    LFFt* plot = new LFFt;
    LMyPeq* peq = new LMyPeq;
    QWidget* widget = new QWidget;

    InputPage() {
        plot->resize(759, 388);
        plot->setFixedSize(759, 388);
        ConfigureChannelPlot(*plot);
        peq->SetChannelName(QStringLiteral("Input A"));
        peq->Loaded();
        peq->setFixedSize(640, 300);
        applyBands(inputBands, peq, channel, 0);
        // Only the control shows band 6 bypassed. applyBands has already written that band into
        // channel section 6.
        peq->SetBypassValue(6, true);
        drawBandMarkers(channel, *plot, 0, 8);
        SumAndDraw(channel, *plot);
        auto* lay = new QVBoxLayout(widget);
        lay->addWidget(titled(QStringLiteral("Input A response"), plot));
        lay->addWidget(titled(QStringLiteral("Input A equaliser (eight bands)"), peq));
        lay->addStretch();
    }
};

// The global page: the eight channel sums on one plot.
QWidget* makeGlobalPlot(std::vector<std::unique_ptr<Channel>>& keep) {
    // Each channel is moved into keep, which main holds until it returns, so the channels outlive
    // this function.
    auto* plot = new LFFt;
    plot->resize(759, 388);
    plot->setFixedSize(759, 388);
    ConfigureChannelPlot(*plot);
    for (int c = 0; c < 8; ++c) {
        // Channels 0 and 1 reuse Input A's bands. Channels 2 to 7 get one peak and a crossover
        // pair instead.
        auto ch = std::make_unique<Channel>(c < 2 ? 8 : 7, 255);
        if (c < 2) {
            applyBands(inputBands, nullptr, *ch, 0);
            for (int s = 0; s < 8; ++s)
                ch->Section(s).params().gain *= c ? -0.5 : 0.5;
            for (int s = 0; s < 8; ++s)
                ch->Section(s).CalcResponse();
        } else {
            // Peak at 500·c Hz with 1 + 0.4·c dB, e.g. c = 4 gives 2000 Hz and 2.6 dB. Even
            // channels then get a 35 to 1600 Hz pass, odd ones 1600 to 18000 Hz.
            ch->Section(3).SetFilter(FEQ_PEAK, 1.0 + c * 0.4, 500.0 * c, 2.0, 0, 0);
            const bool low = c % 2 == 0;
            DesignCrossover(true, low ? 10 : 18, low ? 35.0 : 1600.0, 0, *ch);
            DesignCrossover(false, low ? 20 : 13, low ? 1600.0 : 18000.0, 6, *ch);
        }
        // Summed() is read just below, so Sum must come first.
        ch->Sum();
        plot->FFTDraw(ch->Summed().data(), FEQ::Points, c,
                      globalColours[static_cast<std::size_t>(c)], Line);
        keep.push_back(std::move(ch));
    }
    // No markers are placed: the unused slots sit at data (0, 0), left of the plot area.
    return titled(QStringLiteral("Global response (eight channels)"), plot, true);
}

// Builds four gain bars, a delay bar, a bar left at its defaults, two LEDs and a link label in one
// grid.
QWidget* makeSmallControls() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    // Each label shows -gain × 0.5 dB, e.g. 24 reads -12dB and -12 reads 6dB.
    const std::array<int, 4> gains = {0, -12, 24, 60};
    for (int i = 0; i < 4; ++i) {
        auto* bar = new TColorTrackBar;
        bar->setObjectName(QStringLiteral("Ltrb") + QString::number(i + 1));
        bar->setAccessibleName(QStringLiteral("Gain bar ") + QString::number(i + 1));
        bar->setRange(-24, 80);
        bar->SetThumbLength(25);
        bar->setValue(gains[static_cast<std::size_t>(i)]);
        // The first bar is blue, the second red and the rest green.
        bar->SetThumbColor(i == 0 ? Qt::blue : i == 1 ? Qt::red : QColor(0x00, 0x80, 0x00));
        bar->setFixedSize(50, 220);
        grid->addWidget(bar, 0, i, Qt::AlignHCenter);
        grid->addWidget(
            new QLabel(QStringLiteral("%1dB").arg(-gains[static_cast<std::size_t>(i)] * 0.5)), 1, i,
            Qt::AlignHCenter);
    }
    auto* delay = new TColorTrackBar;
    delay->setAccessibleName(QStringLiteral("Delay bar"));
    // The whole range is negative, with the thumb at -20000.
    delay->setRange(-65280, 0);
    delay->SetThumbLength(30);
    delay->setValue(-20000);
    delay->SetThumbColor(Qt::blue);
    delay->setFixedSize(56, 220);
    grid->addWidget(delay, 0, 4, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("delay")), 1, 4, Qt::AlignHCenter);
    // No range, value or thumb colour is set, so this bar shows the control's own defaults.
    auto* defaultBar = new TColorTrackBar;
    defaultBar->setAccessibleName(QStringLiteral("Default track bar"));
    defaultBar->setFixedSize(40, 220);
    grid->addWidget(defaultBar, 0, 5, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("0..10 at 5")), 1, 5, Qt::AlignHCenter);

    // Two LEDs, the first on and the second off. Each host spans two grid columns, 0–1 and 2–3.
    for (int i = 0; i < 2; ++i) {
        auto* host = new QFrame;
        host->setFrameShape(QFrame::Panel);
        host->setFrameShadow(QFrame::Sunken);
        host->setFixedSize(90, 46);
        auto* led = new LMyLed(host, QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x55, 0x00));
        led->SetOn(i == 0);
        // The text is taken from IsOn(), so it follows the state just set.
        auto* text =
            new QLabel(led->IsOn() ? QStringLiteral(" On ") : QStringLiteral(" Off "), host);
        text->move(30, 24);
        grid->addWidget(host, 2, i * 2, 1, 2, Qt::AlignLeft);
    }
    auto* link = new TUnlURLLabel;
    link->SetURL(QStringLiteral("https://www.example.com/qz418i"));
    // The open action does nothing, so clicking the link in the gallery opens nothing.
    link->SetOpenAction([](const QString&) {});
    grid->addWidget(link, 3, 0, 1, 6, Qt::AlignLeft);
    // Row 4 and column 6 hold no widgets. Stretching them pushes the controls to the top left.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(6, 1);
    return titled(QStringLiteral("Track bars, LEDs and link label"), w, true);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zendrio-gallery"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zendrio controls gallery"));
    parser.addHelpOption();
    QCommandLineOption shots(QStringLiteral("screenshots"),
                             QStringLiteral("Save one PNG per panel into <dir> and exit."),
                             QStringLiteral("dir"));
    parser.addOption(shots);
    parser.process(app);

    // The pages are locals of main, so their channels live as long as the window does.
    OutputPage output;
    InputPage input;
    std::vector<std::unique_ptr<Channel>> globalChannels;
    QWidget* global = makeGlobalPlot(globalChannels);
    QWidget* small = makeSmallControls();

    QTabWidget tabs;
    tabs.setWindowTitle(QStringLiteral("Zendrio controls gallery"));
    // Pairs each panel with the file stem for its screenshot. captions lists the tab titles in the
    // same order.
    const std::array<std::pair<QWidget*, QString>, 4> panels = {
        std::pair<QWidget*, QString>{output.widget, QStringLiteral("output-channel")},
        {input.widget, QStringLiteral("input-channel")},
        {global, QStringLiteral("global-plot")},
        {small, QStringLiteral("small-controls")}};
    const std::array<QString, 4> captions = {QStringLiteral("Output 1"), QStringLiteral("Input A"),
                                             QStringLiteral("Global"),
                                             QStringLiteral("Small controls")};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // setWidget reparents the panel into the scroll area, and the tab then owns that scroll
        // area.
        auto* scroll = new QScrollArea;
        scroll->setWidget(panels[i].first);
        scroll->setWidgetResizable(true);
        tabs.addTab(scroll, captions[i]);
    }
    tabs.resize(820, 760);

    // Without --screenshots the gallery simply runs the event loop until the window is closed.
    if (!parser.isSet(shots)) {
        tabs.show();
        return QApplication::exec();
    }
    const QDir dir(parser.value(shots));
    // A folder that cannot be created ends the run with 1 before any picture is taken.
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        QTextStream(stderr) << "cannot create " << dir.path() << "\n";
        return 1;
    }
    // Each tab is made current and events are processed before grabbing, so the panel is laid out
    // and painted.
    tabs.show();
    int failures = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        tabs.setCurrentIndex(static_cast<int>(i));
        QApplication::processEvents();
        const QString file = dir.filePath(QStringLiteral("gallery-") + panels[i].second + ".png");
        QWidget* w = panels[i].first;
        w->adjustSize();
        // Crops to the children's bounding box padded by 8 px on each side, clipped to the widget.
        // A panel at 759×388 with children at (9, 9) would be cut from (1, 1).
        const QRect used = w->childrenRect().adjusted(-8, -8, 8, 8) & w->rect();
        if (!w->grab(used).save(file)) {
            QTextStream(stderr) << "cannot write " << file << "\n";
            ++failures;
        } else {
            QTextStream(stdout) << file << "\n";
        }
    }
    // Every panel is still tried after a failure, and any failed save makes the exit code 1.
    return failures ? 1 : 0;
}
