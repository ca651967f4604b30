/*
 * Overlays measured responses on the editor's six output plots and its Global plot, and finds the
 * time alignment between two outputs. The constructor puts a control bar (buttons, phase box,
 * legend, note) on each plot, and the event filter keeps each bar in its plot's top strip. Loading
 * or restoring fills the response set, and the file paths are remembered per unit address in the
 * user's settings. Refresh recomputes the predictions from the parameters the editor shows,
 * redraws every plot, then lets the fitting follow. The alignment dialog previews the aligned sum
 * on the Global plot, and Apply sets the delay bar and polarity box as one undo step.
 */
#include "MeasuredCurves.h"

#include "ChannelEditor.h"
#include "ColorTrackBar.h"
#include "EditLabels.h"
#include "FFTDraw.h"
#include "FXoverM418.h"
#include "FitToTarget.h"
#include "GlobalResponse.h"
#include "Lxover.h"
#include "MeasurementFile.h"
#include "UnitWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Vertical half-range of the plots in level view; setPhaseScale swaps it for PhaseRange when phase
// is shown, and the plots run from minus to plus this value.
constexpr double LevelRange = 18.0; // the channel plots' ±18 dB
const QColor MeasurementColour(0xC0, 0xC0, 0xC0);
const QColor PredictionColour(0xFF, 0x80, 0x00);
// One colour per input's sum, indexed by input in drawGlobal and matched by the Global bar's
// legend.
const QColor SumColours[2] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xA0, 0x40)};
const QColor AlignedColour(0xFF, 0x14, 0x93);
// Fixed height of the bar's push buttons, so the bar stays thin enough for the plot's top strip.
constexpr int BarHeight = 22;

// Outputs are shifted by two here, as they are for GlobalResponse::CurveColour(o + 2), so output 0
// takes channel word 2.
QString outputWord(int output) {
    return UnitWords::ChannelWords(output + 2);
}

// A swatch and its text, as the Global page's legend shows them.
void addLegend(QHBoxLayout* row, QWidget* parent, const QColor& colour, const QString& text,
               const QString& name) {
    // A small filled box in the curve's colour, with a frame so dark colours stay visible on the
    // dark plot.
    auto* swatch = new QLabel(parent);
    swatch->setFixedSize(18, 8);
    swatch->setAutoFillBackground(true);
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, colour);
    swatch->setPalette(pal);
    swatch->setFrameShape(QFrame::Box);
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette textPal = label->palette();
    textPal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(textPal);
    row->addWidget(swatch);
    row->addWidget(label);
}

// Draws points first..last of a grid curve, or removes the curve when there are none.
void drawGridCurve(LFFt* plot, int id, int first, int last, const FEQ::Curve& values, double offset,
                   bool wrapPhase, const QColor& colour, int style) {
    // The x values are grid indices, not frequencies. Level values are shifted down by offset, so
    // a value of -72 with offset -70 is drawn at -2. Phase values are wrapped and take no offset.
    if (plot == nullptr) return;
    // An empty span (last below first) removes any curve left under this id instead of drawing
    // nothing.
    if (last < first) {
        plot->RemovePlot(id);
        return;
    }
    std::vector<double> x, y;
    x.reserve(size_t(last - first + 1));
    y.reserve(x.capacity());
    for (int i = first; i <= last; ++i) {
        const double v = values[size_t(i)];
        x.push_back(double(i));
        y.push_back(wrapPhase ? MeasuredResponse::WrapDegrees(v) : v - offset);
    }
    plot->FFTDraw(x.data(), y.data(), int(x.size()), id, colour, style);
}

// Per-user INI store that holds the remembered measurement paths; each caller opens its own
// QSettings object on it.
QSettings configuration() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zendrio"),
                     QStringLiteral("measurements"));
}

} // namespace

// Parented to the form, so it is destroyed with it. The six output bars take slots 0..5 and the
// Global bar takes slot 6.
MeasuredCurves::MeasuredCurves(TfmXover418Form& form) : QObject(&form), form(form) {
    for (int o = 0; o < ResponseSet::kOutputs; ++o)
        buildOutputBar(o);
    buildGlobalBar();
}

// --- bars ----------------------------------------------------------------------------------

void MeasuredCurves::buildOutputBar(int output) {
    // Output o's plot is the LFFt control numbered o + 3, so output 0 uses LFFt3. Without that
    // plot no bar is built and the slots stay null.
    auto* plot = form.control<LFFt>(QStringLiteral("LFFt"), output + 3);
    if (plot == nullptr) return;
    const int n = output + 1;
    // The bar is a child of the plot, so it draws over it, and eventFilter finds it by comparing
    // its parent with the watched plot.
    auto* bar = new QWidget(plot);
    bar->setObjectName(QStringLiteral("measureBar%1").arg(n));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* load = new QPushButton(QStringLiteral("Load measurement…"), bar);
    load->setObjectName(QStringLiteral("btLoadMeasurement%1").arg(n));
    load->setAccessibleName(load->text() + QStringLiteral(" into ") + outputWord(output));
    connect(load, &QPushButton::clicked, this, [this, output] {
        const QString path = QFileDialog::getOpenFileName(
            &form, QStringLiteral("Load measurement"), QString(),
            QStringLiteral("Measurements (*.txt *.frd *.csv);;All files (*)"));
        // An empty path means the file dialog was cancelled, so nothing changes.
        if (path.isEmpty()) return;
        QString error;
        if (!Load(output, path, &error))
            QMessageBox::warning(&form, QStringLiteral("Load measurement"), error);
    });
    auto* clear = new QPushButton(QStringLiteral("Clear measurement"), bar);
    clear->setObjectName(QStringLiteral("btClearMeasurement%1").arg(n));
    clear->setAccessibleName(clear->text() + QStringLiteral(" of ") + outputWord(output));
    connect(clear, &QPushButton::clicked, this, [this, output] { Clear(output); });
    auto* phaseBox = new QCheckBox(QStringLiteral("Phase"), bar);
    phaseBox->setObjectName(QStringLiteral("ckPhase%1").arg(n));
    phaseBox->setAccessibleName(QStringLiteral("Phase: ") + outputWord(output) +
                                QStringLiteral(" show phase"));
    // Any bar's phase box switches the shared phase flag for every plot, through SetPhaseShown.
    connect(phaseBox, &QCheckBox::toggled, this, [this](bool on) { SetPhaseShown(on); });
    QPalette boxPal = phaseBox->palette();
    boxPal.setColor(QPalette::WindowText, Qt::white);
    phaseBox->setPalette(boxPal);
    for (QPushButton* b : {load, clear})
        b->setFixedHeight(BarHeight);
    row->addWidget(load);
    row->addWidget(clear);
    row->addWidget(phaseBox);
    addLegend(row, bar, QColor(0xFF, 0, 0), QStringLiteral("Filters"), QString());
    addLegend(row, bar, MeasurementColour, QStringLiteral("Measurement"), QString());
    addLegend(row, bar, PredictionColour, QStringLiteral("Prediction"), QString());
    auto* note = new QLabel(bar);
    note->setObjectName(QStringLiteral("lbMeasurementNote%1").arg(n));
    note->setAccessibleName(outputWord(output) + QStringLiteral(" measurement note"));
    QPalette notePal = note->palette();
    notePal.setColor(QPalette::WindowText, Qt::yellow);
    note->setPalette(notePal);
    row->addWidget(note);
    // Kept by output so drawOutput and NoteText can reach the note and the bar without searching
    // the window.
    notes[size_t(output)] = note;
    bars[size_t(output)] = bar;
    phaseBoxes[size_t(output)] = phaseBox;
    bar->adjustSize();
    // Repositions the bar whenever the plot is shown or resized; see eventFilter.
    plot->installEventFilter(this);
}

void MeasuredCurves::buildGlobalBar() {
    // The Global page may not exist, in which case there is no Global bar and slot 6 stays null.
    LFFt* plot = form.global != nullptr ? form.global->plot() : nullptr;
    if (plot == nullptr) return;
    auto* bar = new QWidget(plot);
    bar->setObjectName(QStringLiteral("measureBarGlobal"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* phaseBox = new QCheckBox(QStringLiteral("Phase"), bar);
    phaseBox->setObjectName(QStringLiteral("ckPhaseGlobal"));
    phaseBox->setAccessibleName(QStringLiteral("Phase: Global show phase"));
    QPalette boxPal = phaseBox->palette();
    boxPal.setColor(QPalette::WindowText, Qt::white);
    phaseBox->setPalette(boxPal);
    connect(phaseBox, &QCheckBox::toggled, this, [this](bool on) { SetPhaseShown(on); });
    auto* align = new QPushButton(QStringLiteral("Align…"), bar);
    align->setObjectName(QStringLiteral("btAlign"));
    align->setAccessibleName(QStringLiteral("Align… two outputs"));
    align->setFixedHeight(BarHeight);
    // AlignDialog builds the dialog once; later clicks show and raise the same one.
    connect(align, &QPushButton::clicked, this, [this] {
        QDialog* d = AlignDialog();
        d->show();
        d->raise();
    });
    row->addWidget(phaseBox);
    row->addWidget(align);
    addLegend(row, bar, SumColours[0], QStringLiteral("Sum A"), QString());
    addLegend(row, bar, SumColours[1], QStringLiteral("Sum B"), QString());
    addLegend(row, bar, AlignedColour, QStringLiteral("Aligned"), QString());
    globalNote = new QLabel(bar);
    globalNote->setObjectName(QStringLiteral("lbMeasurementNoteGlobal"));
    QPalette notePal = globalNote->palette();
    notePal.setColor(QPalette::WindowText, Qt::yellow);
    globalNote->setPalette(notePal);
    row->addWidget(globalNote);
    bars[6] = bar;
    phaseBoxes[6] = phaseBox;
    bar->adjustSize();
    plot->installEventFilter(this);
}

// Only Resize and Show events trigger a move, and the base class's result is returned, so the plot
// still gets every event.
bool MeasuredCurves::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        for (QWidget* bar : bars)
            if (bar != nullptr && bar->parent() == watched) {
                // In the plot's empty top strip, where its title would be.
                bar->adjustSize();
                bar->move(8, 2);
                bar->raise();
            }
    }
    return QObject::eventFilter(watched, event);
}

// --- measurements --------------------------------------------------------------------------

bool MeasuredCurves::Load(int output, const QString& path, QString* error) {
    // An output out of range fails without setting error, so the caller's message stays empty.
    if (output < 0 || output >= ResponseSet::kOutputs) return false;
    const MeasurementFile::Read r = MeasurementFile::ReadFile(path);
    if (!r.ok) {
        if (error) *error = r.message;
        return false;
    }
    set.SetMeasurement(output, r.measurement);
    // A successful load drops any earlier "not loaded" note for this output.
    missing[size_t(output)].clear();
    remember(output, r.measurement.source);
    Refresh();
    return true;
}

// Also removes the alignment preview, because that preview was worked out from the measurements.
void MeasuredCurves::Clear(int output) {
    if (output < 0 || output >= ResponseSet::kOutputs) return;
    set.ClearMeasurement(output);
    missing[size_t(output)].clear();
    remember(output, QString());
    ClearPreview();
    Refresh();
}

// Colons and slashes become underscores, so that a slash is not read as a settings group. For
// example, address "host:7/x" with output 2 gives "units/host_7_x/Out3", and an empty address
// gives "units/offline/Out3".
QString MeasuredCurves::SettingsKey(const QString& address, int output) {
    QString unit = address.isEmpty() ? QStringLiteral("offline") : address;
    unit.replace(QLatin1Char(':'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("units/%1/Out%2").arg(unit).arg(output + 1);
}

QString MeasuredCurves::unitAddress() const {
    // With no hook set the address is empty, so remember stores under the "offline" key.
    const auto& hook = form.windowHooks().unitAddress;
    return hook ? hook() : QString();
}

void MeasuredCurves::remember(int output, const QString& path) const {
    QSettings s = configuration();
    const QString key = SettingsKey(unitAddress(), output);
    // An empty path deletes the key, which is how Clear forgets an output's file.
    if (path.isEmpty())
        s.remove(key);
    else
        s.setValue(key, path);
}

// Runs once per unit address: an empty address or a repeat of the last one does nothing. Every
// output is cleared first, so measurements from another unit do not stay on the plots.
void MeasuredCurves::RestoreForUnit() {
    const QString address = unitAddress();
    if (address.isEmpty() || address == restoredFor) return;
    restoredFor = address;
    QSettings s = configuration();
    for (int o = 0; o < ResponseSet::kOutputs; ++o) {
        set.ClearMeasurement(o);
        missing[size_t(o)].clear();
        const QString path = s.value(SettingsKey(address, o)).toString();
        if (path.isEmpty()) continue;
        const MeasurementFile::Read r = MeasurementFile::ReadFile(path);
        if (r.ok)
            set.SetMeasurement(o, r.measurement);
        else // named once here; the redraws leave it alone
            missing[size_t(o)] = QStringLiteral("Measurement not loaded: ") + r.message;
    }
    Refresh();
}

// --- drawing -------------------------------------------------------------------------------

// The unit's parameters as the editor shows them: the model, with every equaliser band as
// its control shows it (offline the model takes the bands only when it collects them).
LXover MeasuredCurves::shownParameters() const {
    // With no model (offline), factory preset 0 stands in as the base for the band overlay.
    LXover m;
    if (const LXover* model = form.model())
        m = *model;
    else
        m.LoadFactoryPreset(0);
    // Channels 0 and 1 go to group 0 and channels 2 and up to group 1 with index c - 2, so channel
    // 3 band k is SetPeq(1, 1, k, …). Pages without an equaliser are skipped.
    for (int c = 0; c < LXover::kChannels; ++c) {
        const ChannelEditor* page = form.channels[size_t(c)];
        if (page == nullptr || page->equaliser() == nullptr) continue;
        for (int k = 0; k < page->bandCount(); ++k)
            m.SetPeq(c < 2 ? 0 : 1, c < 2 ? c : c - 2, k, page->ShownBand(k));
    }
    return m;
}

// The recompute must come before the drawing, because drawOutput and drawGlobal read the
// predictions it produces.
void MeasuredCurves::Refresh() {
    set.Recompute(shownParameters());
    for (int o = 0; o < ResponseSet::kOutputs; ++o)
        drawOutput(o);
    drawGlobal();
    // The fit buttons and an open fit follow the measurements and the processing.
    if (form.fitting != nullptr) form.fitting->Follow();
}

// The mean level in dB over the measurement's valid grid span, or 0 with no measurement or an
// empty grid. For example, levels 80, 82 and 84 give 82, so they are drawn at -2, 0 and 2.
double MeasuredCurves::levelReference(int output) const {
    const Measurement* m = set.MeasurementOf(output);
    if (m == nullptr) return 0.0;
    const MeasuredOnGrid g = MeasuredResponse::OnGrid(*m);
    if (g.empty()) return 0.0;
    double sum = 0;
    for (int i = g.first; i <= g.last; ++i)
        sum += g.db[size_t(i)];
    return sum / (g.last - g.first + 1);
}

void MeasuredCurves::setPhaseScale(LFFt* plot) const {
    if (plot == nullptr) return;
    const double range = phase ? PhaseRange : LevelRange;
    // Leaves the axes alone when the range already matches, so repeated refreshes do not reset the
    // scale.
    if (plot->YMax() == range) return;
    plot->SetYMax(range);
    plot->SetYMin(-range);
}

void MeasuredCurves::drawOutput(int output) {
    auto* plot = form.control<LFFt>(QStringLiteral("LFFt"), output + 3);
    if (plot == nullptr) return;
    setPhaseScale(plot);
    const Measurement* m = set.MeasurementOf(output);
    QLabel* note = notes[size_t(output)];
    // With no measurement both overlays are removed, and the note shows the restore failure text
    // (empty if there was none).
    if (m == nullptr) {
        plot->RemovePlot(MeasurementCurve);
        plot->RemovePlot(PredictionCurve);
        if (note) note->setText(missing[size_t(output)]);
        if (bars[size_t(output)]) bars[size_t(output)]->adjustSize();
        return;
    }
    const MeasuredOnGrid g = MeasuredResponse::OnGrid(*m);
    const GridResponse& p = set.Prediction(output);
    // The prediction is shifted by the same reference as the measurement, so both curves share the
    // 0 dB line.
    const double ref = levelReference(output);
    drawGridCurve(plot, MeasurementCurve, g.first, g.last, phase ? g.phase : g.db, ref, phase,
                  MeasurementColour, Line);
    drawGridCurve(plot, PredictionCurve, p.first, p.last, phase ? p.phase : p.db, ref, phase,
                  PredictionColour, Line);
    if (note) {
        QString text = phase ? QStringLiteral("phase in degrees")
                             : QStringLiteral("0 dB = %1 dB").arg(ref, 0, 'f', 1);
        // A file without phase still gets a phase curve, at 0; the note tells the user so.
        if (!m->hasPhase) text += QStringLiteral(", no phase in the file (taken as 0)");
        note->setText(text);
    }
    if (bars[size_t(output)]) bars[size_t(output)]->adjustSize();
}

void MeasuredCurves::drawGlobal() {
    LFFt* plot = form.global != nullptr ? form.global->plot() : nullptr;
    if (plot == nullptr) return;
    setPhaseScale(plot);
    // The Global plot uses the highest reference among the measured outputs; -1e300 marks that
    // none was found.
    double ref = -1e300;
    for (int o = 0; o < ResponseSet::kOutputs; ++o)
        if (set.HasMeasurement(o)) ref = std::max(ref, levelReference(o));
    for (int o = 0; o < ResponseSet::kOutputs; ++o) {
        const GridResponse& p = set.Prediction(o);
        // Each output's prediction and each input's sum has its own id (base + index), so they can
        // be replaced or removed one by one.
        drawGridCurve(plot, GlobalPredictionCurve + o, p.first, p.last, phase ? p.phase : p.db, ref,
                      phase, GlobalResponse::CurveColour(o + 2), Points);
    }
    for (int in = 0; in < ResponseSet::kInputs; ++in) {
        const GridResponse& s = set.Sum(in);
        drawGridCurve(plot, GlobalSumCurve + in, s.first, s.last, phase ? s.phase : s.db, ref,
                      phase, SumColours[in], Line);
    }
    if (globalNote)
        globalNote->setText(ref > -1e299 && !phase
                                ? QStringLiteral("0 dB = %1 dB").arg(ref, 0, 'f', 1)
                                : QString());
    if (bars[6]) bars[6]->adjustSize();
}

// Each box is updated under a QSignalBlocker, so setChecked does not fire toggled and call back in
// here. Then one Refresh redraws everything at the new scale.
void MeasuredCurves::SetPhaseShown(bool on) {
    phase = on;
    for (QCheckBox* box : phaseBoxes)
        if (box != nullptr && box->isChecked() != on) {
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    Refresh();
}

QString MeasuredCurves::NoteText(int output) const {
    // Empty for an output out of range or one whose bar was never built.
    return output >= 0 && output < 6 && notes[size_t(output)] ? notes[size_t(output)]->text()
                                                              : QString();
}

// --- alignment -----------------------------------------------------------------------------

int MeasuredCurves::commonInput(int first, int second) const {
    // Returns the first input that feeds both outputs with the shown parameters, or -1 if none
    // does.
    const LXover m = shownParameters();
    for (int in = 0; in < ResponseSet::kInputs; ++in)
        if (ElectricalPath::Feeds(m, first, in) && ElectricalPath::Feeds(m, second, in)) return in;
    return -1;
}

TimeAlignment::Result MeasuredCurves::FindAlignment(int first, int second) const {
    TimeAlignment::Result r;
    // The result returned here carries only a message, which alignFind shows in the dialog.
    if (first == second || !set.HasMeasurement(first) || !set.HasMeasurement(second)) {
        r.message = QStringLiteral("Choose two different outputs that both have a measurement");
        return r;
    }
    const int in = commonInput(first, second);
    if (in < 0) {
        r.message = QStringLiteral("%1 and %2 are not fed by the same input")
                        .arg(outputWord(first), outputWord(second));
        return r;
    }
    const LXover m = shownParameters();
    // The second output's current delay and polarity are passed in, so Find can judge its result
    // against the present setting.
    return TimeAlignment::Find(set.PredictionFor(first, in), set.PredictionFor(second, in),
                               m.outDelay[size_t(second)], m.polarity[size_t(second)] != 0);
}

void MeasuredCurves::PreviewAlignment(int first, int second, const TimeAlignment::Result& r) {
    LFFt* plot = form.global != nullptr ? form.global->plot() : nullptr;
    // Draws nothing unless the result is good, the Global plot exists and the two outputs still
    // share an input.
    const int in = commonInput(first, second);
    if (plot == nullptr || !r.ok || in < 0) return;
    const LXover m = shownParameters();
    GridResponse moved = set.PredictionFor(second, in);
    // The polarity is flipped only when the found polarity differs from the current one. The delay
    // applied is the found delay minus the current one: current 10 and found 25 moves the response
    // by 15 samples.
    const bool flip = r.inverted != (m.polarity[size_t(second)] != 0);
    ElectricalPath::ApplyGainPolarityDelay(moved.value, 0.0, flip,
                                           double(r.delay - m.outDelay[size_t(second)]));
    MeasuredResponse::Describe(moved);
    // The second output's moved prediction is summed with the first's unchanged one, from the same
    // input.
    const GridResponse sum = MeasuredResponse::Sum({&set.PredictionFor(first, in), &moved});
    // Same reference as drawGlobal, so the pink sum lines up with the other Global curves.
    double ref = -1e300;
    for (int o = 0; o < ResponseSet::kOutputs; ++o)
        if (set.HasMeasurement(o)) ref = std::max(ref, levelReference(o));
    drawGridCurve(plot, AlignedSumCurve, sum.first, sum.last, phase ? sum.phase : sum.db, ref,
                  phase, AlignedColour, LinePoints);
}

// Resetting pendingSecond makes a later alignApply do nothing until Find succeeds again.
void MeasuredCurves::ClearPreview() {
    if (LFFt* plot = form.global != nullptr ? form.global->plot() : nullptr)
        plot->RemovePlot(AlignedSumCurve);
    pendingSecond = -1;
    if (alignApplyButton) alignApplyButton->setEnabled(false);
}

void MeasuredCurves::ApplyAlignment(int second, const TimeAlignment::Result& r) {
    if (!r.ok || second < 0 || second >= ResponseSet::kOutputs) return;
    // Removes the preview before the edits, since they change the parameters it was drawn from.
    ClearPreview();
    // The delay and the polarity are one step of the undo history.
    form.edits().beginAction(EditLabels::Align(LXover::kInputs + second));
    if (auto* bar = form.control<TColorTrackBar>(QStringLiteral("ldbar"), second + 3))
        bar->setValue(-r.delay); // the bar runs from -65280 to 0 samples
    if (auto* box = form.control<QCheckBox>(QStringLiteral("cbPola"), second + 1))
        if (box->isChecked() != r.inverted) box->setChecked(r.inverted);
    form.edits().endAction();
}

QDialog* MeasuredCurves::AlignDialog() {
    // Built once and kept; later calls return the same dialog with its last choices.
    if (alignDialog) return alignDialog;
    auto* d = new QDialog(&form);
    alignDialog = d;
    d->setObjectName(QStringLiteral("alignDialog"));
    d->setWindowTitle(QStringLiteral("Align two outputs"));
    auto* grid = new QGridLayout(d);
    alignFirst = new QComboBox(d);
    alignFirst->setObjectName(QStringLiteral("cbAlignFirst"));
    alignFirst->setAccessibleName(QStringLiteral("Output kept as it is"));
    alignSecond = new QComboBox(d);
    alignSecond->setObjectName(QStringLiteral("cbAlignSecond"));
    alignSecond->setAccessibleName(QStringLiteral("Output to align"));
    for (int o = 0; o < ResponseSet::kOutputs; ++o) {
        alignFirst->addItem(QStringLiteral("Out%1").arg(o + 1));
        alignSecond->addItem(QStringLiteral("Out%1").arg(o + 1));
    }
    // The second choice starts at Out2, so the defaults are two different outputs.
    alignSecond->setCurrentIndex(1);
    auto* find = new QPushButton(QStringLiteral("Find"), d);
    find->setObjectName(QStringLiteral("btAlignFind"));
    alignResult = new QLabel(d);
    alignResult->setObjectName(QStringLiteral("lbAlignResult"));
    alignResult->setAccessibleName(QStringLiteral("Alignment result"));
    alignResult->setWordWrap(true);
    alignResult->setMinimumWidth(320);
    alignApplyButton = new QPushButton(QStringLiteral("Apply"), d);
    alignApplyButton->setObjectName(QStringLiteral("btAlignApply"));
    alignApplyButton->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), d);
    cancel->setObjectName(QStringLiteral("btAlignCancel"));
    grid->addWidget(new QLabel(QStringLiteral("Keep"), d), 0, 0);
    grid->addWidget(alignFirst, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Align"), d), 1, 0);
    grid->addWidget(alignSecond, 1, 1);
    grid->addWidget(find, 2, 1);
    grid->addWidget(alignResult, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(alignApplyButton);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(find, &QPushButton::clicked, this, [this] { alignFind(); });
    connect(alignApplyButton, &QPushButton::clicked, this, [this] { alignApply(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        ClearPreview();
        alignDialog->hide();
    });
    // Closing with Escape or the window's close also removes the preview and disables Apply.
    connect(d, &QDialog::rejected, this, [this] { ClearPreview(); });
    return d;
}

void MeasuredCurves::alignFind() {
    const int first = alignFirst->currentIndex(), second = alignSecond->currentIndex();
    // The old preview is cleared first, so a failed Find leaves no stale pink sum and Apply stays
    // disabled.
    ClearPreview();
    pending = FindAlignment(first, second);
    if (!pending.ok) {
        alignResult->setText(pending.message);
        return;
    }
    pendingSecond = second;
    alignResult->setText(
        QStringLiteral("Out%1: delay %2 samples (%3 ms), polarity %4. The levels cross at "
                       "%5 Hz; the aligned sum (pink on the Global page) strays %6 dB over "
                       "the octave around it. Nothing is sent until Apply.")
            .arg(second + 1)
            .arg(pending.delay)
            .arg(pending.delay / 48.0, 0, 'f', 3)
            .arg(pending.inverted ? QStringLiteral("inverted") : QStringLiteral("normal"))
            .arg(std::lround(pending.crossoverHz))
            .arg(pending.spreadDb, 0, 'f', 2));
    PreviewAlignment(first, second, pending);
    alignApplyButton->setEnabled(true);
}

void MeasuredCurves::alignApply() {
    if (pendingSecond < 0) return;
    // The output and result are read before ApplyAlignment, whose ClearPreview resets
    // pendingSecond.
    const int second = pendingSecond;
    const TimeAlignment::Result r = pending;
    ApplyAlignment(second, r);
    alignDialog->hide();
}
