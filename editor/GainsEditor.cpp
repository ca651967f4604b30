#include "GainsEditor.h"

#include "ColorTrackBar.h"
#include "EditorControls.h"
#include "FXoverM418.h"
#include "Lxover.h"
#include "SwitchPanel.h"
#include "UnitEdits.h"
#include "UnitWords.h"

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
        // Typed characters only: Tab, Enter, Escape, Space and the arrows still move the focus
        // and work the list, so the keyboard is never caught here.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
    }
};

} // namespace

GainsEditor::GainsEditor(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page), keyDiscarder(new KeyDiscarder(this)) {
    buildGainsPage();
    for (int channel = 0; channel < 8; ++channel)
        buildChannelStrip(channel);
}

// --- texts and colours -----------------------------------------------------------------------

QString GainsEditor::gainText(int position) {
    const double g = UnitWords::ChannelGainDb(gainStep(position));
    QString text = QString::asprintf("%.4g", g);
    if (g > 0) text.prepend(QLatin1Char('+'));
    return text + QStringLiteral("dB");
}

QColor GainsEditor::thumbColor(int position) {
    return position == 0 ? QColor(0x00, 0x00, 0xFF) : QColor(0xFF, 0x00, 0x00);
}

// --- building --------------------------------------------------------------------------------

namespace {
enum class Kind { GainBar, GainText, Mute, Polarity, Source };
enum class Where { GainsPage, ChannelStrip };
} // namespace

// The families of this part: stem, which channels have one, kind, where it lives, its twin
// and the words its accessible name ends with. In each place the families are laid out in
// the table's order, below the channel's name box.
struct GainsEditor::Family {
    const char* stem;
    bool outputsOnly; // numbered 1..6 by output; otherwise 1..8 by channel
    Kind kind;
    Where where;
    const char* twin;
    const char* words;
};
namespace {

using Family = GainsEditor::Family;
constexpr Family families[] = {
    {"Ltrb", false, Kind::GainBar, Where::GainsPage, "sLtrb", "gain"},
    {"edGain", false, Kind::GainText, Where::GainsPage, "sedGain", "gain text"},
    {"mute", true, Kind::Mute, Where::GainsPage, "smute", "mute"},
    {"cbPola", true, Kind::Polarity, Where::GainsPage, "scbPola", "polarity inverted"},
    {"cbMix", true, Kind::Source, Where::GainsPage, nullptr, "source"},
    {"sLtrb", false, Kind::GainBar, Where::ChannelStrip, "Ltrb", "gain"},
    {"sedGain", false, Kind::GainText, Where::ChannelStrip, "edGain", "gain text"},
    {"smute", true, Kind::Mute, Where::ChannelStrip, "mute", "mute"},
    {"scbPola", true, Kind::Polarity, Where::ChannelStrip, "cbPola", "polarity inverted"},
};

} // namespace

// One control of a family for channel 0..7, wired to its handler.
QWidget* GainsEditor::makeControl(const Family& f, QWidget* parent, int channel) {
    const int number = f.outputsOnly ? channel - 1 : channel + 1;
    const QString name = QLatin1String(f.stem) + QString::number(number);
    const QString words =
        UnitWords::ChannelWords(channel) + QLatin1Char(' ') + QLatin1String(f.words);
    QWidget* made = nullptr;
    switch (f.kind) {
    case Kind::GainBar: {
        auto* bar = new TColorTrackBar(parent);
        bar->setRange(GainMin, GainMax);
        bar->setTickInterval(2);
        bar->setSingleStep(1);
        bar->setFixedWidth(50);
        bar->setValue(0);
        bar->SetThumbColor(thumbColor(0));
        bar->SetThumbLength(25);
        bar->setToolTip(gainText(0));
        connect(bar, &QSlider::valueChanged, this, [this, bar] { Ltrb1Change(bar); });
        made = bar;
        break;
    }
    case Kind::GainText:
        made = makeValueBox(parent, name, words, 7);
        static_cast<QLineEdit*>(made)->setText(QStringLiteral("+0.0dB"));
        break;
    case Kind::Mute: {
        auto* panel = new SwitchPanel(QStringLiteral("MUTE"), parent);
        connect(panel, &SwitchPanel::clicked, this, [this, panel] { mute1Click(panel); });
        made = panel;
        break;
    }
    case Kind::Polarity: {
        // The output page's box carries the caption; the Gains page's has a label beside it.
        const bool outputPage = f.where == Where::ChannelStrip;
        auto* box = new QCheckBox(outputPage ? QStringLiteral("180°") : QString(), parent);
        connect(box, &QCheckBox::toggled, this, [this, box, outputPage] {
            if (outputPage)
                scbPola1Click(box);
            else
                cbPola1Click(box);
        });
        made = box;
        break;
    }
    case Kind::Source: {
        auto* mix = new QComboBox(parent);
        mix->addItems(mixSources);
        mix->installEventFilter(keyDiscarder);
        connect(mix, &QComboBox::activated, this, [this, mix] { cbMix1Select(mix); });
        made = mix;
        break;
    }
    }
    made->setObjectName(name);
    // A control that shows a caption ("MUTE", "180°") is read as it shows, then what it is.
    QString shown;
    if (auto* panel = qobject_cast<SwitchPanel*>(made)) shown = panel->caption();
    if (auto* box = qobject_cast<QCheckBox*>(made)) shown = box->text();
    made->setAccessibleName(shown.isEmpty() ? words : shown + QStringLiteral(": ") + words);
    return made;
}

void GainsEditor::buildGainsPage() {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    for (int channel = 0; channel < 8; ++channel) {
        grid->addWidget(makeNameBox(page, nameBoxName("g", channel), channel), 0, channel);
        int row = 1;
        for (const Family& f : families) {
            if (f.where != Where::GainsPage) continue;
            const int at = row++;
            if (f.outputsOnly && channel < 2) continue;
            QWidget* c = makeControl(f, page, channel);
            if (f.kind == Kind::Polarity) {
                auto* line = new QHBoxLayout;
                line->addStretch();
                line->addWidget(c);
                auto* label = new QLabel(QStringLiteral("180°"), page);
                label->setBuddy(c);
                line->addWidget(label);
                line->addStretch();
                grid->addLayout(line, at, channel);
            } else {
                grid->addWidget(c, at, channel,
                                f.kind == Kind::GainBar ? Qt::AlignHCenter : Qt::Alignment());
            }
        }
    }
    grid->setRowStretch(1, 1); // the gain bars take the height
}

void GainsEditor::buildChannelStrip(int channel) {
    QWidget* channelPage = form.page(TfmXover418Form::channelPage(channel));
    auto* strip = new QWidget(channelPage);
    strip->setObjectName(QStringLiteral("chanStrip%1").arg(channel + 1));
    strip->setFixedWidth(StripWidth);
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(4, 6, 4, 6);
    column->setSpacing(4);
    column->addWidget(makeNameBox(strip, nameBoxName("ch", channel), channel));
    for (const Family& f : families) {
        if (f.where != Where::ChannelStrip || (f.outputsOnly && channel < 2)) continue;
        QWidget* c = makeControl(f, strip, channel);
        if (f.kind == Kind::GainBar)
            column->addWidget(c, 1, Qt::AlignHCenter);
        else if (f.kind == Kind::Polarity)
            column->addWidget(c, 0, Qt::AlignHCenter);
        else
            column->addWidget(c);
    }
    new StripPlacer(channelPage, strip);
}

// --- handlers --------------------------------------------------------------------------------

// Each handler reports the operator's change through the edit path (which stores it and, when
// the window's send rule allows, sends it); the edit path's notification shows the value in
// both twins. When it tells nothing (the model held the value already, or there is none) the
// handler shows the value itself, so the twins never part.

void GainsEditor::Ltrb1Change(TColorTrackBar* sender) {
    const int N = lastDigit(sender);
    if (N < 1 || N > 8) return;
    const int channel = N - 1, p = sender->value();
    const int seen = shown;
    {
        const TfmXover418Form::Doing doing(form, sender->isSliderDown()
                                                     ? TfmXover418Form::Gesture::Drag
                                                     : TfmXover418Form::Gesture::Action);
        form.edits().setGain(channel, gainStep(p), form.canSend());
    }
    if (shown == seen) showGain(channel, p);
    // The value follows the pointer while the bar is dragged.
    if (sender->isSliderDown()) QToolTip::showText(QCursor::pos(), gainText(p), sender);
}

void GainsEditor::mute1Click(SwitchPanel* sender) {
    const int n = lastDigit(sender);
    if (n < 1 || n > 6) return;
    const bool mute = !sender->isLowered();
    const int seen = shown;
    {
        const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Action);
        form.edits().setMute(n - 1, mute, form.canSend());
    }
    if (shown == seen) showMute(n - 1, mute);
}

void GainsEditor::cbPola1Click(QCheckBox* sender) {
    polarityClick(sender, true);
}

void GainsEditor::scbPola1Click(QCheckBox* sender) {
    polarityClick(sender, false);
}

// Both polarity boxes of an output: the command goes out bracketed from the Gains page,
// unbracketed from the output's own page.
void GainsEditor::polarityClick(QCheckBox* sender, bool bracketed) {
    const int n = lastDigit(sender);
    if (n < 1 || n > 6) return;
    const bool inverted = sender->isChecked();
    const UnitEdits::Route route{bracketed ? UnitEdits::Gates::Both : UnitEdits::Gates::None, 0};
    const int seen = shown;
    {
        const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Action);
        form.edits().setPolarity(n - 1, inverted, route, form.canSend());
    }
    if (shown == seen) showPolarity(n - 1, inverted);
}

void GainsEditor::cbMix1Select(QComboBox* sender) {
    const int n = lastDigit(sender);
    const int source = sender != nullptr ? sender->currentIndex() : -1;
    if (n < 1 || n > 6 || source < 0 || source > 3) return;
    const int seen = shown;
    {
        const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Action);
        form.edits().setSource(n - 1, source, form.canSend());
    }
    if (shown == seen) showSource(n - 1, source);
}

// --- showing the model -------------------------------------------------------------------------

void GainsEditor::ShowPlace(int place) {
    const LXover* model = form.model();
    if (model == nullptr || place < 0 || place >= int(UnitSettings::Paths().size())) return;
    const SettingPath& p = UnitSettings::Paths()[std::size_t(place)];
    const int o = p.channel - LXover::kInputs;
    ++shown;
    switch (p.kind) {
    case SettingKind::Gain:
        showGain(p.channel, gainPosition(model->GetGain(p.channel)));
        break;
    case SettingKind::Mute:
        showMute(o, model->GetMute(o) != 0);
        break;
    case SettingKind::Polarity:
        showPolarity(o, model->GetPolarity(o) != 0);
        break;
    case SettingKind::Source:
        showSource(o, model->GetMixSource(o));
        break;
    default:
        break;
    }
}

void GainsEditor::showGain(int channel, int position) {
    const int N = channel + 1;
    const QString text = gainText(position);
    for (const char* stem : {"Ltrb", "sLtrb"}) {
        auto* bar = form.control<TColorTrackBar>(QLatin1String(stem), N);
        if (bar == nullptr) continue;
        {
            const QSignalBlocker quiet(bar);
            bar->setValue(position);
        }
        bar->SetThumbColor(thumbColor(position));
        bar->setToolTip(text);
    }
    for (const char* stem : {"edGain", "sedGain"})
        if (auto* box = form.control<QLineEdit>(QLatin1String(stem), N)) box->setText(text);
    form.ProcessingChanged();
}

void GainsEditor::showMute(int output, bool muted) {
    for (const char* stem : {"mute", "smute"})
        if (auto* panel = form.control<SwitchPanel>(QLatin1String(stem), output + 1)) {
            panel->setLowered(muted);
            panel->setFaceColor(muted ? mutedColor : QColor());
        }
    form.ProcessingChanged();
}

void GainsEditor::showPolarity(int output, bool inverted) {
    for (const char* stem : {"cbPola", "scbPola"})
        if (auto* box = form.control<QCheckBox>(QLatin1String(stem), output + 1)) {
            const QSignalBlocker quiet(box);
            box->setChecked(inverted);
        }
    form.ProcessingChanged();
}

void GainsEditor::showSource(int output, int source) {
    if (auto* mix = form.control<QComboBox>(QStringLiteral("cbMix"), output + 1)) {
        const QSignalBlocker quiet(mix);
        mix->setCurrentIndex(source);
    }
    form.ProcessingChanged();
    if (form.windowHooks().paintRouting) form.windowHooks().paintRouting();
}

// --- loading from the model and reporting to it ----------------------------------------------

// A load shows each control of the family from the model, in number order, ending at the
// first control that is missing; nothing is sent and nothing is recorded as an edit.
void GainsEditor::LoadMixer(const LXover& model) {
    for (int n = 1; n <= LXover::kOutputs; ++n) {
        if (form.control<QComboBox>(QStringLiteral("cbMix"), n) == nullptr) return;
        showSource(n - 1, model.GetMixSource(n - 1));
    }
}

void GainsEditor::LoadGains(const LXover& model) {
    for (int N = 1; N <= LXover::kChannels; ++N) {
        if (form.control<TColorTrackBar>(QStringLiteral("Ltrb"), N) == nullptr) return;
        showGain(N - 1, gainPosition(model.GetGain(N - 1)));
    }
}

void GainsEditor::LoadPolarity(const LXover& model) {
    for (int n = 1; n <= LXover::kOutputs; ++n) {
        if (form.control<QCheckBox>(QStringLiteral("cbPola"), n) == nullptr) return;
        showPolarity(n - 1, model.GetPolarity(n - 1) != 0);
    }
}

void GainsEditor::LoadMute(const LXover& model) {
    for (int n = 1; n <= LXover::kOutputs; ++n) {
        if (form.control<SwitchPanel>(QStringLiteral("mute"), n) == nullptr) return;
        showMute(n - 1, model.GetMute(n - 1) != 0);
    }
}

