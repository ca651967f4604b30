/*
 * Runs the "Delays" page: one delay bar and text per channel, plus one unit choice for the inputs
 * and one for the outputs. A bar's move rewrites its text and sends the delay through the window's
 * edit path. A unit click rewrites that side's texts and sends the unit. ShowPlace and LoadDelays
 * do the reverse, showing the model's values without sending. Bars hold the negated sample count,
 * so every read and write flips its sign.
 */
#include "DelaysEditor.h"

#include "ColorTrackBar.h"
#include "EditorControls.h"
#include "FXoverM418.h"
#include "Lxover.h"
#include "RadioGroup.h"
#include "UnitEdits.h"
#include "UnitWords.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>

using namespace EditorControls;

namespace {
constexpr double SpeedOfSound = 343.5; // m/s
constexpr double FeetPerMetre = 3.2808;

// The unit group of channel bar N: inputs 1, 2 the first, outputs 3..8 the second.
int groupOf(int N) {
    // Any other number gives -1, which the bar handler treats as no channel.
    if (N == 1 || N == 2) return 0;
    if (N >= 3 && N <= 8) return 1;
    return -1;
}
} // namespace

DelaysEditor::DelaysEditor(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    for (int channel = 0; channel < 8; ++channel) {
        const int N = channel + 1;
        grid->addWidget(makeNameBox(page, nameBoxName("d", channel), channel), 0, channel);
        auto* bar = new TColorTrackBar(page);
        bar->setObjectName(QStringLiteral("ldbar%1").arg(N));
        bar->setAccessibleName(UnitWords::ChannelWords(channel) + QStringLiteral(" delay"));
        // Positions run from -DelayMax up to 0, and the delay is minus the position.
        bar->setRange(-DelayMax, 0);
        bar->setTickInterval(1300);
        bar->SetLineLength(1300);
        bar->SetThumbLength(30);
        bar->SetThumbColor(QColor(0x00, 0x80, 0x00));
        bar->setFixedWidth(50);
        bar->setValue(0);
        // Each bar passes itself so the handler can take its channel from the object name's last
        // digit.
        connect(bar, &QSlider::valueChanged, this, [this, bar] { ldbar1Change(bar); });
        grid->addWidget(bar, 1, channel, Qt::AlignHCenter);
        auto* text = makeValueBox(page, QStringLiteral("edDelay%1").arg(N),
                                  UnitWords::ChannelWords(channel) + QStringLiteral(" delay text"));
        text->setText(QStringLiteral("0.000 ms"));
        grid->addWidget(text, 2, channel);
    }
    const QStringList units = {UnitWords::DelayUnitName(0), UnitWords::DelayUnitName(1),
                               UnitWords::DelayUnitName(2)};
    const char* captions[] = {"Input  Delay  Units", "Output  Delay  Units"};
    for (int g = 0; g < 2; ++g) {
        auto* group = new LRadioGroup(QLatin1String(captions[g]), units, 3, page);
        group->setObjectName(QStringLiteral("rdInOuUnit%1").arg(g));
        // Both sides start in milliseconds.
        group->setItemIndex(Ms);
        connect(group, &LRadioGroup::clicked, this, [this, group] { rdInOuUnit1Click(group); });
        if (g == 0)
            grid->addWidget(group, 3, 0, 1, 2);
        else
            grid->addWidget(group, 3, 2, 1, 3);
    }
    grid->setRowStretch(1, 1);
}

QString DelaysEditor::delayText(int samples, int unit) {
    // Samples at 48 kHz: 4800 samples give 100 ms, 34.35 m (at 343.5 m/s) and 112.695 ft.
    const double ms = double(samples) / 48.0;
    const double metres = ms * SpeedOfSound * 0.001;
    switch (unit) {
    case Ms:
        return QString::asprintf("%4.3f", ms) + UnitWords::DelayUnitName(unit);
    case Metres:
        return QString::asprintf("%4.3f", metres) + UnitWords::DelayUnitName(unit);
    case Feet:
        return QString::asprintf("%4.3f", metres * FeetPerMetre) + UnitWords::DelayUnitName(unit);
    default:
        return {};
    }
}

void DelaysEditor::writeDelayText(int N, int position) {
    // The unit comes from the bar's side: bars 1 and 2 use rdInOuUnit0, and 3..8 use rdInOuUnit1.
    auto* group = form.control<LRadioGroup>(QStringLiteral("rdInOuUnit"), groupOf(N));
    auto* box = form.control<QLineEdit>(QStringLiteral("edDelay"), N);
    if (group == nullptr || box == nullptr) return;
    // The position is negated back to samples before the text is made.
    const QString text = delayText(-position, group->itemIndex());
    if (!text.isEmpty()) box->setText(text); // no unit chosen: the text stays
}

// The bar's change goes through the edit path (stored, and sent when the window's send rule
// allows); the text follows the bar.
void DelaysEditor::ldbar1Change(TColorTrackBar* sender) {
    const int N = lastDigit(sender);
    if (groupOf(N) < 0) return;
    writeDelayText(N, sender->value());
    // The delay is stored for channel N - 1 as a positive sample count.
    form.edits().setDelay(N - 1, -sender->value(), form.canSend());
}

// A unit chosen for the inputs or the outputs: their texts are rewritten in it and the unit is
// changed through the edit path.
void DelaysEditor::rdInOuUnit1Click(LRadioGroup* sender) {
    const int g = lastDigit(sender);
    if (g != 0 && g != 1) return;
    // Texts are rewritten even when no unit is chosen; delayText then gives an empty text, so each
    // text stays as it was.
    writeSideTexts(g);
    const int unit = sender->itemIndex();
    // Without a chosen unit nothing is sent.
    if (unit < 0) return;
    form.edits().setDelayUnit(g, unit, form.canSend());
}

void DelaysEditor::writeSideTexts(int side) {
    const int first = side == 0 ? 1 : 3, last = side == 0 ? 2 : 8;
    for (int N = first; N <= last; ++N) {
        auto* bar = form.control<TColorTrackBar>(QStringLiteral("ldbar"), N);
        // A missing bar ends the side's rewrite, so later bars on that side keep their old texts.
        if (bar == nullptr) return;
        writeDelayText(N, bar->value());
    }
}

// --- loading from the model and reporting to it ----------------------------------------------

namespace {
// Side 0 holds the inputs (bars 1, 2), side 1 the outputs (bars 3..8).
int sideOf(int N) {
    return N <= 2 ? 0 : 1;
}
int indexOnSide(int N) {
    return N <= 2 ? N - 1 : N - 3;
}
} // namespace

// Shows a delay's bar and text, or a side's unit and texts, from the model, without sending.
void DelaysEditor::ShowPlace(int place) {
    const LXover* model = form.model();
    if (model == nullptr || place < 0 || place >= int(UnitSettings::Paths().size())) return;
    const SettingPath& p = UnitSettings::Paths()[std::size_t(place)];
    if (p.kind == SettingKind::Delay) {
        // Paths count channels from 0, and the bars from 1.
        showDelay(*model, p.channel + 1);
    } else if (p.kind == SettingKind::DelayUnit) {
        // A unit change shows both sides again, not only the one in the path.
        for (int side = 0; side < 2; ++side)
            showUnit(*model, side);
    }
}

bool DelaysEditor::showDelay(const LXover& model, int N) {
    auto* bar = form.control<TColorTrackBar>(QStringLiteral("ldbar"), N);
    if (bar == nullptr) return false;
    {
        // Blocking the bar's signals keeps ldbar1Change from running, so the model's own value is
        // not sent back through the edit path.
        const QSignalBlocker quiet(bar);
        bar->setValue(-model.GetDelay(sideOf(N), indexOnSide(N)));
    }
    // The text is written after the blocker ends, from the value the bar took, which may be
    // clamped to its range.
    writeDelayText(N, bar->value());
    form.ProcessingChanged();
    return true;
}

bool DelaysEditor::showUnit(const LXover& model, int side) {
    auto* units = form.control<LRadioGroup>(QStringLiteral("rdInOuUnit"), side);
    if (units == nullptr) return false;
    // The radio group's setter is not blocked here, but writeSideTexts runs anyway so the texts
    // follow the new unit.
    units->setItemIndex(model.GetDelayUnit(side));
    writeSideTexts(side);
    return true;
}

void DelaysEditor::LoadDelays(const LXover& model) {
    // Units go first so that each bar's text is written in the unit just loaded.
    for (int side = 0; side < 2; ++side)
        if (!showUnit(model, side)) return;
    for (int N = 1; N <= LXover::kChannels; ++N)
        if (!showDelay(model, N)) return;
}

