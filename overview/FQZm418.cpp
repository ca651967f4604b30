/*
 * Builds the unit's overview window: captions, one focusable block per processing stage, and a
 * routing diagram drawn from the model's mixer sources. A click, Enter or Space on a block, or an
 * assistive-technology press, goes through BlockClick, which picks an editor page from the block's
 * caption or name. applyModel copies the model into the editor through EditorCopy's steps while
 * suppressSend is set, and a scope guard restores the editor afterwards. It then recolours the
 * preset strip and writes the preset line. showProtection grows the window downward to show a note
 * of protection breaches, and closeEvent asks through the hooks before closing an open link.
 */
#include "FQZm418.h"

#include "EditorCopy.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "OverviewBlock.h"
#include "PresetStrip.h"
#include "UnitLink.h"
#include "UnitWords.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// A block's component name, which BlockClick and the drawing look it up by; its caption, which
// BlockClick also reads; and its top-left corner on the panel.
struct Block {
    const char* name;
    const char* caption;
    int left, top;
};

// The processing blocks of the signal chain, by component name and position.
constexpr Block blocks[] = {
    {"StaticText1", "Gain", 14, 60},     {"StaticText5", "PEQ", 69, 60},
    {"StaticText9", "Delay", 129, 61},   {"StaticText2", "Gain", 14, 220},
    {"StaticText6", "PEQ", 69, 220},     {"StaticText10", "Delay", 129, 220},
    {"StaticText32", "SUM1", 69, 108},   {"StaticText35", "SUM2", 129, 138},
    {"StaticText7", "Sel", 259, 41},     {"StaticText12", "PEQ", 325, 41},
    {"StaticText98", "Xover", 390, 41},  {"StaticText13", "Delay", 453, 41},
    {"StaticText14", "Gain", 515, 41},   {"StaticText15", "Limit", 575, 42},
    {"StaticText4", "Sel", 258, 81},     {"StaticText11", "PEQ", 325, 82},
    {"StaticText99", "Xover", 390, 81},  {"StaticText16", "Delay", 453, 81},
    {"StaticText17", "Gain", 515, 81},   {"StaticText18", "Limit", 575, 82},
    {"StaticText19", "Sel", 259, 123},   {"StaticText21", "PEQ", 325, 124},
    {"StaticText20", "Xover", 390, 123}, {"StaticText22", "Delay", 453, 123},
    {"StaticText23", "Gain", 515, 123},  {"StaticText30", "Limit", 575, 124},
    {"StaticText25", "Sel", 258, 167},   {"StaticText27", "PEQ", 325, 168},
    {"StaticText26", "Xover", 390, 167}, {"StaticText28", "Delay", 453, 168},
    {"StaticText29", "Gain", 515, 167},  {"StaticText24", "Limit", 575, 167},
    {"StaticText31", "Sel", 258, 214},   {"StaticText34", "PEQ", 325, 215},
    {"StaticText33", "Xover", 390, 214}, {"StaticText36", "Delay", 453, 214},
    {"StaticText37", "Gain", 515, 213},  {"StaticText38", "Limit", 574, 215},
    {"StaticText39", "Sel", 258, 260},   {"StaticText41", "PEQ", 325, 259},
    {"StaticText40", "Xover", 390, 260}, {"StaticText42", "Delay", 453, 260},
    {"StaticText43", "Gain", 515, 259},  {"StaticText44", "Limit", 575, 259},
};

struct Caption {
    const char* text;
    int left, top;
};

// The window's size without the protection note.
constexpr int overviewWidth = 683;
// The window's height with the note hidden; showProtection also places the note at this y.
constexpr int overviewHeight = 310;

// The two input captions come first, then the six outputs in order. Output o's kind label is
// placed under labels[2 + o].
constexpr Caption labels[] = {
    {"InA", 8, 41},      {"InB", 6, 200},     {"Out 1", 619, 38},  {"Out 2", 619, 76},
    {"Out 3", 619, 117}, {"Out 4", 619, 162}, {"Out 5", 619, 208}, {"Out 6", 619, 252},
};

// The diagram is drawn on a paint box 2 pixels in from the panel's edge; a block's row is
// its top plus this offset in paint-box coordinates (its middle row).
constexpr int paintBoxInset = 2;
constexpr int rowOffset = 9; // 11.5 - paint box top, truncated

// The source-select block of each output, in output order.
constexpr const char* selBlocks[] = {"StaticText7",  "StaticText4",  "StaticText19",
                                     "StaticText25", "StaticText31", "StaticText39"};
// The limiter block of each output, in output order; each output row is drawn to 60 px past its
// left edge.
constexpr const char* limitBlocks[] = {"StaticText15", "StaticText18", "StaticText30",
                                       "StaticText24", "StaticText38", "StaticText44"};

// What a block edits, in words for assistive technology ("Output 3 PEQ", "Input B delay"):
// the blocks table holds three blocks per input, the two sum buses, then six per output.
QString blockAccessibleName(int index) {
    static const char* const inputParts[] = {"gain", "PEQ", "delay"};
    static const char* const outputParts[] = {"source", "PEQ",  "crossover",
                                              "delay",  "gain", "limiter"};
    // Indexes 0..5 are the inputs, three blocks each: index 4 is Input B's part 4 % 3 = 1, "Input
    // B PEQ".
    if (index < 6)
        return UnitWords::ChannelWords(index < 3 ? 0 : 1) + QLatin1Char(' ') +
               QString::fromLatin1(inputParts[index % 3]);
    // Indexes 6 and 7 give "Sum 1" and "Sum 2".
    if (index < 8) return QStringLiteral("Sum ") + QString::number(index - 5);
    // The outputs follow in groups of six: index 20 gives o = 2 and part 0, "Output 3 source".
    const int o = (index - 8) / 6;
    return UnitWords::ChannelWords(o + 2) + QLatin1Char(' ') +
           QString::fromLatin1(outputParts[(index - 8) % 6]);
}

bool isBlock(const QObject* object) {
    // The factory is installed for the whole application, so only blocks whose parent is an
    // overview window get the button interface.
    return object != nullptr && object->objectName().startsWith(QLatin1String("StaticText")) &&
           qobject_cast<const TQZM418Device*>(object->parent()) != nullptr;
}

// A block as assistive technology sees it: a button whose press opens the editor.
class BlockAccessible final : public QAccessibleWidget {
  public:
    explicit BlockAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    // The cast to the overview is valid because the factory creates this interface only after
    // isBlock has checked the parent.
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<TQZM418Device*>(widget()->parentWidget())
                ->BlockClick(widget()->objectName());
    }
};

QAccessibleInterface* blockAccessibleFactory(const QString& className, QObject* object) {
    // Returning nullptr for anything else leaves Qt to pick its usual interface for that object.
    if (className == QLatin1String("OverviewBlock") && isBlock(object))
        return new BlockAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Returns nullptr for a name not in the table; blockPoint and paintEvent's top lambda then use
// QPoint().
const Block* findBlock(const char* name) {
    for (const Block& b : blocks)
        if (qstrcmp(b.name, name) == 0) return &b;
    return nullptr;
}

// Green when online and grey otherwise, drawn at the 36×32 size of the picture label.
QPixmap linkPicture(bool online) {
    QPixmap pm(36, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(online ? QColor(0, 220, 0) : QColor(90, 90, 90));
    p.drawEllipse(QRect(4, 2, 28, 28));
    return pm;
}

} // namespace

// Qt::Window makes the overview a top-level window even though it has a parent.
TQZM418Device::TQZM418Device(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("QZM418Device"));
    setWindowTitle(QStringLiteral("<1>Device  QZ-418"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The size is fixed here, and only showProtection changes it later.
    setFixedSize(overviewWidth, overviewHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x00, 0x80));
    setPalette(pal);

    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(13);
    // Each label is parented to the window, so Qt deletes it along with the window.
    auto whiteLabel = [this, &labelFont](const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setFont(labelFont);
        l->setStyleSheet(QStringLiteral("color: white;"));
        l->move(x, y);
        return l;
    };
    QLabel* model = whiteLabel(QStringLiteral("QZ418i"), 533, 5);
    QFont modelFont = labelFont;
    modelFont.setPixelSize(20);
    modelFont.setBold(true);
    model->setFont(modelFont);
    for (const Caption& c : labels)
        whiteLabel(QString::fromLatin1(c.text), c.left, c.top);

    // A function-local static, so the factory is installed once per process however many overviews
    // are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(blockAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Blocks take keyboard focus in the order of the table (inputs, sums, outputs) and show
    // it with a white border; Enter or Space opens the editor as a click does.
    int index = 0;
    // index must advance in table order to match blockAccessibleName's layout. The event filter
    // routes each block's presses and keys to eventFilter.
    for (const Block& b : blocks) {
        auto* block = new OverviewBlock(QString::fromLatin1(b.caption), this);
        block->setObjectName(QString::fromLatin1(b.name));
        // Read as what it shows, then what it edits: "PEQ: Output 3 PEQ".
        block->setAccessibleName(QString::fromLatin1(b.caption) + QStringLiteral(": ") +
                                 blockAccessibleName(index++));
        block->setFont(labelFont);
        block->setAlignment(Qt::AlignCenter);
        // Blocks are 40×23. blockPoint's dx of 38–40 lands on a block's right edge, and rowOffset
        // near its middle.
        block->setGeometry(b.left, b.top, 40, 23);
        block->setFocusPolicy(Qt::StrongFocus);
        block->setStyleSheet(
            QStringLiteral("QLabel { background: #A6CAF0; border: 1px solid black; }"
                           "QLabel:focus { border: 2px solid white; }"));
        block->installEventFilter(this);
    }

    // An output's driver kind, small, under its caption.
    QFont kindFont = labelFont;
    kindFont.setPixelSize(11);
    kindFont.setItalic(true);
    // Kind labels stay hidden until showProtection gives them text, 15 px below each output
    // caption.
    for (int o = 0; o < 6; ++o) {
        const Caption& c = labels[2 + o];
        QLabel* kind = whiteLabel(QString(), c.left, c.top + 15);
        kind->setObjectName(QStringLiteral("lbKind%1").arg(o + 1));
        kind->setFont(kindFont);
        kind->setStyleSheet(QStringLiteral("color: #FFD8FF;"));
        kind->hide();
        kindLabels[std::size_t(o)] = kind;
    }

    // The present values that break the loudspeakers' protection, below the diagram.
    note = new QFrame(this);
    note->setObjectName(QStringLiteral("protectionNote"));
    note->setFrameShape(QFrame::StyledPanel);
    note->setAutoFillBackground(true);
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::Window, QColor(0xFF, 0xF0, 0xC0));
    notePalette.setColor(QPalette::WindowText, Qt::black);
    note->setPalette(notePalette);
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(8, 6, 8, 6);
    noteText = new QLabel(note);
    noteText->setObjectName(QStringLiteral("lbProtectionBreaches"));
    noteText->setWordWrap(true);
    noteText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shown only when showProtection is given a non-empty mute text.
    muteBreaching = new QPushButton(note);
    muteBreaching->setObjectName(QStringLiteral("btMuteBreaching"));
    muteBreaching->setAccessibleName(QStringLiteral("Mute the outputs that break a limit"));
    noteRow->addWidget(noteText, 1);
    noteRow->addWidget(muteBreaching, 0, Qt::AlignTop);
    // Hidden at first; the fixed height above leaves no room for the note.
    note->hide();

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("linkPicture"));
    picture->setAccessibleName(QStringLiteral("Link state"));
    picture->setGeometry(8, 263, 36, 32);
    // The overview starts in the offline state.
    setOnlinePicture(false);

    // Default confirm hook: a Yes/No box, true only on Yes. setHooks keeps it when the caller
    // supplies no confirm.
    hooks.confirm = [this](const QString& question) {
        return QMessageBox::information(this, windowTitle(), question,
                                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
}

void TQZM418Device::setHooks(Hooks h) {
    // Only confirm gets a fallback. The other hooks may be empty, and every use tests them first.
    if (!h.confirm) h.confirm = hooks.confirm;
    hooks = std::move(h);
}

void TQZM418Device::setOnlinePicture(bool on) {
    online = on;
    picture->setPixmap(linkPicture(on));
}

// --- copies between the editor and the model ------------------------------------------------

void TQZM418Device::ApplyToEditor() {
    applyModel(false);
}

void TQZM418Device::ApplyFileToEditor() {
    applyModel(true);
}

void TQZM418Device::applyModel(bool fromFile) {
    // Nothing happens without both an editor and a model.
    if (fmXover418Form == nullptr || !xover) return;
    TfmXover418Form& form = *fmXover418Form;
    // While grabbedBand is not -1, no load takes place; only a file load logs the skip.
    if (form.grabbedBand != -1) {
        if (fromFile && hooks.addLog)
            hooks.addLog(QStringLiteral("Peg hand change is true so return "));
        return;
    }
    // Set before any step so that running the controls' handlers sends nothing; the guard clears
    // it.
    form.suppressSend = true;
    // A file load disables the overview until the guard re-enables it.
    if (fromFile) setEnabled(false);
    // However the steps end, the editor is handed back able to send, its responses
    // redrawn, the transfer mark cleared and the meter poll matched to its page.
    const auto finish = qScopeGuard([this, &form, fromFile] {
        WriteCurrentPreset(form.strip->presetText());
        form.FinishLoad();
        form.suppressSend = false;
        if (UnitLink* link = form.link()) link->setTransferActive(false);
        form.pageControlChange();
        if (fromFile) setEnabled(true);
    });

    // The steps run in this fixed order, each loading one page from the model.
    EditorCopy copy(form, *xover);
    copy.applyMixer();
    copy.applyGains();
    copy.applyDelays();
    copy.applyInputEqualisers();
    copy.applyLimiters();
    copy.applyOutputEqualisers();
    copy.applyPolarity();
    copy.applyMute();
    copy.applyCrossovers();
    copy.applyBypass();
    // Recolours the user cells from the model's stored-preset flags after the pages are loaded.
    MarkStoredPresets();

    const int n = xover->presetNumber;
    // Only user presets (above 9) get the stored colour here.
    if (n > 9) form.strip->setCellColour(n, PresetStrip::storedColour());
    const QString name = CleanPresetName(QString::fromLatin1(xover->GetPresetName()));
    if (fmStroreName != nullptr) fmStroreName->nameBox()->setText(name);
    // Example: preset 12 named "Bass" gives "U02 :Bass".
    form.strip->setPresetText(UnitWords::PresetLine(n, name));
}

// User cell n is k + FactoryCells. A set flag turns a plain cell to the stored colour and keeps
// any other colour. A clear flag resets the cell to plain, except during a transfer or when it
// shows the factory colour.
void TQZM418Device::MarkStoredPresets() {
    if (fmXover418Form == nullptr || !xover) return;
    PresetStrip& strip = *fmXover418Form->strip;
    const UnitLink* link = fmXover418Form->link();
    const bool transferring = link != nullptr && link->transferActive();
    for (int k = 0; k < LXover::kUserPresets; ++k) {
        const int n = k + PresetStrip::FactoryCells;
        const QColor colour = strip.cellColour(n);
        if (xover->presetFlags[size_t(k)] != 0) {
            if (colour == PresetStrip::buttonFace())
                strip.setCellColour(n, PresetStrip::storedColour());
        } else if (!transferring && colour != PresetStrip::factoryColour()) {
            strip.setCellColour(n, PresetStrip::buttonFace());
        }
    }
}

// Cuts the name at its first character outside the allowed set and trims the rest. "Kick_1" gives
// "Kick", a bad first character gives an empty name, and a fully allowed name is returned
// unchanged, trailing blanks included.
QString TQZM418Device::CleanPresetName(const QString& s) {
    static const QString allowed =
        QStringLiteral("+0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ* ");
    for (int i = 0; i < s.size(); ++i) {
        if (allowed.contains(s[i])) continue;
        return i == 0 ? QString() : s.left(i).trimmed();
    }
    return s;
}

void TQZM418Device::WriteCurrentPreset(const QString& text) {
    // Without a unit-number hook the unit is 1, and a number outside 0..32 is also shown as 1.
    int u = hooks.unitNumber ? hooks.unitNumber() : 1;
    if (u < 0 || u > 32) u = 1;
    const QString unit = QString::number(u);
    // Unit 3 and "F02 : Rock" give "<3> Device3   Current Preset: F02 : Rock".
    setWindowTitle(QStringLiteral("<") + unit + QStringLiteral("> Device") + unit +
                   QStringLiteral("   Current Preset: ") + text);
}

// Output pages by the last two digits of a block's name: the PEQ, crossover and gain blocks
// of outputs 1..6 open pages 5..10.
struct OutputBlockPage {
    // The last two digits of the PEQ, crossover and gain block names of one output.
    int digits[3];
    int page;
};
// Example: StaticText98 gives digits 98, and so page 5.
constexpr OutputBlockPage outputBlockPages[] = {
    {{12, 14, 98}, 5}, {{11, 17, 99}, 6}, {{20, 21, 23}, 7},
    {{26, 27, 29}, 8}, {{33, 34, 37}, 9}, {{40, 41, 43}, 10},
};

bool TQZM418Device::eventFilter(QObject* watched, QEvent* event) {
    // A left press on a block is consumed and handled as a click.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        watched->objectName().startsWith(QLatin1String("StaticText"))) {
        BlockClick(watched->objectName());
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        watched->objectName().startsWith(QLatin1String("StaticText"))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Return, Enter and Space act; other keys, Tab among them, pass on so focus can still
        // move.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            BlockClick(watched->objectName());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TQZM418Device::editorShowing() const {
    return fmXover418Form != nullptr && fmXover418Form->isVisible();
}

// Callers reach this only after editorShowing() is true.
void TQZM418Device::bringEditorToFront() {
    fmXover418Form->raise();
    fmXover418Form->activateWindow();
}

void TQZM418Device::OpenEditorAt(int page) {
    // A visible editor is only raised and keeps its current page; a hidden one is shown at the
    // given page.
    if (editorShowing()) {
        bringEditorToFront();
        return;
    }
    fmXover418Form->show();
    fmXover418Form->selectPage(page);
}

void TQZM418Device::BlockClick(const QString& blockName) {
    auto* block = findChild<QLabel*>(blockName);
    if (block == nullptr || fmXover418Form == nullptr) return;
    // The caption decides the page before the name does: every Delay block opens page 1. Limit
    // opens page 2 and starts the meters. Sel, SUM and the two input gain blocks open page 0.
    const QString caption = block->text().trimmed();
    if (caption.contains(QLatin1String("Delay"))) {
        OpenEditorAt(1);
    } else if (caption.contains(QLatin1String("Limit"))) {
        if (editorShowing()) {
            bringEditorToFront();
        } else {
            fmXover418Form->show();
            fmXover418Form->selectPage(2);
            fmXover418Form->startMeters();
        }
    } else if (caption.contains(QLatin1String("Sel")) || caption.contains(QLatin1String("SUM")) ||
               blockName == QLatin1String("StaticText1") ||
               blockName == QLatin1String("StaticText2")) {
        OpenEditorAt(0);
    }
    // Input A's PEQ block has no caption rule and opens page 3 only when the editor is hidden.
    if (blockName == QLatin1String("StaticText5") && !editorShowing()) {
        fmXover418Form->show();
        fmXover418Form->selectPage(3);
    }
    // Input B's PEQ opens page 4 and is then raised whether or not it was already showing.
    if (blockName == QLatin1String("StaticText6")) {
        if (!editorShowing()) {
            fmXover418Form->show();
            fmXover418Form->selectPage(4);
        }
        bringEditorToFront();
    }
    bool isNumber = false;
    const int digits = blockName.right(2).toInt(&isNumber);
    // "StaticText9" ends in "t9", which is not a number, so input blocks stop here. An editor
    // opened by a caption rule above also stops here, because it is now showing.
    if (!isNumber || editorShowing()) return;
    for (const OutputBlockPage& entry : outputBlockPages)
        for (int d : entry.digits)
            if (d == digits) {
                // Example: StaticText12 (Output 1 PEQ) with the editor hidden shows page 5.
                fmXover418Form->show();
                fmXover418Form->selectPage(entry.page);
                return;
            }
}

// A point on a block's middle row, dx pixels right of its left edge, in paint-box
// coordinates.
QPoint TQZM418Device::blockPoint(const char* name, int dx) const {
    const Block* b = findBlock(name);
    // A name not in the table gives QPoint(), the paint box's corner.
    return b ? QPoint(b->left + dx, b->top + rowOffset) : QPoint();
}

QPoint TQZM418Device::sourceTap(int source) const {
    QPoint p;
    // Sources 0 and 1 tap the right end of the input delay blocks. Source 2 taps SUM2's x on
    // SUM1's row. Source 3, and any other value, taps SUM2's right end.
    switch (source) {
    case 0:
        p = blockPoint("StaticText9", 38);
        break;
    case 1:
        p = blockPoint("StaticText10", 38);
        break;
    case 2:
        p = QPoint(blockPoint("StaticText35", 39).x(), blockPoint("StaticText32", 0).y());
        break;
    default:
        p = blockPoint("StaticText35", 38);
        break;
    }
    // Returned in window coordinates; paintEvent subtracts the inset again because its painter is
    // already translated.
    return p + QPoint(paintBoxInset, paintBoxInset);
}

QPoint TQZM418Device::outputInlet(int output) const {
    // Out-of-range outputs are held to 0..5 before the table is read.
    return blockPoint(selBlocks[qBound(0, output, 5)], 0) + QPoint(paintBoxInset, paintBoxInset);
}

QColor TQZM418Device::sourceColour(int source) {
    static const QColor colours[] = {QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00),
                                     QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x00, 0xFF)};
    // A source outside 0..3 is held at the nearest end, so it takes source 0's or source 3's
    // colour.
    return colours[qBound(0, source, 3)];
}

void TQZM418Device::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    const QColor panel = palette().color(QPalette::Window);
    // The whole panel is filled first, so the lines below always draw onto a cleared background.
    p.fillRect(rect(), panel);
    // From here on, coordinates are paint-box ones, matching blockPoint.
    p.translate(paintBoxInset, paintBoxInset);
    auto top = [](const char* name) {
        const Block* b = findBlock(name);
        // The top-centre of a block, 20 px being half its width.
        return b ? QPoint(b->left + 20, b->top) : QPoint();
    };

    // The inputs and the two sum buses.
    p.setPen(QPen(Qt::white, 2));
    const QPoint delayA = blockPoint("StaticText9", 0);
    const QPoint delayB = blockPoint("StaticText10", 0);
    p.drawLine(QPoint(0, delayA.y()), delayA);
    p.drawLine(QPoint(0, delayB.y()), QPoint(delayA.x(), delayB.y()));
    p.drawLine(top("StaticText6"),
               QPoint(top("StaticText5").x(), blockPoint("StaticText5", 0).y()));
    // Joins Input B's delay row up to Input A's delay row.
    p.drawLine(top("StaticText10"), QPoint(top("StaticText9").x(), delayA.y()));
    p.setPen(QPen(QColor(0x00, 0xFF, 0xFF), 2));
    const int sumRow = blockPoint("StaticText32", 0).y();
    // The cyan bus runs from SUM1's right edge to SUM2's right edge, on SUM1's row.
    p.drawLine(QPoint(blockPoint("StaticText32", 40).x(), sumRow),
               QPoint(blockPoint("StaticText35", 40).x(), sumRow));

    // The output rows.
    p.setPen(QPen(Qt::white, 2));
    for (int o = 0; o < 6; ++o) {
        const QPoint sel = blockPoint(selBlocks[o], 0);
        p.drawLine(sel, QPoint(blockPoint(limitBlocks[o], 60).x(), sel.y()));
    }

    // The routing: first erase every line of a source, then draw those in use.
    const QPoint inset(paintBoxInset, paintBoxInset);
    for (int source = 0; source < 4; ++source) {
        const QPoint tap = sourceTap(source) - inset;
        // Every route is first erased with a 1 px line in the panel colour; the used ones are then
        // redrawn in the source's colour.
        p.setPen(QPen(panel, 1));
        for (int o = 0; o < 6; ++o)
            p.drawLine(tap, outputInlet(o) - inset);
        // Without a model only the erasing is done.
        if (!xover) continue;
        p.setPen(QPen(sourceColour(source), 1));
        for (int o = 0; o < 6; ++o)
            if (xover->GetMixSource(o) == source) p.drawLine(tap, outputInlet(o) - inset);
    }
}

void TQZM418Device::showProtection(const QStringList& kinds, const QStringList& breaches,
                                   const QString& muteText) {
    for (int o = 0; o < 6; ++o) {
        QLabel* kind = kindLabels[std::size_t(o)];
        // Kinds are matched to outputs by position. Missing entries leave that output's label
        // blank and hidden.
        kind->setText(o < kinds.size() ? kinds[o] : QString());
        kind->setAccessibleName(kind->text().isEmpty()
                                    ? QString()
                                    : UnitWords::ChannelWords(o + 2) +
                                          QStringLiteral(" drives: ") + kind->text());
        kind->adjustSize();
        kind->setVisible(!kind->text().isEmpty());
    }
    // With no breaches the note is hidden and the window returns to its base size.
    if (breaches.isEmpty()) {
        note->hide();
        setFixedSize(overviewWidth, overviewHeight);
        return;
    }
    noteText->setText(QStringLiteral("Present values that break the loudspeaker protection:\n") +
                      breaches.join(QLatin1Char('\n')));
    muteBreaching->setText(muteText);
    muteBreaching->setAccessibleName(muteText + QStringLiteral(": the outputs that break a limit"));
    muteBreaching->setVisible(!muteText.isEmpty());
    // Leaves 8 px on each side: 683 - 16 = 667.
    const int width = overviewWidth - 16;
    note->setFixedWidth(width);
    // The word-wrapping label makes the layout's height depend on width, so heightForWidth gives
    // the wrapped height when available.
    const int height = note->layout()->hasHeightForWidth()
                           ? note->layout()->heightForWidth(width)
                           : note->sizeHint().height();
    note->setGeometry(8, overviewHeight, width, height);
    note->show();
    // The window grows by the note's height plus an 8 px bottom margin.
    setFixedSize(overviewWidth, overviewHeight + height + 8);
}

QString TQZM418Device::closeQuestion(int unit) {
    // Units outside 1..31 are shown as 1: unit 5 gives "Are you sure to close the Device<5> ?".
    const int n = (unit >= 32 || unit <= 0) ? 1 : unit;
    return QStringLiteral("Are you sure to close the Device<") + QString::number(n) +
           QStringLiteral("> ?");
}

void TQZM418Device::closeEvent(QCloseEvent* event) {
    // The question is asked only when a socket hook exists and reports the link open.
    if (hooks.socketOpen && hooks.socketOpen()) {
        const int unit = hooks.unitNumber ? hooks.unitNumber() : 1;
        if (!hooks.confirm(closeQuestion(unit))) {
            // Answering No keeps the window open and skips the close hooks.
            event->ignore();
            return;
        }
        // The device is closed before the editor.
        if (hooks.closeDevice) hooks.closeDevice();
        if (hooks.closeEditor) hooks.closeEditor();
    }
    event->accept();
    // afterClose runs on every accepted close, with or without an open link.
    if (hooks.afterClose) hooks.afterClose();
}
