#include "GainsEditor.h"

#include "ColorTrackBar.h"
#include "EditorControls.h"
#include "FXoverM418.h"
#include "Lcmd.h"
#include "Lxover.h"
#include "SwitchPanel.h"
#include "UnitLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

using namespace EditorControls;

namespace {

// Sources of an output, in the order of their codes.
const QStringList mixSources = {QStringLiteral("InputA"), QStringLiteral("InputB"),
                                QStringLiteral("Sum1"), QStringLiteral("Sum2")};

const QColor mutedColor(0xFF, 0x00, 0x00);

// Keeps a channel page's strip at the right edge of the page, full height, unless the
// page's own layout has taken the strip in.
class StripPlacer : public QObject {
  public:
    StripPlacer(QWidget* page, QWidget* strip) : QObject(strip), page(page), strip(strip) {
        page->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == page &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            place();
        return false;
    }

  private:
    void place() {
        if (page->layout() != nullptr && page->layout()->indexOf(strip) >= 0) return;
        strip->setGeometry(page->width() - GainsEditor::StripWidth, 0, GainsEditor::StripWidth,
                           page->height());
    }
    QWidget* page;
    QWidget* strip;
};

// Throws away typed characters (the source lists change only by choosing from the list).
class KeyDiscarder : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        return !static_cast<QKeyEvent*>(event)->text().isEmpty();
    }
};

} // namespace

GainsEditor::GainsEditor(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {
    buildGainsPage();
    for (int channel = 0; channel < 8; ++channel)
        buildChannelStrip(channel);
}

// --- texts and colours -----------------------------------------------------------------------

QString GainsEditor::gainText(int position) {
    const double g = double(-position) * 0.5;
    QString text = QString::asprintf("%.4g", g);
    if (g > 0) text.prepend(QLatin1Char('+'));
    return text + QStringLiteral("dB");
}

QColor GainsEditor::thumbColor(int position) {
    return position == 0 ? QColor(0x00, 0x00, 0xFF) : QColor(0xFF, 0x00, 0x00);
}

// --- building --------------------------------------------------------------------------------

TColorTrackBar* GainsEditor::makeGainBar(QWidget* parent, const QString& name, int channel) {
    auto* bar = new TColorTrackBar(parent);
    bar->setObjectName(name);
    bar->setAccessibleName(channelWords(channel) + QStringLiteral(" gain"));
    bar->setRange(GainMin, GainMax);
    bar->setTickInterval(2);
    bar->setSingleStep(1);
    bar->setFixedWidth(50);
    bar->setValue(0);
    bar->SetThumbColor(thumbColor(0));
    bar->SetThumbLength(25);
    bar->setToolTip(gainText(0));
    connect(bar, &QSlider::valueChanged, this, [this, bar] { Ltrb1Change(bar); });
    return bar;
}

SwitchPanel* GainsEditor::makeMute(QWidget* parent, const QString& name, int output) {
    auto* panel = new SwitchPanel(QStringLiteral("MUTE"), parent);
    panel->setObjectName(name);
    panel->setAccessibleName(channelWords(output + 2) + QStringLiteral(" mute"));
    connect(panel, &SwitchPanel::clicked, this, [this, panel] { mute1Click(panel); });
    return panel;
}

QCheckBox* GainsEditor::makePolarity(QWidget* parent, const QString& name, int output,
                                     bool captioned) {
    auto* box = new QCheckBox(captioned ? QStringLiteral("180°") : QString(), parent);
    box->setObjectName(name);
    box->setAccessibleName(channelWords(output + 2) + QStringLiteral(" polarity inverted"));
    const bool outputPage = name.startsWith(QLatin1String("sc"));
    connect(box, &QCheckBox::toggled, this, [this, box, outputPage] {
        if (outputPage)
            scbPola1Click(box);
        else
            cbPola1Click(box);
    });
    return box;
}

void GainsEditor::buildGainsPage() {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto* discarder = new KeyDiscarder(this);
    for (int channel = 0; channel < 8; ++channel) {
        const int N = channel + 1;
        grid->addWidget(makeNameBox(page, nameBoxName("g", channel), channel), 0, channel);
        grid->addWidget(makeGainBar(page, QStringLiteral("Ltrb%1").arg(N), channel), 1, channel,
                        Qt::AlignHCenter);
        auto* text = makeValueBox(page, QStringLiteral("edGain%1").arg(N),
                                  channelWords(channel) + QStringLiteral(" gain text"), 7);
        text->setText(QStringLiteral("+0.0dB"));
        grid->addWidget(text, 2, channel);
        if (channel < 2) continue;
        const int n = channel - 1, o = channel - 2;
        grid->addWidget(makeMute(page, QStringLiteral("mute%1").arg(n), o), 3, channel);
        auto* polarityRow = new QHBoxLayout;
        polarityRow->addStretch();
        auto* polarity = makePolarity(page, QStringLiteral("cbPola%1").arg(n), o, false);
        polarityRow->addWidget(polarity);
        auto* label = new QLabel(QStringLiteral("180°"), page);
        label->setBuddy(polarity);
        polarityRow->addWidget(label);
        polarityRow->addStretch();
        grid->addLayout(polarityRow, 4, channel);
        auto* mix = new QComboBox(page);
        mix->setObjectName(QStringLiteral("cbMix%1").arg(n));
        mix->setAccessibleName(channelWords(channel) + QStringLiteral(" source"));
        mix->addItems(mixSources);
        mix->installEventFilter(discarder);
        connect(mix, &QComboBox::activated, this, [this, mix] { cbMix1Select(mix); });
        grid->addWidget(mix, 5, channel);
    }
    grid->setRowStretch(1, 1);
}

void GainsEditor::buildChannelStrip(int channel) {
    QWidget* channelPage = form.page(TfmXover418Form::channelPage(channel));
    const int N = channel + 1;
    auto* strip = new QWidget(channelPage);
    strip->setObjectName(QStringLiteral("chanStrip%1").arg(N));
    strip->setFixedWidth(StripWidth);
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(4, 6, 4, 6);
    column->setSpacing(4);
    column->addWidget(makeNameBox(strip, nameBoxName("ch", channel), channel));
    column->addWidget(makeGainBar(strip, QStringLiteral("sLtrb%1").arg(N), channel), 1,
                      Qt::AlignHCenter);
    auto* text = makeValueBox(strip, QStringLiteral("sedGain%1").arg(N),
                              channelWords(channel) + QStringLiteral(" gain text"), 7);
    text->setText(QStringLiteral("+0.0dB"));
    column->addWidget(text);
    if (channel >= 2) {
        const int n = channel - 1, o = channel - 2;
        column->addWidget(makeMute(strip, QStringLiteral("smute%1").arg(n), o));
        column->addWidget(makePolarity(strip, QStringLiteral("scbPola%1").arg(n), o, true), 0,
                          Qt::AlignHCenter);
    }
    new StripPlacer(channelPage, strip);
}

// --- handlers --------------------------------------------------------------------------------

void GainsEditor::Ltrb1Change(TColorTrackBar* sender) {
    const int N = lastDigit(sender);
    if (N < 1 || N > 8) return;
    const bool onGainsPage = sender->objectName().startsWith(QLatin1String("Ltrb"));
    auto* twin = form.control<TColorTrackBar>(
        onGainsPage ? QStringLiteral("sLtrb") : QStringLiteral("Ltrb"), N);
    if (twin == nullptr) return;
    const int channel = N - 1, p = sender->value();
    if (LXover* model = form.model()) model->SetGain(channel, gainStep(p));
    {
        const QSignalBlocker quiet(twin);
        twin->setValue(p);
    }
    sender->SetThumbColor(thumbColor(p));
    twin->SetThumbColor(thumbColor(p));
    const QString text = gainText(p);
    for (const char* stem : {"edGain", "sedGain"})
        if (auto* box = form.control<QLineEdit>(QLatin1String(stem), N)) box->setText(text);
    if (form.canSend()) {
        form.BracketSend(false);
        form.link()->SendCommandPaced(
            CM_MCS_VOLUME(uint8_t(form.link()->unit()), uint8_t(channel), uint8_t(gainStep(p))),
            false, GainPauseMs);
        form.BracketSend(true);
    }
    // The value follows the pointer while the bar is dragged.
    sender->setToolTip(text);
    twin->setToolTip(text);
    if (sender->isSliderDown()) QToolTip::showText(QCursor::pos(), text, sender);
}

void GainsEditor::mute1Click(SwitchPanel* sender) {
    const int n = lastDigit(sender);
    if (n < 1 || n > 6) return;
    const bool onGainsPage = sender->objectName().startsWith(QLatin1String("mute"));
    auto* twin = form.control<SwitchPanel>(
        onGainsPage ? QStringLiteral("smute") : QStringLiteral("mute"), n);
    if (twin == nullptr) return;
    const int o = n - 1;
    const bool mute = !sender->isLowered();
    for (SwitchPanel* panel : {sender, twin}) {
        panel->setLowered(mute);
        panel->setFaceColor(mute ? mutedColor : QColor());
    }
    if (LXover* model = form.model()) model->SetMute(o, mute ? 1 : 0);
    if (form.canSend()) {
        form.BracketSend(false);
        form.link()->SendCommand(CM_MCS_MUTE(uint8_t(form.link()->unit()), uint8_t(o), mute));
        form.BracketSend(true);
    }
}

void GainsEditor::sendPolarity(int output, bool inverted, bool bracketed) {
    if (LXover* model = form.model()) model->SetPolarity(output, inverted ? 1 : 0);
    if (!form.canSend()) return;
    if (bracketed) form.BracketSend(false);
    form.link()->SendCommand(
        CM_MCS_POLARITY(uint8_t(form.link()->unit()), uint8_t(output), inverted));
    if (bracketed) form.BracketSend(true);
}

void GainsEditor::cbPola1Click(QCheckBox* sender) {
    const int n = lastDigit(sender);
    if (n < 1 || n > 6) return;
    auto* twin = form.control<QCheckBox>(QStringLiteral("scbPola"), n);
    if (twin == nullptr) return;
    {
        const QSignalBlocker quiet(twin);
        twin->setChecked(sender->isChecked());
    }
    sendPolarity(n - 1, sender->isChecked(), true);
}

void GainsEditor::scbPola1Click(QCheckBox* sender) {
    const int n = lastDigit(sender);
    if (n < 1 || n > 6) return;
    auto* twin = form.control<QCheckBox>(QStringLiteral("cbPola"), n);
    if (twin == nullptr) return;
    {
        const QSignalBlocker quiet(twin);
        twin->setChecked(sender->isChecked());
    }
    sendPolarity(n - 1, sender->isChecked(), false);
}

void GainsEditor::cbMix1Select(QComboBox* sender) {
    const int n = lastDigit(sender);
    const int source = sender != nullptr ? sender->currentIndex() : -1;
    if (n < 1 || n > 6 || source < 0 || source > 3) return;
    const int o = n - 1;
    if (LXover* model = form.model()) model->SetMixSource(o, source);
    if (form.canSend()) {
        form.BracketSend(false);
        form.link()->SendCommand(
            CM_MCS_MIXER(uint8_t(form.link()->unit()), uint8_t(o), uint8_t(source)));
        form.BracketSend(true);
    }
    if (form.windowHooks().paintRouting) form.windowHooks().paintRouting();
}
