/*
 * Builds the Global page and redraws its curves: a legend row of eight colour swatches and labels,
 * the shared plot, and two check boxes below it. DrawGlobalCurve draws one channel from its
 * editor's summed curves, or flat when its box is clear. Toggling a box redraws the channels that
 * box covers. The boxes are found by object name through the form on each draw. Each curve's
 * number on the plot is its channel, so a redraw takes the place of the channel's earlier curve.
 */
#include "GlobalResponse.h"

#include "ChannelEditor.h"
#include "ChannelPlot.h"
#include "FFTDraw.h"
#include "FXoverM418.h"
#include "Feq.h"
#include "UnitWords.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {
// Legend labels in curve order: index c names channel c, the same number that picks its colour and
// its curve on the plot.
const char* const legendTexts[8] = {"InputA", "InputB", "Out1", "Out2",
                                    "Out3",   "Out4",   "Out5", "Out6"};
} // namespace

// Laid out top to bottom as legend, fixed-size plot, then the check-box row, with a final stretch
// keeping them at the top. Both boxes start ticked, so draws show full sums until one is cleared.
GlobalResponse::GlobalResponse(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);

    auto* legend = new QWidget(page);
    legend->setObjectName(QStringLiteral("globalLegend"));
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    buildLegend(legend, legendRow);
    column->addWidget(legend);

    LFFt9 = new LFFt(page);
    LFFt9->setObjectName(QStringLiteral("LFFt9"));
    LFFt9->setAccessibleName(QStringLiteral("Global response plot"));
    LFFt9->setFixedSize(PlotWidth, PlotHeight);
    ConfigureChannelPlot(*LFFt9);
    column->addWidget(LFFt9);

    auto* boxes = new QHBoxLayout;
    auto* input = new QCheckBox(QStringLiteral("INCLUDE INPUTEQ"), page);
    input->setObjectName(QStringLiteral("ckInputEq"));
    // Named as shown, then what it does, so a person who says what they see is understood.
    input->setAccessibleName(QStringLiteral("INCLUDE INPUTEQ: input equalisers on the curves"));
    input->setChecked(true);
    auto* output = new QCheckBox(QStringLiteral("INCLUDE  OUTPUTEQ"), page);
    output->setObjectName(QStringLiteral("ckOutputEq"));
    output->setAccessibleName(
        QStringLiteral("INCLUDE OUTPUTEQ: output equalisers and crossovers on the curves"));
    output->setChecked(true);
    // Ticked or cleared by the operator or by the program, the curves follow.
    connect(input, &QCheckBox::toggled, this, [this] { ckInputEqClick(); });
    connect(output, &QCheckBox::toggled, this, [this] { ckOutputEqClick(); });
    boxes->addWidget(input);
    boxes->addSpacing(40);
    boxes->addWidget(output);
    boxes->addStretch(1);
    column->addLayout(boxes);
    column->addStretch(1);
}

// Each channel gets a framed 24 by 10 swatch filled with its curve colour, its text and 10 pixels
// of space; the closing stretch packs the eight pairs to the left.
void GlobalResponse::buildLegend(QWidget* parent, QBoxLayout* into) {
    for (int c = 0; c < 8; ++c) {
        auto* swatch = new QLabel(parent);
        swatch->setObjectName(QStringLiteral("legendSwatch%1").arg(c + 1));
        swatch->setFixedSize(24, 10);
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, CurveColour(c));
        swatch->setPalette(pal);
        swatch->setFrameShape(QFrame::Box);
        auto* text = new QLabel(QString::fromLatin1(legendTexts[c]), parent);
        text->setObjectName(QStringLiteral("legendText%1").arg(c + 1));
        text->setAccessibleName(QString::fromLatin1(legendTexts[c]) + QStringLiteral(": ") +
                                UnitWords::ChannelWords(c) + QStringLiteral(" curve colour"));
        into->addWidget(swatch);
        into->addWidget(text);
        into->addSpacing(10);
    }
    into->addStretch(1);
}

QColor GlobalResponse::CurveColour(int channel) {
    switch (channel) {
    case 0:
        return {0x00, 0xFF, 0x00}; // lime
    case 1:
        // Channel 1 takes the application's tool-tip background, so its colour follows the palette
        // rather than being fixed.
        return QApplication::palette().color(QPalette::ToolTipBase); // info background
    case 2:
        return {0xFF, 0x00, 0xFF}; // fuchsia
    case 3:
        return {0xA6, 0xCA, 0xF0}; // sky blue
    case 4:
        return {0x00, 0xFF, 0xFF}; // aqua
    case 5:
        return {0xC0, 0xDC, 0xC0}; // money green
    case 6:
        return {0xFF, 0x00, 0x00}; // red
    case 7:
        return {0xFF, 0xFF, 0x00}; // yellow
    // Any other channel number gives an invalid QColor.
    default:
        return {};
    }
}

void GlobalResponse::DrawGlobalCurve(int channel) {
    // Looked up by name on every call, so the boxes must keep the names set in the constructor; if
    // either box or the plot is missing, nothing is drawn.
    auto* input = form.findChild<QCheckBox*>(QStringLiteral("ckInputEq"));
    auto* output = form.findChild<QCheckBox*>(QStringLiteral("ckOutputEq"));
    if (input == nullptr || output == nullptr || LFFt9 == nullptr) return;
    if (channel < 0 || channel > 7) return;
    ChannelEditor* editor = form.channels[size_t(channel)];
    // Channels 0 and 1 are the inputs and follow the input box; 2 to 7 follow the output box. The
    // zero-filled curve is drawn when the box is clear or the channel has no editor, giving the
    // flat line.
    const bool included = channel < 2 ? input->isChecked() : output->isChecked();
    FEQ::Curve curve{};
    if (included && editor != nullptr) curve = editor->curves().Sum();
    // Added in the channel's colour the first time, replaced (keeping it) afterwards.
    LFFt9->FFTDraw(curve.data(), FEQ::Points, channel, CurveColour(channel), Line);
}

void GlobalResponse::ckInputEqClick() {
    DrawGlobalCurve(0);
    DrawGlobalCurve(1);
}

void GlobalResponse::ckOutputEqClick() {
    for (int c = 2; c < 8; ++c)
        DrawGlobalCurve(c);
}
