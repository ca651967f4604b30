#include "PresetStrip.h"

#include "FFTDraw.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "Lxover.h"
#include "PresetCell.h"
#include "PresetTransfers.h"
#include "SwitchPanel.h"
#include "UnitEdits.h"
#include "UnitLink.h"
#include "UnitWords.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
// Where and how the bypass word is written on each channel plot.
constexpr int bypassTextSize = 70;
constexpr double bypassTextX = 480;
constexpr double bypassTextY = 12;
constexpr int bypassTextSlot = 14;
const QColor bypassTextColour(0xC0, 0xC0, 0xC0);

constexpr int cellFontPixels = 16;
constexpr int stripHeight = 62;
} // namespace

PresetStrip::PresetStrip(TfmXover418Form& form, QWidget* panel)
    : QObject(&form), form(form), panel(panel) {
    setObjectName(QStringLiteral("presetStrip"));
    panel->setFixedHeight(stripHeight);

    auto* label = new QLabel(QStringLiteral("Preset:"), panel);
    label->setObjectName(QStringLiteral("lbPreset"));

    edPreset = new QLineEdit(QStringLiteral(" F00 : **Default***"), panel);
    edPreset->setObjectName(QStringLiteral("edPreset"));
    edPreset->setAccessibleName(QStringLiteral("Current preset"));
    edPreset->setReadOnly(true);
    edPreset->setFixedWidth(150);
    label->setBuddy(edPreset);

    // The cells scroll under two arrow buttons, 20 pixels per step.
    auto* scroller = new QWidget(panel);
    scroller->setObjectName(QStringLiteral("presetScroller"));
    scroller->setFixedSize(ScrollerWidth, CellSize + 4);
    auto* back = new QToolButton(scroller);
    back->setObjectName(QStringLiteral("scrollBack"));
    back->setAccessibleName(QStringLiteral("Scroll presets left"));
    back->setArrowType(Qt::LeftArrow);
    back->setFixedSize(ScrollButtonWidth, CellSize + 4);
    auto* ahead = new QToolButton(scroller);
    ahead->setObjectName(QStringLiteral("scrollAhead"));
    ahead->setAccessibleName(QStringLiteral("Scroll presets right"));
    ahead->setArrowType(Qt::RightArrow);
    ahead->setFixedSize(ScrollButtonWidth, CellSize + 4);
    PageScroller1 = new QScrollArea(scroller);
    PageScroller1->setObjectName(QStringLiteral("PageScroller1"));
    PageScroller1->setAccessibleName(QStringLiteral("Presets"));
    PageScroller1->setFrameShape(QFrame::NoFrame);
    PageScroller1->setFocusPolicy(Qt::NoFocus); // the cells take the focus, not their frame
    PageScroller1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PageScroller1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PageScroller1->setFixedSize(ScrollerWidth - 2 * ScrollButtonWidth, CellSize + 4);
    auto* cellPanel = new QWidget;
    cellPanel->setObjectName(QStringLiteral("presetCellPanel"));
    cellPanel->setFixedSize(CellSize * CellCount, CellSize);
    buildCells(cellPanel);
    PageScroller1->setWidget(cellPanel);
    auto* scrollLayout = new QHBoxLayout(scroller);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    scrollLayout->setSpacing(0);
    scrollLayout->addWidget(back);
    scrollLayout->addWidget(PageScroller1);
    scrollLayout->addWidget(ahead);
    connect(back, &QToolButton::clicked, this, [this] { PageScroller1Scroll(false); });
    connect(ahead, &QToolButton::clicked, this, [this] { PageScroller1Scroll(true); });

    auto makeSwitch = [this](const char* name, const char* caption) {
        auto* sw = new SwitchPanel(QString::fromLatin1(caption), this->panel);
        sw->setObjectName(QString::fromLatin1(name));
        sw->setFixedSize(70, 30);
        return sw;
    };
    bnByPass = makeSwitch("bnByPass", "Bypass");
    bnRecall = makeSwitch("bnRecall", "Recall");
    bnStore = makeSwitch("bnStore", "Store");
    connect(bnByPass, &SwitchPanel::clicked, this, &PresetStrip::bnByPassClick);
    connect(bnRecall, &SwitchPanel::clicked, this, &PresetStrip::bnRecallClick);
    connect(bnStore, &SwitchPanel::clicked, this, &PresetStrip::bnStoreClick);

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(8);
    layout->addWidget(label);
    layout->addWidget(edPreset);
    layout->addWidget(scroller);
    layout->addStretch(1);
    layout->addWidget(bnByPass);
    layout->addWidget(bnRecall);
    layout->addWidget(bnStore);

    // Left to right; of the cells only one is a Tab stop at a time (the arrows move among them).
    QList<QWidget*> order{edPreset, back, ahead};
    for (QLabel* c : cells)
        order << c;
    order << bnByPass << bnRecall << bnStore;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(&form.Timer1, &QTimer::timeout, this, &PresetStrip::Timer1Timer);
}

void PresetStrip::buildCells(QWidget* host) {
    QFont font = host->font();
    font.setPixelSize(cellFontPixels);
    for (int n = 0; n < CellCount; ++n) {
        const bool factory = n < FactoryCells;
        const QString caption = QString::number(factory ? n : n - FactoryCells);
        auto* cell = new PresetCell(caption, host);
        cell->setObjectName(QStringLiteral("stPreset%1").arg(n));
        // Read as what it shows, then which preset it is: "5: user preset U05".
        cell->setAccessibleName(
            caption +
            (factory ? QStringLiteral(": factory preset ") : QStringLiteral(": user preset ")) +
            UnitWords::PresetLabel(n));
        cell->describe = [this, n] { return cellState(n); };
        connect(cell, &PresetCell::activated, this, [this, n] { stPreset9Click(n); });
        cell->setToolTip(QStringLiteral("Double Click  quickly if no response!"));
        cell->setGeometry(n * CellSize, 0, CellSize, CellSize);
        cell->setAlignment(Qt::AlignCenter);
        cell->setFont(font);
        cell->setFrameShape(QFrame::Box);
        cell->setFrameShadow(QFrame::Plain);
        cell->setAutoFillBackground(true);
        cell->installEventFilter(this);
        cells[size_t(n)] = cell;
        setCellColour(n, factory ? factoryColour() : buttonFace());
    }
}

// What a cell holds, in words: a factory preset or a user preset with data is "stored", a
// user preset without data "empty"; the preset the unit is on is also "current".
QString PresetStrip::cellState(int n) const {
    QString words = holdsPreset(n) ? QStringLiteral("stored") : QStringLiteral("empty");
    const LXover* model = form.model();
    if (model != nullptr && model->presetNumber == n) words += QStringLiteral(", current");
    return words;
}

bool PresetStrip::holdsPreset(int n) const {
    if (n >= 0 && n < FactoryCells) return true;
    const LXover* model = form.model();
    const int k = n - FactoryCells;
    return model != nullptr && k >= 0 && k < LXover::kUserPresets &&
           model->presetFlags[size_t(k)] != 0;
}

QColor PresetStrip::buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

void PresetStrip::setHooks(Hooks h) {
    hooks = std::move(h);
}

// --- cells -----------------------------------------------------------------------------------

QLabel* PresetStrip::cell(int n) const {
    return n >= 0 && n < CellCount ? cells[size_t(n)] : nullptr;
}

QColor PresetStrip::cellColour(int n) const {
    const QLabel* c = cell(n);
    return c ? c->palette().color(QPalette::Window) : QColor();
}

void PresetStrip::setCellColour(int n, const QColor& colour) {
    QLabel* c = cell(n);
    if (c == nullptr) return;
    QPalette pal = c->palette();
    pal.setColor(QPalette::Window, colour);
    c->setPalette(pal);
}

bool PresetStrip::eventFilter(QObject* watched, QEvent* event) {
    // A cell reached with the keyboard scrolls into view.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType())
        PageScroller1->ensureWidgetVisible(static_cast<QWidget*>(watched), 0, 0);
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The cell's number is its name after the eight characters of "stPreset".
        const QString name = watched->objectName();
        if (name.startsWith(QLatin1String("stPreset"))) {
            bool ok = false;
            const int n = name.mid(8).remove(QLatin1Char(' ')).toInt(&ok);
            if (ok) {
                stPreset9Click(n);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void PresetStrip::PageScroller1Scroll(bool forward) {
    QScrollBar* bar = PageScroller1->horizontalScrollBar();
    bar->setValue(bar->value() + (forward ? ScrollStep : -ScrollStep));
}

int PresetStrip::scrollPosition() const {
    return PageScroller1->horizontalScrollBar()->value();
}

// --- preset line -----------------------------------------------------------------------------

QString PresetStrip::presetText() const {
    return edPreset->text();
}

void PresetStrip::setPresetText(const QString& text) {
    edPreset->setText(text);
}

// --- switch panels ---------------------------------------------------------------------------

void PresetStrip::bnStoreClick() {
    if (bnStore->isLowered())
        bnStore->setLowered(false);
    else if (!bnRecall->isLowered())
        bnStore->setLowered(true);
}

void PresetStrip::bnRecallClick() {
    if (bnRecall->isLowered())
        bnRecall->setLowered(false);
    else if (!bnStore->isLowered())
        bnRecall->setLowered(true);
}

// --- cell click ------------------------------------------------------------------------------

void PresetStrip::stPreset9Click(int n) {
    if (n < 0 || n >= CellCount) return;
    if (bnStore->isLowered()) {
        if (n < 10 || n > 99) {
            if (hooks.showMessage) hooks.showMessage(storeRefusal());
            return;
        }
        if (storeDialog != nullptr) {
            storeDialog->targetPreset = n;
            storeDialog->showOverEditor();
        }
        bnStore->setLowered(false);
        return;
    }
    if (!bnRecall->isLowered()) return;
    bnRecall->setLowered(false);
    UnitLink* link = form.link();
    if (link != nullptr) link->setTransferActive(true);
    if (link == nullptr || link->unit() < 1)
        recallOffline(n);
    else
        recallOnline(n);
    if (storeDialog != nullptr) storeDialog->WriteCurrentPreset(presetText());
}

// Without a unit a cell loads its factory template (a user cell loads the default one).
void PresetStrip::recallOffline(int n) {
    if (UnitLink* link = form.link()) {
        link->SuspendPolling();
        link->DisableReception();
    }
    form.suppressSend = true;
    const QColor before = cellColour(n);
    if (LXover* model = form.model()) {
        model->LoadFactoryPreset(n);
        model->presetNumber = n;
    }
    if (hooks.applyToEditor) hooks.applyToEditor();
    // The load marks the current preset's cell stored; a template is not on the unit.
    if (n > 9) setCellColour(n, before);
}

// With a unit the transfers ask it for the preset; the unit's blocks are loaded by the reply
// handling, whose last load ends the recall. A user cell without data asks for preset 0.
void PresetStrip::recallOnline(int n) {
    form.soundTimer.stop();
    form.suppressSend = true;
    // A request the transfers refuse (another transfer owns the link) loads nothing, so the
    // editor must not be left waiting for it with sending suppressed.
    if (transfers_ == nullptr || !transfers_->RequestRecall(n, holdsPreset(n))) {
        form.suppressSend = false;
        form.pageControlChange();
    }
}

// --- bypass ----------------------------------------------------------------------------------

void PresetStrip::bnByPassClick() {
    const bool on = !bnByPass->isLowered();
    {
        const QScopedValueRollback<bool> own(reporting, true);
        const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Action);
        form.edits().setBypass(on, form.canSend());
    }
    // What the model holds: a bypass the edit path refused is not shown.
    showBypass(form.model() != nullptr ? form.model()->bypassAll != 0 : on);
}

// The panel, the window's mark, the plots' text and its timer follow the whole-unit bypass.
void PresetStrip::showBypass(bool on) {
    bnByPass->setLowered(on);
    form.bypassActive = on;
    DrawBypassText();
    setBypassTimer(form.bypassActive);
}

void PresetStrip::ShowPlace(int place) {
    const LXover* model = form.model();
    if (reporting || model == nullptr || place != UnitSettings::Place(SettingKind::Bypass))
        return;
    showBypass(model->bypassAll != 0);
}

void PresetStrip::DrawBypassText() {
    for (int n = 1; n <= 8; ++n) {
        auto* plot = form.findChild<LFFt*>(QStringLiteral("LFFt%1").arg(n));
        if (plot == nullptr) return;
        if (form.bypassActive) {
            plot->drawTextA(bypassTextSize, bypassTextX, bypassTextY, bypassTextColour,
                            QStringLiteral("Bypassed"), bypassTextSlot);
        } else {
            plot->drawTextA(bypassTextSize, bypassTextX, bypassTextY, bypassTextColour, QString(),
                            bypassTextSlot);
            plot->Redraw();
        }
    }
}

void PresetStrip::Timer1Timer() {
    DrawBypassText();
}

void PresetStrip::setBypassTimer(bool on) {
    bypassTicking = on;
    if (on && !manualTicks)
        form.Timer1.start();
    else
        form.Timer1.stop();
}

void PresetStrip::setManualTicks(bool manual) {
    manualTicks = manual;
    setBypassTimer(bypassTicking);
}
