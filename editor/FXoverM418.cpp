/*
 * Builds the editor window and ties its pages, model, unit link and edit path together. The
 * constructor makes one tab per caption, builds each page editor into its sheet, puts the preset
 * strip and a status line below, and then sets Tab orders and the page-turning keys. Edits go
 * through editsTo, which is either an outside UnitEdits or the window's own. Its modelChanged
 * signal reaches every page's ShowPlace. Its refusals go to the status line, and during an Action
 * gesture they are also gathered for one message when the outermost Doing ends. Sending needs a
 * linked unit after the first fill while not suppressed, and the meter timer runs only on the
 * Limiters page.
 */
#include "FXoverM418.h"

#include "ChannelEditor.h"
#include "ChannelPlot.h"
#include "DelaysEditor.h"
#include "FFTDraw.h"
#include "FitToTarget.h"
#include "GainsEditor.h"
#include "GlobalResponse.h"
#include "MeasuredCurves.h"
#include "LimitersEditor.h"
#include "Lxover.h"
#include "PeqSteps.h"
#include "PresetStrip.h"
#include "UnitLink.h"
#include "UpDown.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The editor's pages, in order.
constexpr const char* pageCaptions[] = {"Gains",   "Delays",  "Limiters", "   InA",
                                        "   InB",  "  Out 1", "  Out 2",  "  Out 3",
                                        "  Out 4", "Out 5",   "Out 6",    "Global"};

// The four controls that show a channel's name: the boxes of the Gains, Delays and channel
// pages, and the caption of its limiter group (outputs) or meter group (inputs).
struct NameControls {
    const char* gains;
    const char* delays;
    const char* channel;
    const char* group;
};
// Indexed by channel: 0 and 1 are inputs A and B, 2..7 are outputs 1..6. setChannelName writes the
// first three names as line edits and the fourth as a group title.
constexpr NameControls nameControls[8] = {
    {"gInAed", "dInAed", "chInAed", "gpxInA"}, {"gInBed", "dInBed", "chInBed", "gpxInB"},
    {"gOBed1", "dOBed1", "chOBed1", "gpxO1"},  {"gOBed2", "dOBed2", "chOBed2", "gpxO2"},
    {"gOBed3", "dOBed3", "chOBed3", "gpxO3"},  {"gOBed4", "dOBed4", "chOBed4", "gpxO4"},
    {"gOBed5", "dOBed5", "chOBed5", "gpxO5"},  {"gOBed6", "dOBed6", "chOBed6", "gpxO6"},
};
} // namespace

TfmXover418Form::TfmXover418Form(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("fmXover418Form"));
    setWindowTitle(QStringLiteral("QZA-419"));
    setAccessibleName(QStringLiteral("Editor"));
    resize(865, 565);

    pageControl = new QTabWidget(this);
    pageControl->setObjectName(QStringLiteral("pageControl"));
    pageControl->setAccessibleName(QStringLiteral("Editor pages"));
    int index = 0;
    for (const char* caption : pageCaptions) {
        auto* sheet = new QWidget(pageControl);
        // Sheets are named TabSheet1 onward, counting from one.
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(++index));
        pageControl->addTab(sheet, QString::fromLatin1(caption));
    }
    botPanel = new QWidget(this);
    botPanel->setObjectName(QStringLiteral("botPanel"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(pageControl, 1);
    layout->addWidget(botPanel);
    notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("lbEditorStatus"));
    notice->setAccessibleName(QStringLiteral("Editor status"));
    notice->setWordWrap(true);
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A line is kept for it, so the pages do not move when it speaks.
    notice->setMinimumHeight(notice->fontMetrics().height());
    layout->addWidget(notice);

    // The crossover designs are composed in a hidden channel of six sections, each starting
    // as a flat band at 19.7 Hz.
    xoverScratchPlot = new LFFt(this);
    xoverScratchPlot->setObjectName(QStringLiteral("xoverScratchPlot"));
    xoverScratchPlot->hide();
    ConfigureChannelPlot(*xoverScratchPlot);
    for (int i = 0; i < xoverScratch.SectionCount(); ++i)
        xoverScratch.Section(i).SetFilter(FEQ_PEAK, 0.0, 19.7, 3.0, 0.0, 0.0);

    // Makes the window's own UnitEdits the edit path before any page is built. Refusals raised
    // while the pages are built are dropped by changeRefused, because xover is still null.
    setEdits(nullptr);
    gains = new GainsEditor(*this, page(GainsPage));
    delays = new DelaysEditor(*this, page(DelaysPage));
    limiters = new LimitersEditor(*this, page(LimitersPage));
    for (int channel = 0; channel < 8; ++channel)
        channels[size_t(channel)] = new ChannelEditor(*this, page(channelPage(channel)), channel);
    global = new GlobalResponse(*this, page(GlobalPage));
    strip = new PresetStrip(*this, botPanel);
    measured = new MeasuredCurves(*this);
    fitting = new FitToTarget(*this);
    // Runs after every channel page and the Global page exist, since it reorders controls those
    // editors created.
    for (int channel = 0; channel < 8; ++channel)
        gainStripLast(channel);
    // The Global page's measurement controls follow its two boxes, before the preset strip.
    QWidget* before = findChild<QWidget*>(QStringLiteral("ckOutputEq"));
    for (const char* name : {"ckPhaseGlobal", "btAlign"}) {
        QWidget* w = findChild<QWidget*>(QLatin1String(name));
        if (before == nullptr || w == nullptr) break;
        QWidget::setTabOrder(before, w);
        before = w;
    }

    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);

    soundTimer.setInterval(MeterIntervalMs);
    Timer1.setInterval(BypassTextIntervalMs);
    connect(&soundTimer, &QTimer::timeout, this, &TfmXover418Form::soundTimerTimer);
    connect(pageControl, &QTabWidget::currentChanged, this, &TfmXover418Form::pageControlChange);

    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from anywhere in the window, round the ends.
    auto pageKeys = [this](const char* name, QList<QKeySequence> keys, int step) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this,
                [this, step] { selectPage((currentPage() + step + PageCount) % PageCount); });
        addAction(action);
    };
    pageKeys("nextPage", {QKeySequence(Qt::CTRL | Qt::Key_Tab)}, 1);
    // Both key codes are bound, so Shift+Tab with Ctrl turns back whichever of the two it is
    // reported as.
    pageKeys("previousPage",
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
             -1);
}

TfmXover418Form::~TfmXover418Form() {
    // Removes this window's confirm callback from an outside UnitEdits, which would otherwise call
    // into the destroyed window.
    if (editsTo != &ownEdits) editsTo->confirmRises = nullptr;
    soundTimer.stop();
    Timer1.stop();
    // A text box that loses the focus rewrites itself through its page and this window: let
    // that happen now, while the window is whole, rather than while its children are being
    // destroyed.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
}

// On a channel page the gain strip stands at the right edge: in the Tab order it comes after
// the plot's buttons, the equaliser and the crossovers, as a reader meets it.
void TfmXover418Form::gainStripLast(int channel) {
    // N is the one-based suffix of the page's controls. Output-only controls use the output number
    // channel - 1, so channel 2 uses suffix 3 for sLtrb and 1 for smute.
    const int N = channel + 1;
    QList<QWidget*> stripControls{control<QWidget>(QStringLiteral("sLtrb"), N),
                                  control<QWidget>(QStringLiteral("sedGain"), N)};
    if (channel >= 2)
        stripControls << control<QWidget>(QStringLiteral("smute"), channel - 1)
                      << control<QWidget>(QStringLiteral("scbPola"), channel - 1);
    // If any strip control is missing, the page keeps the Tab order it was built with.
    if (stripControls.contains(nullptr)) return;
    // An output's measurement buttons sit in the plot beside the filter text buttons.
    if (channel >= 2) {
        QWidget* before = control<QWidget>(QStringLiteral("btExportEq"), N);
        for (const char* stem : {"btLoadMeasurement", "btClearMeasurement", "ckPhase"}) {
            QWidget* w = control<QWidget>(QLatin1String(stem), channel - 1);
            if (before == nullptr || w == nullptr) break;
            QWidget::setTabOrder(before, w);
            before = w;
        }
    }
    QWidget* sheet = page(channelPage(channel));
    QWidget* last = nullptr;
    // Goes once round the focus chain from the sheet and keeps the last Tab-focusable control
    // inside it that is not a strip control. The strip is then chained after that control, in list
    // order.
    for (QWidget* w = sheet->nextInFocusChain(); w != sheet; w = w->nextInFocusChain())
        if (sheet->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
            !stripControls.contains(w))
            last = w;
    if (last == nullptr) return;
    for (QWidget* w : stripControls) {
        QWidget::setTabOrder(last, w);
        last = w;
    }
}

// --- model, link and edit path ----------------------------------------------------------------

void TfmXover418Form::setModel(LXover* model) {
    xover = model;
    ownEdits.setModel(model);
}

void TfmXover418Form::setLink(UnitLink* unitLink) {
    linkTo = unitLink;
    ownEdits.setLink(unitLink);
}

void TfmXover418Form::setEdits(UnitEdits* edits) {
    // Old connections are dropped first, so swapping the edit path never leaves the window
    // listening to two sources.
    for (const auto& watch : {editsWatch, refusalWatch, changeWatch})
        disconnect(watch);
    // The previous edit path loses its confirm callback, so only the current one asks this window.
    editsTo->confirmRises = nullptr;
    editsTo = edits != nullptr ? edits : &ownEdits;
    editsWatch = connect(editsTo, &UnitEdits::modelChanged, this,
                         &TfmXover418Form::modelValueChanged);
    refusalWatch = connect(editsTo, &UnitEdits::refused, this, &TfmXover418Form::changeRefused);
    changeWatch = connect(editsTo, &UnitEdits::changed, this, [this] {
        // The status line is cleared on a change only while no refusal is being gathered for the
        // current gesture.
        if (refusedMeanwhile.isEmpty()) notice->clear();
    });
    editsTo->confirmRises = [this](const QStringList& questions) {
        return risesConfirmed(questions);
    };
}

// --- what the operator is told ----------------------------------------------------------------

TfmXover418Form::Doing::Doing(TfmXover418Form& form, Gesture gesture)
    : form(form), outermost(!form.gesture) {
    // Only the outermost Doing sets the gesture and later resets it. Nested ones leave the first
    // gesture in force.
    if (outermost) form.gesture = gesture;
}

TfmXover418Form::Doing::~Doing() {
    if (!outermost) return;
    const bool action = form.gesture == Gesture::Action;
    form.gesture.reset();
    QStringList said;
    // The gathered list is emptied whatever the gesture, so refusals never carry into the next
    // one. Only an Action shows them, one per line.
    said.swap(form.refusedMeanwhile);
    if (action && !said.isEmpty() && form.hooks.showMessage)
        form.hooks.showMessage(said.join(QLatin1Char('\n')));
}

void TfmXover418Form::changeRefused(const QString& reason) {
    if (xover == nullptr) return; // the pages are being built: nothing to show yet
    notice->setText(reason);
    // Each reason is gathered once. Outside an Action it only reaches the status line.
    if (gesture == Gesture::Action && !refusedMeanwhile.contains(reason))
        refusedMeanwhile << reason;
}

bool TfmXover418Form::risesConfirmed(const QStringList& questions) {
    // During a drag, or with no confirm hook, every rise counts as confirmed. Otherwise all
    // questions are asked together, one per line.
    if (gesture == Gesture::Drag || !hooks.confirm) return true;
    return hooks.confirm(questions.join(QLatin1Char('\n')));
}

void TfmXover418Form::modelValueChanged(int place) {
    if (gains == nullptr) return; // still being built
    gains->ShowPlace(place);
    delays->ShowPlace(place);
    limiters->ShowPlace(place);
    for (ChannelEditor* channel : channels)
        channel->ShowPlace(place);
    strip->ShowPlace(place);
}

// --- send rule -----------------------------------------------------------------------------

bool TfmXover418Form::canSend() const {
    // A unit number of 0 or below counts as no unit.
    return linkTo != nullptr && linkTo->unit() > 0 && !firstFillPending && !suppressSend;
}

void TfmXover418Form::FinishLoad() {
    for (ChannelEditor* channel : channels) channel->RedrawChannel();
    firstFillPending = false;
    if (measured != nullptr) measured->RestoreForUnit();
}

// --- meters --------------------------------------------------------------------------------

void TfmXover418Form::setMeters(bool on) {
    metersOn = on;
    // With manual ticks the timer stays stopped while metersOn keeps the wish, so
    // setManualTicks(false) starts it again.
    if (on && !manualTicks)
        soundTimer.start();
    else
        soundTimer.stop();
}

void TfmXover418Form::setManualTicks(bool manual) {
    manualTicks = manual;
    setMeters(metersOn);
}

void TfmXover418Form::startMeters() {
    setMeters(true);
}

void TfmXover418Form::pageControlChange() {
    // Entering the Limiters page enables reception and starts the meters. Any other page stops
    // them.
    if (currentPage() == LimitersPage) {
        if (linkTo != nullptr) linkTo->EnableReception();
        setMeters(true);
    } else {
        setMeters(false);
    }
}

void TfmXover418Form::soundTimerTimer() {
    // A tick asks for nothing while the window is hidden, off the Limiters page, before the first
    // fill, or while the link has a transfer active.
    if (!isVisible() || currentPage() != LimitersPage || firstFillPending) return;
    if (linkTo != nullptr && linkTo->transferActive()) return;
    if (hooks.requestMeters) hooks.requestMeters();
}

void TfmXover418Form::UpdateMeters(const std::vector<uint8_t>& bytes) {
    limiters->UpdateMeters(bytes);
}

// --- window life ---------------------------------------------------------------------------

void TfmXover418Form::centreOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TfmXover418Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred only on the first show. Later shows keep the place the window was moved to.
    if (!placed) {
        placed = true;
        centreOnScreen();
    }
    suppressSend = false;
    if (linkTo != nullptr) {
        // Disabling and then enabling restarts reception on each show.
        linkTo->DisableReception();
        linkTo->EnableReception();
    }
    if (hooks.clearMemory) hooks.clearMemory();
    firstFillPending = false;
}

void TfmXover418Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        // While the editor is the active window the main window takes no input.
        if (hooks.setMainEnabled) hooks.setMainEnabled(false);
        // Activation drops any grabbed band, as closing does.
        grabbedBand = -1;
    }
}

void TfmXover418Form::closeEvent(QCloseEvent* event) {
    grabbedBand = -1;
    QWidget::closeEvent(event);
}

void TfmXover418Form::hideEvent(QHideEvent* event) {
    // However the editor goes away (closed by the operator, by the overview, or hidden when
    // the unit goes off line) the main window takes input again.
    QWidget::hideEvent(event);
    if (hooks.setMainEnabled) hooks.setMainEnabled(true);
}

// --- channel names ---------------------------------------------------------------------------

void TfmXover418Form::setChannelName(int channel, const QString& text) {
    // A blank or all-space name changes nothing: the boxes, the group title and the model keep the
    // old name.
    if (text.trimmed().isEmpty()) return;
    const NameControls& names = nameControls[channel];
    for (const char* box : {names.gains, names.delays, names.channel})
        if (auto* edit = findChild<QLineEdit*>(QLatin1String(box))) edit->setText(text);
    if (auto* group = findChild<QGroupBox*>(QLatin1String(names.group))) group->setTitle(text);
    if (xover != nullptr) xover->SetChannelName(channel, text);
}

void TfmXover418Form::SetInputAName(const QString& text) {
    setChannelName(0, text);
}

void TfmXover418Form::SetInputBName(const QString& text) {
    setChannelName(1, text);
}

void TfmXover418Form::SetOutputName(int output, const QString& text) {
    // Outputs 0..5 map to channels 2..7. Other numbers are ignored.
    if (output >= 0 && output < 6) setChannelName(output + 2, text);
}

// --- crossover frequencies -----------------------------------------------------------------

double TfmXover418Form::GetXoverFreq(int output, int which) const {
    // No model, or an output or side out of range, gives 0.0. The stored index is clamped to the
    // table's 0..300.
    if (xover == nullptr || output < 0 || output > 5 || which < 0 || which > 1) return 0.0;
    const XoverParams x = xover->GetXover(output);
    return PeqFreqTable[size_t(std::clamp(which == 0 ? x.hpFreqIndex : x.lpFreqIndex, 0, 300))];
}

double TfmXover418Form::SnapXoverFreq(double hz) {
    // The step the band control would snap to, taken from the table itself so the result is
    // exactly an entry (a kHz step times 1000 may miss it by a rounding error).
    return PeqFreqTable[size_t(std::clamp(SnapFrequencyIndex(hz), 0, 300))];
}

void TfmXover418Form::WriteXoverFreq(QLineEdit* box, double hz) {
    if (box == nullptr) return;
    // From 1000 Hz up the value is written in kHz with precision 2 and a "KHz" unit. Below that it
    // is written in Hz with precision 1.
    if (hz >= 1000.0)
        box->setText(FormatDoublePreToStr(2, hz * 0.001) + QStringLiteral("KHz"));
    else
        box->setText(FormatDoublePreToStr(1, hz) + QStringLiteral("Hz"));
}

void TfmXover418Form::ApplyXoverFreq(LUpDown* stepper, QLineEdit* box, int side, int position,
                                     double hz) {
    Q_UNUSED(side);
    if (stepper == nullptr || box == nullptr) return;
    // The box shows the snapped table value, not hz as given, and the stepper takes position
    // unchanged.
    WriteXoverFreq(box, SnapXoverFreq(hz));
    stepper->SetPosition(position);
}

void TfmXover418Form::ProcessingChanged() {
    if (measured != nullptr) measured->Refresh();
}

void TfmXover418Form::DrawGlobalCurve(int channel) {
    if (global != nullptr) global->DrawGlobalCurve(channel);
    ProcessingChanged();
}

// --- pages -----------------------------------------------------------------------------------

int TfmXover418Form::currentPage() const {
    return pageControl->currentIndex();
}

void TfmXover418Form::selectPage(int page) {
    // Page numbers outside the tab range are ignored.
    if (page >= 0 && page < pageControl->count()) pageControl->setCurrentIndex(page);
}

QWidget* TfmXover418Form::page(int index) const {
    return pageControl->widget(index);
}
