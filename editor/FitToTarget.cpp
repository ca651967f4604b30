/*
 * Fits one channel's equaliser bands to a flat, tilted or house-curve target, using the measured
 * output responses, and shows the result in a dialog before anything is sent. Open builds the
 * dialog once, sets up the band boxes for the channel and asks for a fit. Each fit copies the
 * model, the options and a Basis (channel, state image, measured grids) into a job and runs
 * EqFit::Fit on a worker thread. The result comes back on the window's thread through finished and
 * take, and a generation counter throws away stale answers and starts the fit again. Apply sends
 * the shown fit through the edit path as one undo step, but only while the Basis still matches.
 * Follow keeps the dialog in line with later edits and undos, and the building and applying flags
 * stop the code's own changes from starting fits.
 */
#include "FitToTarget.h"

#include "ChannelEditor.h"
#include "ChannelPlot.h"
#include "EditLabels.h"
#include "ElectricalPath.h"
#include "FFTDraw.h"
#include "FXoverM418.h"
#include "FilterText.h"
#include "MeasuredCurves.h"
#include "PeqSteps.h"
#include "TargetCurveFile.h"
#include "UnitEdits.h"
#include "UnitWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QColor PresentColour(0xFF, 0x80, 0x00); // the prediction's colour on the pages
const QColor FittedColour(0x00, 0xE0, 0xFF);
const QColor TargetColour(0xA0, 0xA0, 0xA0);
const QColor RangeColour(0xFF, 0xFF, 0x00);
const QColor ProblemColour(0xC0, 0x00, 0x00);
// Indices of the target list, in the order build adds its items: Flat, Tilt, House curve.
constexpr int FlatTarget = 0, TiltTarget = 1, CurveTarget = 2;
// Limits of the range boxes in Hz.
constexpr double LowestHz = 1.0, HighestHz = 24000.0;

// Inputs come first in channel numbering, so an input is any channel below kInputs. Inputs have no
// measurement of their own and are fitted through the outputs they feed.
bool isInput(int channel) {
    return channel < LXover::kInputs;
}

QString channelWords(int channel) {
    return UnitWords::ChannelWords(channel);
}

// Takes a share from 0 to 1. For example, 0.8765 becomes "87.7%".
QString percent(double share) {
    return QString::number(100.0 * share, 'f', 1) + QLatin1Char('%');
}

// Builds one legend entry: a square in the curve's colour, then the escaped text.
QString swatch(const QColor& colour, const QString& text) {
    return QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
        .arg(colour.name(), text.toHtmlEscaped());
}

// Two grids count as the same when both are absent, or when every field matches. Basis equality
// relies on this to notice a new or reloaded measurement.
bool sameGrid(const std::optional<MeasuredOnGrid>& a, const std::optional<MeasuredOnGrid>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->first == b->first && a->last == b->last && a->db == b->db &&
           a->phase == b->phase && a->hasPhase == b->hasPhase;
}

// Draws points first..last of a grid curve less offset, or removes it when there are none.
void drawCurve(LFFt& plot, int id, int first, int last, const std::function<double(int)>& value,
               const QColor& colour, int style) {
    // An empty span removes the curve, so that no stale curve from an earlier fit stays on the
    // plot.
    if (last < first) {
        plot.RemovePlot(id);
        return;
    }
    std::vector<double> x, y;
    // The x value of each point is the grid index itself. The range markers in draw use the same
    // index scale.
    for (int i = first; i <= last; ++i) {
        x.push_back(double(i));
        y.push_back(value(i));
    }
    plot.FFTDraw(x.data(), y.data(), int(x.size()), id, colour, style);
}

// Turns the optional grids into the pointer array EqFit::Fit takes, with null where an output has
// no measurement. The pointers point into the caller's grids, so they are valid only for this
// call.
FitResult compute(const LXover& model, int channel,
                  const std::array<std::optional<MeasuredOnGrid>, LXover::kOutputs>& grids,
                  const FitOptions& options) {
    std::array<const MeasuredOnGrid*, LXover::kOutputs> measured{};
    for (std::size_t o = 0; o < grids.size(); ++o)
        if (grids[o]) measured[o] = &*grids[o];
    return EqFit::Fit(model, channel, measured, options);
}

} // namespace

// Two bases are equal when the channel, the whole state image and every output's grid all match.
// Any difference means a fit made on one basis no longer holds for the other.
bool FitToTarget::Basis::operator==(const Basis& o) const {
    if (channel != o.channel || state != o.state) return false;
    for (std::size_t k = 0; k < grids.size(); ++k)
        if (!sameGrid(grids[k], o.grids[k])) return false;
    return true;
}

// Parented to the form, so it is deleted with the form. The file choice is a stored function
// object, so it can be replaced without touching the dialog. Any channel page that does not exist
// yet is skipped by updateButtons.
FitToTarget::FitToTarget(TfmXover418Form& form) : QObject(&form), form(form) {
    chooseTargetFile = [this] {
        return QFileDialog::getOpenFileName(dialog, QStringLiteral("House curve"), QString(),
                                            QStringLiteral("House curves (*.txt *.csv);;All "
                                                           "files (*)"));
    };
    updateButtons();
}

FitToTarget::~FitToTarget() {
    // The worker holds copies only; it is let finish (a fit takes well under a second).
    if (running.valid()) running.wait();
}

// --- availability ------------------------------------------------------------------------------

QString FitToTarget::MissingFor(int c) const {
    // An empty result means a fit can run; any other text is the reason, used as the Fit button's
    // tooltip and in the status line. Outputs need their own measurement. Channels 2..7 are
    // outputs 0..5, so channel 4 is output 2.
    if (c < 0 || c >= LXover::kChannels) return QStringLiteral("No such channel");
    const LXover* model = form.model();
    const ResponseSet* set = form.measured != nullptr ? &form.measured->Responses() : nullptr;
    if (model == nullptr || set == nullptr) return QStringLiteral("No unit settings to fit");
    if (!isInput(c)) {
        if (set->HasMeasurement(c - LXover::kInputs)) return QString();
        return QStringLiteral("Load a measurement of %1 first (\"Load measurement…\" above "
                              "its plot)")
            .arg(channelWords(c));
    }
    // An input needs an unmuted output it feeds that has been measured. The fed flag tells "feeds
    // nothing unmuted" apart from "feeds outputs, but none is measured". Fed outputs without a
    // measurement are passed over, and the search goes on.
    bool fed = false;
    for (int o = 0; o < LXover::kOutputs; ++o) {
        if (!ElectricalPath::Feeds(*model, o, c) || model->mute[std::size_t(o)] != 0) continue;
        fed = true;
        if (set->HasMeasurement(o)) return QString();
    }
    if (!fed) return QStringLiteral("%1 feeds no unmuted output: nothing to fit").arg(channelWords(c));
    return QStringLiteral("Load a measurement of an output %1 feeds first (\"Load measurement…\" "
                          "on an output page)")
        .arg(channelWords(c));
}

// Each channel page's button is named "btFit" plus the channel number plus 1, and it is enabled
// only when MissingFor is empty. The tooltip and accessible description are written only when the
// text differs.
void FitToTarget::updateButtons() {
    for (ChannelEditor* page : form.channels) {
        if (page == nullptr) continue;
        const int c = page->channelNumber();
        auto* button = form.control<QPushButton>(QStringLiteral("btFit"), c + 1);
        if (button == nullptr) continue;
        const QString missing = MissingFor(c);
        const QString tip = missing.isEmpty()
                                ? QStringLiteral("Fit %1's bands to a target from the "
                                                 "measurements")
                                      .arg(channelWords(c))
                                : missing;
        button->setEnabled(missing.isEmpty());
        if (button->toolTip() != tip) {
            button->setToolTip(tip);
            button->setAccessibleDescription(tip);
        }
    }
}

// Called after the settings or the measurements change. The buttons always follow; the dialog only
// while it is open on a channel.
void FitToTarget::Follow() {
    updateButtons();
    // While Apply runs, the model changes it makes itself must not be taken as outside edits.
    if (applying || dialog == nullptr || !dialog->isVisible() || channel < 0) return;
    const Basis now = basisNow();
    // The state is still the one Apply left, so the applied fit stays, with Apply disabled.
    if (appliedBasis && now == *appliedBasis) return; // the settings Apply left
    // A fit for exactly this state is already under way.
    if (running.valid() && now == runningBasis) return;
    // No worker is running and the state equals the one the shown fit was made on. If that fit had
    // been applied, an undo has brought the old state back, so showing it again turns Apply back
    // on.
    if (!running.valid() && shown && now == shownBasis) {
        if (appliedBasis) { // back where the fit was made (an undo): it can be applied again
            appliedBasis.reset();
            show(*shown, shownBasis);
        }
        return;
    }
    // In any other case the fit on show is stale and a new one is asked for.
    appliedBasis.reset();
    requestFit();
}

// --- the window --------------------------------------------------------------------------------

void FitToTarget::build() {
    // Setting the controls' first values fires their signals. With building true, optionsChanged
    // ignores them; the rollback clears the flag when build returns.
    const QScopedValueRollback<bool> quiet(building, true);
    // The dialog belongs to the form and is only hidden by Close, so it and its settings outlive
    // each use.
    auto* d = new QDialog(&form);
    dialog = d;
    d->setObjectName(QStringLiteral("fitDialog"));
    auto* column = new QVBoxLayout(d);

    plot = new LFFt(d);
    plot->setObjectName(QStringLiteral("LFFtFit"));
    plot->setAccessibleName(QStringLiteral("Fit plot"));
    plot->setMinimumSize(640, 260);
    ConfigureChannelPlot(*plot);
    column->addWidget(plot, 1);
    auto* legend = new QLabel(d);
    legend->setObjectName(QStringLiteral("lbFitLegend"));
    legend->setTextFormat(Qt::RichText);
    legend->setText(swatch(PresentColour, QStringLiteral("Present prediction")) +
                    QStringLiteral("&nbsp;&nbsp; ") +
                    swatch(FittedColour, QStringLiteral("With the fitted bands")) +
                    QStringLiteral("&nbsp;&nbsp; ") +
                    swatch(TargetColour, QStringLiteral("Target")) +
                    QStringLiteral("&nbsp;&nbsp; ") +
                    swatch(RangeColour, QStringLiteral("Range")));
    column->addWidget(legend);

    auto* grid = new QGridLayout;
    column->addLayout(grid);
    int row = 0;
    // Puts a label in column 0 of the current row. The caller then adds its row's layout and moves
    // row on.
    const auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, d);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
        return l;
    };

    // Target.
    target = new QComboBox(d);
    target->setObjectName(QStringLiteral("cbFitTarget"));
    target->setAccessibleName(QStringLiteral("Target"));
    target->addItems({QStringLiteral("Flat"), QStringLiteral("Tilt"),
                      QStringLiteral("House curve")});
    tilt = new QDoubleSpinBox(d);
    tilt->setObjectName(QStringLiteral("sbFitTilt"));
    tilt->setAccessibleName(QStringLiteral("Tilt in dB per octave through 1 kHz"));
    tilt->setRange(-6.0, 6.0);
    tilt->setDecimals(1);
    tilt->setSingleStep(0.1);
    tilt->setValue(-1.0);
    tilt->setSuffix(QStringLiteral(" dB/oct"));
    curveButton = new QPushButton(QStringLiteral("Choose…"), d);
    curveButton->setObjectName(QStringLiteral("btFitTargetFile"));
    curveButton->setAccessibleName(QStringLiteral("Choose a house curve file…"));
    curveName = new QLabel(d);
    curveName->setObjectName(QStringLiteral("lbFitTargetFile"));
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(target);
    targetRow->addWidget(tilt);
    targetRow->addWidget(curveButton);
    targetRow->addWidget(curveName, 1);
    label(QStringLiteral("&Target"), target);
    grid->addLayout(targetRow, row++, 1);

    // Range.
    narrow = new QCheckBox(QStringLiteral("Narrow to"), d);
    narrow->setObjectName(QStringLiteral("ckFitRange"));
    narrow->setAccessibleName(QStringLiteral("Narrow the range"));
    from = new QDoubleSpinBox(d);
    to = new QDoubleSpinBox(d);
    from->setObjectName(QStringLiteral("sbFitFrom"));
    to->setObjectName(QStringLiteral("sbFitTo"));
    from->setAccessibleName(QStringLiteral("Range from, Hz"));
    to->setAccessibleName(QStringLiteral("Range to, Hz"));
    for (QDoubleSpinBox* box : {from, to}) {
        box->setRange(LowestHz, HighestHz);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" Hz"));
        box->setEnabled(false);
    }
    from->setValue(20.0);
    to->setValue(20000.0);
    rangeText = new QLabel(d);
    rangeText->setObjectName(QStringLiteral("lbFitRange"));
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(narrow);
    rangeRow->addWidget(from);
    rangeRow->addWidget(new QLabel(QStringLiteral("to"), d));
    rangeRow->addWidget(to);
    rangeRow->addWidget(rangeText, 1);
    label(QStringLiteral("Range"), narrow);
    grid->addLayout(rangeRow, row++, 1);

    // Free bands.
    bandRow = new QHBoxLayout;
    bandRow->addStretch(1);
    label(QStringLiteral("Free bands"), nullptr);
    grid->addLayout(bandRow, row++, 1);

    // Boost.
    boost = new QDoubleSpinBox(d);
    boost->setObjectName(QStringLiteral("sbFitBoost"));
    boost->setAccessibleName(QStringLiteral("Largest boost, dB"));
    boost->setRange(0.0, FitOptions::kUnitMaxBoostDb);
    boost->setDecimals(1);
    boost->setSingleStep(0.5);
    boost->setValue(FitOptions::kDefaultMaxBoostDb);
    boost->setSuffix(QStringLiteral(" dB"));
    cutsOnly = new QCheckBox(QStringLiteral("Cuts only"), d);
    cutsOnly->setObjectName(QStringLiteral("ckFitCutsOnly"));
    shelves = new QCheckBox(QStringLiteral("Shelves at the ends"), d);
    shelves->setObjectName(QStringLiteral("ckFitShelves"));
    shelves->setChecked(true);
    boostNote = new QLabel(d);
    boostNote->setObjectName(QStringLiteral("lbFitBoostNote"));
    auto* boostRow = new QHBoxLayout;
    boostRow->addWidget(boost);
    boostRow->addWidget(cutsOnly);
    boostRow->addWidget(shelves);
    boostRow->addWidget(boostNote, 1);
    label(QStringLiteral("&Largest boost"), boost);
    grid->addLayout(boostRow, row++, 1);

    // Figures and bands.
    auto* results = new QHBoxLayout;
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(14);
    table->addWidget(new QLabel(QStringLiteral("<b>Before</b>"), d), 0, 1);
    table->addWidget(new QLabel(QStringLiteral("<b>After</b>"), d), 0, 2);
    const QStringList rows = {QStringLiteral("RMS error"), QStringLiteral("Within ±1 dB"),
                              QStringLiteral("Within ±2 dB")};
    const QStringList names = {QStringLiteral("Rms"), QStringLiteral("Within1"),
                               QStringLiteral("Within2")};
    // Index into figures is side*3 + r: the before values are 0..2 and the after values 3..5. For
    // example, "Within ±2 dB" after is 1*3+2 = 5.
    for (int r = 0; r < 3; ++r) {
        table->addWidget(new QLabel(rows[r], d), r + 1, 0);
        for (int side = 0; side < 2; ++side) {
            auto* value = new QLabel(QStringLiteral("–"), d);
            value->setObjectName(QStringLiteral("lbFit%1%2").arg(
                names[r], side == 0 ? QStringLiteral("Before") : QStringLiteral("After")));
            value->setAccessibleName(rows[r] + (side == 0 ? QStringLiteral(" before")
                                                          : QStringLiteral(" after")));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->addWidget(value, r + 1, side + 1);
            figures[std::size_t(side * 3 + r)] = value;
        }
    }
    results->addLayout(table);
    results->addSpacing(24);
    bandsText = new QLabel(d);
    bandsText->setObjectName(QStringLiteral("lbFitBands"));
    bandsText->setAccessibleName(QStringLiteral("Fitted bands"));
    bandsText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    results->addWidget(bandsText, 1);
    column->addLayout(results);

    status = new QLabel(d);
    status->setObjectName(QStringLiteral("lbFitStatus"));
    status->setAccessibleName(QStringLiteral("Fit status"));
    status->setWordWrap(true);
    column->addWidget(status);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    applyButton = new QPushButton(QStringLiteral("Apply"), d);
    applyButton->setObjectName(QStringLiteral("btFitApply"));
    applyButton->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Close"), d);
    close->setObjectName(QStringLiteral("btFitClose"));
    buttons->addWidget(applyButton);
    buttons->addWidget(close);
    column->addLayout(buttons);

    // Connected only after every control exists. The final targetChosen sets which target controls
    // are enabled; the fit it would start is skipped because building is still true.
    connect(target, &QComboBox::currentIndexChanged, this, [this](int i) { targetChosen(i); });
    connect(curveButton, &QPushButton::clicked, this, [this] { chooseCurve(); });
    connect(narrow, &QCheckBox::toggled, this, [this](bool on) {
        from->setEnabled(on);
        to->setEnabled(on);
        optionsChanged();
    });
    for (QDoubleSpinBox* box : {tilt, from, to, boost})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { optionsChanged(); });
    for (QCheckBox* box : {cutsOnly, shelves})
        connect(box, &QCheckBox::toggled, this, [this] { optionsChanged(); });
    connect(applyButton, &QPushButton::clicked, this, [this] { Apply(); });
    // Close only hides the dialog: options, band ticks and the house curve are kept for the next
    // Open.
    connect(close, &QPushButton::clicked, d, &QDialog::hide);
    targetChosen(FlatTarget);
}

// The old boxes are deleted, which also takes them out of the row. Inserting box b at position b
// keeps them in band order before the stretch, and every band starts free.
void FitToTarget::buildBands(int count) {
    for (QCheckBox* box : bandBoxes)
        delete box;
    bandBoxes.clear();
    for (int b = 0; b < count; ++b) {
        auto* box = new QCheckBox(QString::number(b + 1), dialog);
        box->setObjectName(QStringLiteral("ckFitBand%1").arg(b + 1));
        box->setAccessibleName(QStringLiteral("Band %1 free").arg(b + 1));
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this] { optionsChanged(); });
        bandRow->insertWidget(b, box);
        bandBoxes.push_back(box);
    }
}

// Out-of-range channels are ignored. The dialog is built on first use.
void FitToTarget::Open(int c) {
    if (c < 0 || c >= LXover::kChannels) return;
    if (dialog == nullptr) build();
    {
        // Rebuilding the boxes and resetting the range would otherwise each start a fit.
        const QScopedValueRollback<bool> quiet(building, true);
        const int count = isInput(c) ? LXover::kInBands : LXover::kOutBands;
        // The boxes are rebuilt only for a different channel or band count, so reopening the same
        // channel keeps its ticks and range. A narrowed range belongs to the old channel and is
        // dropped.
        if (c != channel || int(bandBoxes.size()) != count) {
            buildBands(count);
            narrow->setChecked(false);
        }
        channel = c;
    }
    dialog->setWindowTitle(EditLabels::Fit(c));
    // Clearing the shown fit and the applied mark means a result from before cannot be applied
    // again before the new fit arrives.
    appliedBasis.reset();
    shown.reset();
    dialog->show();
    dialog->raise();
    requestFit();
}

// --- options -----------------------------------------------------------------------------------

void FitToTarget::targetChosen(int index) {
    // Choosing "House curve" with none loaded asks for a file at once. On cancel or a read failure
    // the list goes back to the previous target, with signals blocked so this handler does not run
    // again.
    if (index == CurveTarget && !houseCurve) {
        chooseCurve();
        if (!houseCurve) { // cancelled or unreadable: the target stays as it was
            const QSignalBlocker quiet(target);
            target->setCurrentIndex(previousTarget);
            index = previousTarget;
        }
    }
    // Remembers the last accepted target, for the revert above.
    previousTarget = index;
    tilt->setEnabled(index == TiltTarget);
    curveButton->setEnabled(index == CurveTarget);
    curveName->setVisible(index == CurveTarget);
    optionsChanged();
}

void FitToTarget::chooseCurve() {
    const QString path = chooseTargetFile ? chooseTargetFile() : QString();
    if (!path.isEmpty()) SetHouseCurve(path);
}

// On failure the status line turns red and any curve already loaded is kept. On success the list
// is moved to "House curve" with signals blocked, and the target controls are set here, so only
// the optionsChanged below asks for a fit.
bool FitToTarget::SetHouseCurve(const QString& path) {
    if (dialog == nullptr) build();
    const TargetCurveFile::Read r = TargetCurveFile::ReadFile(path);
    if (!r.ok) {
        setStatus(QStringLiteral("House curve not read: %1: %2").arg(path, r.message), true);
        return false;
    }
    houseCurve = r.curve;
    curveName->setText(QFileInfo(path).fileName());
    curveName->setToolTip(path);
    if (target->currentIndex() != CurveTarget) {
        const QSignalBlocker quiet(target);
        target->setCurrentIndex(CurveTarget);
        previousTarget = CurveTarget;
        tilt->setEnabled(false);
        curveButton->setEnabled(true);
        curveName->setVisible(true);
    }
    optionsChanged();
    return true;
}

// Fills options from the controls. It returns false with the reason in why on the first problem:
// no house curve, an empty or reversed range, or no free band.
bool FitToTarget::optionsNow(FitOptions& options, QString& why) const {
    switch (target->currentIndex()) {
    case TiltTarget:
        options.target.kind = FitTarget::Kind::Tilt;
        options.target.tiltDbPerOctave = tilt->value();
        break;
    case CurveTarget:
        if (!houseCurve) {
            why = QStringLiteral("Choose a house curve file");
            return false;
        }
        options.target.kind = FitTarget::Kind::Curve;
        options.target.curve = *houseCurve;
        break;
    default:
        options.target.kind = FitTarget::Kind::Flat;
        break;
    }
    if (narrow->isChecked()) {
        // Equal ends are refused as well, for example 1000 to 1000 Hz.
        if (!(from->value() < to->value())) {
            why = QStringLiteral("The range must run from a lower to a higher frequency");
            return false;
        }
        options.range = std::make_pair(from->value(), to->value());
    }
    // Free bands are 0-based positions of the boxes, so the box labelled "3" is band 2.
    for (std::size_t b = 0; b < bandBoxes.size(); ++b)
        if (bandBoxes[b]->isChecked()) options.freeBands.push_back(int(b));
    if (options.freeBands.empty()) {
        why = QStringLiteral("Tick a band the fit may change");
        return false;
    }
    options.maxBoostDb = boost->value();
    options.cutsOnly = cutsOnly->isChecked();
    options.shelves = shelves->isChecked();
    // Only when the edit path has an output protection is the protection's boost limit for this
    // channel passed to the fit.
    if (const OutputProtection* protection = form.edits().protection())
        options.protectionBoostDb = EqFit::ProtectionBoost(*protection, channel);
    return true;
}

// Every option change makes the shown fit stale. Clearing appliedBasis lets the new result be
// applied even if the state is the one an earlier Apply left.
void FitToTarget::optionsChanged() {
    if (building || dialog == nullptr || channel < 0) return;
    boost->setEnabled(!cutsOnly->isChecked());
    appliedBasis.reset();
    requestFit();
}

// --- fitting -----------------------------------------------------------------------------------

FitToTarget::Basis FitToTarget::basisNow() const {
    // Copies the state image and the grids, so comparisons and the worker never depend on live
    // data that later edits change.
    Basis b;
    b.channel = channel;
    if (const LXover* model = form.model()) b.state = model->BuildStateImage();
    if (form.measured != nullptr)
        for (int o = 0; o < LXover::kOutputs; ++o)
            if (const MeasuredOnGrid* g = form.measured->Responses().GridOf(o))
                b.grids[std::size_t(o)] = *g;
    return b;
}

// Each request raises generation. While a worker runs, only the counter moves; take sees the
// mismatch and starts one fresh fit. For example, three edits during one fit lead to a single
// restart, not three.
void FitToTarget::requestFit() {
    ++generation;
    if (running.valid()) {
        setStatus(QStringLiteral("Fitting…"));
        applyButton->setEnabled(false);
        return; // started again once the fit under way ends
    }
    start();
}

void FitToTarget::start() {
    // A missing measurement or bad options clears the display with the reason, and no worker
    // starts.
    const QString missing = MissingFor(channel);
    Job job;
    QString why = missing;
    if (!missing.isEmpty() || !optionsNow(job.options, why)) {
        clearShown(why);
        return;
    }
    // The model cannot be null here, because MissingFor returned empty. It is copied so the worker
    // never reads the live model while the pages edit it.
    job.model = *form.model();
    job.basis = basisNow();
    // Records which request this worker answers, and on what basis.
    runningGeneration = generation;
    runningBasis = job.basis;
    setStatus(QStringLiteral("Fitting…"));
    applyButton->setEnabled(false);
    const int mine = generation;
    // The worker runs on its own thread and touches only its captured copies. The future is read
    // on the window's thread in take.
    running = std::async(std::launch::async, [this, job = std::move(job), mine] {
        FitResult r = compute(job.model, job.basis.channel, job.basis.grids, job.options);
        // Back on the window's thread; dropped if the window's owner is gone by then.
        QMetaObject::invokeMethod(
            this, [this, mine] { finished(mine); }, Qt::QueuedConnection);
        return r;
    });
}

// Ignores a queued call when WaitForFit already took the result, or when it belongs to an earlier
// worker.
void FitToTarget::finished(int mine) {
    // Taken already by WaitForFit, or the news of an earlier fit.
    if (!running.valid() || mine != runningGeneration) return;
    take();
}

// get waits for the result and leaves running invalid, which lets start launch a new worker. If
// requests came in meanwhile, the result is dropped and the fit starts again on the current state.
void FitToTarget::take() {
    const FitResult r = running.get();
    if (runningGeneration != generation) { // the options or settings changed meanwhile
        start();
        return;
    }
    show(r, runningBasis);
}

// Waits without the event loop. It loops because a take may start another fit; it ends once a
// result is shown or start finds nothing to fit.
void FitToTarget::WaitForFit() {
    while (running.valid())
        take();
}

// Empties the plot and figures, shows the reason in red and disables Apply.
void FitToTarget::clearShown(const QString& why) {
    shown.reset();
    draw();
    writeFigures();
    setStatus(why, true);
    applyButton->setEnabled(false);
}

// A failed fit clears the display. A successful one is kept with the basis it was made on, which
// Apply and Follow later compare against. Apply is enabled only when the fit changed some band.
void FitToTarget::show(const FitResult& r, const Basis& basis) {
    if (!r.ok) {
        clearShown(QStringLiteral("No fit: ") + r.message);
        return;
    }
    shown = r;
    shownBasis = basis;
    draw();
    writeFigures();
    if (r.changed)
        setStatus(QStringLiteral("Nothing is sent until Apply."));
    else
        setStatus(QStringLiteral("No better bands found: the bands stay as they are."));
    applyButton->setEnabled(r.changed);
}

// All five curves are removed first, so a cleared fit leaves an empty plot.
void FitToTarget::draw() {
    if (plot == nullptr) return;
    for (int id : {PresentPlot, FittedPlot, TargetPlot, RangeLowPlot, RangeHighPlot})
        plot->RemovePlot(id);
    if (!shown) return;
    const FitResult& r = *shown;
    // Levels relative to the present prediction's mean over the range, as the pages draw a
    // measurement about its mean; the target stands at the fitted level's mean (the fit is
    // about shape, not level).
    double ref = 0, offset = 0;
    // ref is the mean of the present prediction over the fit range, and offset is the mean of
    // after minus goal. For example, with ref 3 dB and offset 2 dB, a goal point of 0 dB is drawn
    // at 0 + 2 − 3 = −1 dB.
    for (int i = r.first; i <= r.last; ++i) {
        const auto k = std::size_t(i);
        ref += r.predictionBefore.db[k];
        offset += r.predictionAfter.db[k] - r.goal[k];
    }
    ref /= r.points;
    offset /= r.points;
    const auto& before = r.predictionBefore;
    const auto& after = r.predictionAfter;
    // The plot paints the curve drawn first on top: the fitted curve, then the present one,
    // over the target and the range.
    drawCurve(*plot, FittedPlot, after.first, after.last,
              [&](int i) { return after.db[std::size_t(i)] - ref; }, FittedColour, Line);
    drawCurve(*plot, PresentPlot, before.first, before.last,
              [&](int i) { return before.db[std::size_t(i)] - ref; }, PresentColour, Line);
    drawCurve(*plot, TargetPlot, r.first, r.last,
              [&](int i) { return r.goal[std::size_t(i)] + offset - ref; }, TargetColour, Line);
    // The range ends are drawn as vertical lines at the first and last grid index, across the
    // plot's whole y span.
    for (const auto& [id, at] :
         {std::pair{RangeLowPlot, r.first}, std::pair{RangeHighPlot, r.last}}) {
        const double x[2] = {double(at), double(at)};
        const double y[2] = {plot->YMin(), plot->YMax()};
        plot->FFTDraw(x, y, 2, id, RangeColour, Line);
    }
}

// Does nothing before the dialog is built, when the figure labels do not exist yet.
void FitToTarget::writeFigures() {
    if (figures[0] == nullptr) return;
    const LXover* model = form.model();
    if (!shown) {
        for (QLabel* l : figures)
            l->setText(QStringLiteral("–"));
        bandsText->clear();
        rangeText->clear();
        boostNote->clear();
        return;
    }
    const FitResult& r = *shown;
    const FitFigures* sides[2] = {&r.before, &r.after};
    for (int side = 0; side < 2; ++side) {
        figures[std::size_t(side * 3)]->setText(
            QString::number(sides[side]->rmsDb, 'f', 2) + QStringLiteral(" dB"));
        figures[std::size_t(side * 3 + 1)]->setText(percent(sides[side]->within1));
        figures[std::size_t(side * 3 + 2)]->setText(percent(sides[side]->within2));
    }
    rangeText->setText(QStringLiteral("%1 to %2 (%3 points)")
                           .arg(Covert_freQ_to_EQFreqs(r.loHz), Covert_freQ_to_EQFreqs(r.hiHz))
                           .arg(r.points));
    // When the range is not narrowed, the boxes show the range the fit used. The building flag
    // stops setting them from asking for another fit.
    if (!narrow->isChecked()) {
        const QScopedValueRollback<bool> quiet(building, true);
        from->setValue(r.loHz);
        to->setValue(r.hiHz);
    }
    const std::vector<PeqBand> present =
        model != nullptr ? FilterText::ChannelBands(*model, channel) : std::vector<PeqBand>{};
    QStringList lines;
    // Each band is marked "kept" when it was not free, or "as it is" when it was free but the fit
    // left it unchanged.
    for (std::size_t b = 0; b < r.bands.size(); ++b) {
        QString line = QStringLiteral("Band %1: ").arg(b + 1) + EqFit::BandText(r.bands[b]);
        if (!r.free[b])
            line += QStringLiteral(" (kept)");
        else if (b < present.size() && present[b] == r.bands[b])
            line += QStringLiteral(" (as it is)");
        lines << line;
    }
    bandsText->setText(lines.join(QLatin1Char('\n')));
    FitOptions options;
    QString why;
    // The options are rebuilt to check whether the channel's protection, not the boost box, limits
    // boosts; the note is shown only in that case.
    if (optionsNow(options, why) && EqFit::BoostBoundByProtection(options))
        boostNote->setText(QStringLiteral("%1's protection: boosts of at most %2 dB")
                               .arg(channelWords(channel))
                               .arg(QString::asprintf("%+.1f", EqFit::LargestBoost(options))));
    else
        boostNote->clear();
}

// Problems are shown in red, and everything else in the dialog's normal text colour.
void FitToTarget::setStatus(const QString& text, bool problem) {
    if (status == nullptr) return;
    status->setText(text);
    QPalette pal = status->palette();
    pal.setColor(QPalette::WindowText,
                 problem ? ProblemColour : dialog->palette().color(QPalette::WindowText));
    status->setPalette(pal);
}

QString FitToTarget::StatusText() const {
    return status != nullptr ? status->text() : QString();
}

// --- apply -------------------------------------------------------------------------------------

bool FitToTarget::Apply() {
    // Refused when no fit with changes is shown, while a fit runs, or without a model.
    if (!shown || !shown->changed || running.valid() || form.model() == nullptr) return false;
    // The state or the measurements changed since the fit, so a new fit is asked for and nothing
    // is sent.
    if (!(basisNow() == shownBasis)) { // changed since: the fit on show no longer holds
        requestFit();
        return false;
    }
    const FitResult& r = *shown;
    const std::vector<PeqBand> present = FilterText::ChannelBands(*form.model(), channel);
    std::vector<UnitSettings::Change> changes;
    int bands = 0;
    // Only free bands that differ from the present ones produce changes, and bands counts them.
    for (std::size_t b = 0; b < r.bands.size(); ++b) {
        if (!r.free[b] || present[b] == r.bands[b]) continue;
        const std::vector<UnitSettings::Change> band =
            UnitSettings::BandChanges(channel, int(b), r.bands[b]);
        changes.insert(changes.end(), band.begin(), band.end());
        ++bands;
    }
    int whole = 0;
    {
        // applying makes Follow ignore the model changes this apply causes.
        const QScopedValueRollback<bool> own(applying, true);
        // One step of the undo history; each band goes out as the pages send a band.
        UnitEdits::ApplyOptions options;
        // Under the send rule the changes go to the unit; otherwise they are only stored in the
        // model.
        options.send = form.canSend();
        options.together = true;
        // beginAction and endAction make all the band changes a single undo step, named after the
        // fit.
        form.edits().beginAction(EditLabels::Fit(channel));
        whole = form.edits().apply(changes, options);
        form.edits().endAction();
    }
    // A negative result means nothing was applied, and the edit path's error is shown.
    if (whole < 0) {
        setStatus(QStringLiteral("Nothing was sent: ") + form.edits().lastError(), true);
        return false;
    }
    // Marks the state after the apply, so Follow keeps the applied fit instead of fitting again.
    // The result is compared with bands to report a link that dropped partway.
    appliedBasis = basisNow();
    applyButton->setEnabled(false);
    if (whole < bands)
        setStatus(QStringLiteral("The link dropped: %1 of the %2 changed bands reached the unit.")
                      .arg(whole)
                      .arg(bands),
                  true);
    else
        setStatus(QStringLiteral("%1 as one step, \"%2\": Edit › Undo takes it back.")
                      .arg(form.canSend() ? QStringLiteral("Sent") : QStringLiteral("Stored"),
                           EditLabels::Fit(channel)));
    return true;
}
