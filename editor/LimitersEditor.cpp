/*
 * Builds and runs the Limiters page: two input level meters, then six output groups, each with
 * four limiter settings as a text box and stepper pair above a meter of clip, limit and level
 * lamps. A stepper move or an Enter in a box changes one setting. store merges that setting into
 * the output's whole limiter read from the model and passes it to the edit path; a refusal holds
 * the stepper or rewrites the text. Controls are found again by object-name prefix plus output
 * digit, so the names given when building must match the family table. UpdateMeters drives the
 * lamps from a meter packet, while ShowPlace and LoadLimiters copy the model into the controls.
 */
#include "LimitersEditor.h"

#include "EditorControls.h"
#include "FXoverM418.h"
#include "LedBar.h"
#include "Lxover.h"
#include "PaintBox.h"
#include "UnitEdits.h"
#include "UnitWords.h"
#include "UpDown.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

using namespace EditorControls;

namespace {

// The four settings of an output, as families of a stepper and a text box.
struct SettingFamily {
    // Indexed by Setting: row s belongs to Setting(s), and the loops from Threshold to Release
    // rely on that order. stepper and box are object-name prefixes completed by the output number
    // 1..6, max is the stepper's top position, and the designed fields are the starting position
    // and text.
    const char* stepper;
    const char* box;
    const char* label;
    const char* words;
    int max;
    int maxLength;
    int designedPosition;
    const char* designedText;
};
constexpr SettingFamily settingFamilies[] = {
    {"udthreshold", "edthreshold", "Threshold", "threshold", LimitersEditor::ThresholdMax, 7, 0,
     "0.0dB"},
    {"udRatio", "edRatio", "Ratio", "ratio", LimitersEditor::RatioLimit, 5, 1, "1:1"},
    {"udAttach", "edAttach", "Attack  Time", "attack time", LimitersEditor::AttackMax, 5, 0, "0ms"},
    {"udRelease", "edRelease", "Release Time", "release time", LimitersEditor::ReleaseMax, 5, 0,
     "0ms"},
};

// Pixel widths of a meter's scale column and of its LED bars; the input group's fixed width is
// built from them.
constexpr int ScaleWidth = 44;
constexpr int LedWidth = 16;

const QColor green(0x00, 0xFF, 0x00), yellow(0xFF, 0xFF, 0x00), red(0xFF, 0x00, 0x00);

// Removes the last two characters once for each of the suffix spellings the text contains.
QString withoutSuffix(QString t, const char* const (&spellings)[4]) {
    // The chop always takes the end of the text, wherever the spelling appears: "-3dB" becomes
    // "-3", while "dB3" becomes "d", which the later character check rejects.
    for (const char* s : spellings)
        if (t.contains(QLatin1String(s))) t.chop(2);
    return t;
}

bool onlyOf(const QString& t, QLatin1String allowed) {
    // True for empty text as well, so callers test for emptiness first.
    return std::all_of(t.begin(), t.end(),
                       [allowed](QChar c) { return QLatin1String(allowed).contains(c); });
}

// Turns Enter and leaving the box into the editor's typed-entry and exit handlers.
class BoxWatcher : public QObject {
  public:
    // Parented to the box, so it is deleted along with the box.
    BoxWatcher(QLineEdit* box, std::function<void(int)> keyDown, std::function<void()> exit)
        : QObject(box), keyDown(std::move(keyDown)), exit(std::move(exit)) {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter is consumed, so the box's own handling never sees it; a focus loss is reported
            // and still passed on.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                keyDown(key);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            exit();
        }
        return false;
    }

  private:
    std::function<void(int)> keyDown;
    std::function<void()> exit;
};

// Lays the scale and the LED bars of a meter out beside each other; the lamps and the bar of
// an output follow the rows of its scale.
class MeterLayout : public QObject {
  public:
    // The meter widget has no layout: on every resize of the host, place receives the new size and
    // sets the children's geometry by hand.
    MeterLayout(QWidget* host, std::function<void(int w, int h)> place)
        : QObject(host), host(host), place(std::move(place)) {
        host->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) place(host->width(), host->height());
        return false;
    }

  private:
    QWidget* host;
    std::function<void(int, int)> place;
};

} // namespace

// Two fixed-width input meter groups, then six output limiter groups, all in one row. The build
// helpers add to page->layout(), so this row must be installed before they run.
LimitersEditor::LimitersEditor(TfmXover418Form& form, QWidget* page)
    : QObject(&form), form(form), page(page) {
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (int channel = 0; channel < 2; ++channel)
        buildInputGroup(channel);
    for (int o = 0; o < 6; ++o)
        buildOutputGroup(o);
}

// --- building --------------------------------------------------------------------------------

void LimitersEditor::buildInputGroup(int channel) {
    auto* group = new QGroupBox(UnitWords::DesignedChannelName(channel), page);
    group->setObjectName(channel == 0 ? QStringLiteral("gpxInA") : QStringLiteral("gpxInB"));
    group->setAccessibleName(UnitWords::ChannelWords(channel) + QStringLiteral(" meter"));
    group->setFixedWidth(ScaleWidth + LedWidth + 22);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 4, 4, 4);
    auto* meter = new QWidget(group);
    column->addWidget(meter, 1);
    auto* scale = new LPaintBox(meter);
    scale->setObjectName(QStringLiteral("PaintBox%1").arg(channel + 1));
    scale->setFixedWidth(ScaleWidth);
    scale->setAccessibleName(UnitWords::ChannelWords(channel) + QStringLiteral(" level scale"));
    scale->onPaint = [this](LPaintBox* box, QPainter& p) { PaintBox1Paint(box, p); };
    auto* bar = new LedBar({green, green, green, green, green, green, yellow, red}, meter);
    bar->setObjectName(channel == 0 ? QStringLiteral("InALed") : QStringLiteral("InBLed"));
    bar->setAccessibleName(UnitWords::ChannelWords(channel) + QStringLiteral(" level"));
    inputLevels[size_t(channel)] = bar;
    new MeterLayout(meter, [scale, bar](int, int h) {
        scale->setGeometry(0, 0, ScaleWidth, h);
        // From the top of " Clip" to the bottom of " -30 dB".
        const int step = (h - 10) / 7;
        // With h = 150: step is 20, and the bar starts at y 10 with height 6*20+17 = 137, ending
        // at 147, which is the " -30 dB" row at 135 plus a 12-pixel line. The floor of 8 keeps the
        // bar visible in a very short meter.
        bar->setGeometry(ScaleWidth + 2, 10, LedWidth, std::max(6 * step + 15 + 12 - 10, 8));
    });
    qobject_cast<QBoxLayout*>(page->layout())->addWidget(group);
}

void LimitersEditor::buildOutputGroup(int o) {
    // o counts outputs 0..5. n = o + 1 ends the controls' object names, and the words come from
    // channel o + 2 because the two inputs come first.
    const int n = o + 1;
    const QString who = UnitWords::ChannelWords(o + 2);
    auto* group = new QGroupBox(UnitWords::DesignedChannelName(o + 2), page);
    group->setObjectName(QStringLiteral("gpxO%1").arg(n));
    group->setAccessibleName(who + QStringLiteral(" limiter"));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    for (int s = 0; s < 4; ++s) {
        const SettingFamily& f = settingFamilies[s];
        const auto setting = Setting(s);
        auto* label = new QLabel(QLatin1String(f.label), group);
        column->addWidget(label);
        auto* line = new QHBoxLayout;
        line->setSpacing(1);
        auto* box = new QLineEdit(QLatin1String(f.designedText), group);
        // The name ends in the single digit n, which the handlers read back with lastDigit and
        // which form.control finds again from the prefix and the number.
        box->setObjectName(QLatin1String(f.box) + QString::number(n));
        box->setAccessibleName(who + QStringLiteral(" limiter ") + QLatin1String(f.words));
        box->setMaxLength(f.maxLength);
        label->setBuddy(box);
        auto* stepper = new LUpDown(group);
        stepper->setObjectName(QLatin1String(f.stepper) + QString::number(n));
        stepper->setAccessibleName(who + QStringLiteral(" limiter ") + QLatin1String(f.words) +
                                   QStringLiteral(" stepper"));
        stepper->SetRange(0, f.max);
        stepper->SetPosition(f.designedPosition);
        stepper->setFixedSize(16, box->sizeHint().height());
        stepper->setBuddy(box); // arrows and Page Up / Down in the box step the setting
        stepper->valueText = [setting](int v) { return settingText(setting, v); };
        // The hook returns stepperChanging's verdict, so a refused store stops the move.
        stepper->Changing = [this, setting, stepper](int x) {
            return stepperChanging(setting, stepper, x);
        };
        // Enter stores the typed text; leaving the box puts the stepper's text back.
        new BoxWatcher(
            box, [this, setting, box](int key) { typedEntry(setting, box, key); },
            [this, setting, box] { leaveBox(setting, box); });
        line->addWidget(box, 1);
        line->addWidget(stepper);
        column->addLayout(line);
    }
    column->addSpacing(6);
    auto* meter = new QWidget(group);
    column->addWidget(meter, 1);
    auto* scale = new LPaintBox(meter);
    // Output scales are PaintBox3 to PaintBox8, following the inputs' PaintBox1 and PaintBox2.
    scale->setObjectName(QStringLiteral("PaintBox%1").arg(n + 2));
    scale->setFixedWidth(ScaleWidth);
    scale->setAccessibleName(who + QStringLiteral(" level scale"));
    scale->onPaint = [this](LPaintBox* box, QPainter& p) { PaintBox3Paint(box, p); };
    auto* clip = new LedBar({red}, meter);
    clip->setObjectName(QStringLiteral("clipLed%1").arg(n));
    clip->setAccessibleName(who + QStringLiteral(" clip"));
    auto* limit = new LedBar({yellow}, meter);
    limit->setObjectName(QStringLiteral("limLed%1").arg(n));
    limit->setAccessibleName(who + QStringLiteral(" limit"));
    auto* level = new LedBar({green, green, green, green, green, green}, meter);
    level->setObjectName(QStringLiteral("faultLed%1").arg(n));
    level->setAccessibleName(who + QStringLiteral(" level"));
    outputLevels[size_t(o)] = level;
    clipLamps[size_t(o)] = clip;
    limitLamps[size_t(o)] = limit;
    new MeterLayout(meter, [scale, clip, limit, level](int, int h) {
        scale->setGeometry(0, 0, ScaleWidth, h);
        // The lamps sit on the rows " Clip" and " Limit", the level bar below them.
        const int step = std::max((h - 10) / 6, 8);
        const int x = ScaleWidth + 2;
        clip->setGeometry(x, 4, LedWidth, step - 2);
        limit->setGeometry(x, step + 4, LedWidth, step - 2);
        level->setGeometry(x, 2 * step + 2, LedWidth, std::max(h - 2 * step - 2, 8));
    });
    // A stretch of 1 shares the spare width among the output groups, while the input groups keep
    // their fixed width.
    qobject_cast<QBoxLayout*>(page->layout())->addWidget(group, 1);
}

// --- texts -----------------------------------------------------------------------------------

QString LimitersEditor::settingText(Setting setting, int v) {
    switch (setting) {
    case Threshold:
        return UnitWords::ThresholdText(v);
    case Ratio:
        // Clamped first, so a model ratio past the stepper's end reads as the end position's text.
        return UnitWords::RatioText(std::clamp(v, 0, int(RatioLimit)));
    case Attack:
    case Release:
        return UnitWords::MillisecondsText(v);
    }
    return {};
}

std::optional<int> LimitersEditor::typedPosition(Setting setting, const QString& text) {
    // Suffixes are accepted in any of these letter cases.
    static const char* const dB[4] = {"dB", "DB", "db", "Db"};
    static const char* const ms[4] = {"ms", "Ms", "mS", "MS"};
    switch (setting) {
    case Threshold: {
        // Example: "-3.2dB" becomes "-3.2", which is -6.4 half-steps, rounds to -6 and gives
        // position ThresholdMax - 6. Anything above 0 dB lands on ThresholdMax, and a '+' sign is
        // rejected.
        const QString t = withoutSuffix(text, dB);
        if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".")) return {};
        if (!onlyOf(t, QLatin1String("0123456789.-"))) return {};
        if (t.count(QLatin1Char('.')) > 1 || t.count(QLatin1Char('-')) > 1) return {};
        bool ok = false;
        const double dBValue = t.toDouble(&ok);
        if (!ok || !std::isfinite(dBValue)) return {};
        // The nearest half-dB step the stepper can show, within -90 .. 0 dB.
        const double halfSteps = std::round(std::clamp(dBValue, -90.0, 0.0) * 2.0);
        return std::clamp(int(halfSteps) + ThresholdMax, 0, ThresholdMax);
    }
    case Ratio: {
        // Accepts "N" or "1:N". With a colon the text must start with '1' and its first two
        // characters are dropped, so "1:4" leaves "4", while "12:4" leaves ":4" and "1:" leaves
        // nothing, and both are rejected.
        QString t = text;
        if (t.isEmpty() || !onlyOf(t, QLatin1String("0123456789:"))) return {};
        const int colons = int(t.count(QLatin1Char(':')));
        if (colons > 1) return {};
        if (colons == 1) {
            if (!t.startsWith(QLatin1Char('1'))) return {};
            t = t.mid(2);
        }
        if (t.isEmpty() || !onlyOf(t, QLatin1String("0123456789"))) return {};
        bool ok = false;
        const qlonglong ratio = t.toLongLong(&ok);
        if (!ok) return {};
        // Position p stands for 1:(p+1): "4" gives 3, "0" and "1" give 0, and any ratio at or
        // beyond RatioLimit gives the RatioLimit position. Digit strings too long for a qlonglong
        // fail the conversion and are rejected.
        if (ratio >= RatioLimit) return RatioLimit;
        return std::clamp(int(std::max<qlonglong>(ratio, 1)) - 1, 0, RatioLimit);
    }
    case Attack:
    case Release: {
        // Digits only, so no sign is possible; the value is clamped to the setting's stepper
        // maximum, so a huge attack gives AttackMax.
        const QString t = withoutSuffix(text, ms);
        if (t.isEmpty() || !onlyOf(t, QLatin1String("0123456789"))) return {};
        bool ok = false;
        const qlonglong value = t.toLongLong(&ok);
        if (!ok) return {};
        const int max = setting == Attack ? AttackMax : ReleaseMax;
        return int(std::clamp<qlonglong>(value, 0, max));
    }
    }
    return {};
}

std::vector<LimitersEditor::ScaleText> LimitersEditor::inputScale(int height) {
    // For height 150: h = 20, so " Clip" sits at y 10 and the following rows at 35, 55, 75, 95,
    // 115 and 135.
    const int h = (height - 10) / 7;
    return {{QStringLiteral(" Clip"), 10},           {QStringLiteral(" -3 dB"), h + 15},
            {QStringLiteral(" -6 dB"), 2 * h + 15},  {QStringLiteral(" -12 dB"), 3 * h + 15},
            {QStringLiteral(" -18 dB"), 4 * h + 15}, {QStringLiteral(" -24 dB"), 5 * h + 15},
            {QStringLiteral(" -30 dB"), 6 * h + 15}};
}

std::vector<LimitersEditor::ScaleText> LimitersEditor::outputScale(int height) {
    // For height 130: h = 20, so the rows sit at 6, 26, 40, 60, 80, 100 and 120.
    const int h = (height - 10) / 6;
    return {{QStringLiteral(" Clip"), 6},      {QStringLiteral(" Limit"), h + 6},
            {QStringLiteral(" -3dB"), 2 * h},  {QStringLiteral(" -6dB"), 3 * h},
            {QStringLiteral(" -12dB"), 4 * h}, {QStringLiteral(" -24dB"), 5 * h},
            {QStringLiteral(" -30dB"), 6 * h}};
}

namespace {
// Each text is drawn left- and top-aligned in a box one line of the 10-pixel font high, starting
// at its y.
void paintScale(QPainter& p, const LPaintBox* box,
                const std::vector<LimitersEditor::ScaleText>& texts) {
    QFont font = box->font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(Qt::black);
    const int line = QFontMetrics(font).height();
    for (const auto& t : texts)
        p.drawText(QRect(0, t.y, box->width(), line), Qt::AlignLeft | Qt::AlignTop, t.text);
}
} // namespace

void LimitersEditor::PaintBox1Paint(LPaintBox* box, QPainter& painter) {
    paintScale(painter, box, inputScale(box->height()));
}

void LimitersEditor::PaintBox3Paint(LPaintBox* box, QPainter& painter) {
    paintScale(painter, box, outputScale(box->height()));
}

// --- settings --------------------------------------------------------------------------------

int LimitersEditor::modelValue(int output, Setting setting) const {
    const LXover* model = form.model();
    // Without a model, every setting reads as 0.
    if (model == nullptr) return 0;
    const LimiterParams l = model->GetLimiter(output);
    switch (setting) {
    case Threshold:
        return l.threshold;
    case Ratio:
        return l.ratio;
    case Attack:
        return l.attack;
    case Release:
        return l.release;
    }
    return 0;
}

// The output's limiter from the model with one setting at v, changed through the edit path:
// stored, and its whole limiter sent when the window's send rule allows.
bool LimitersEditor::store(int output, Setting setting, int v) {
    // Starts from the model's whole limiter, so the other three settings go out unchanged; without
    // a model they start from LimiterParams' defaults. Threshold, ratio and attack are narrowed to
    // uint8_t, so values outside 0..255 wrap. The result is false only when setLimiter fails and
    // leaves an error message.
    const LXover* model = form.model();
    LimiterParams l = model != nullptr ? model->GetLimiter(output) : LimiterParams{};
    switch (setting) {
    case Threshold:
        l.threshold = uint8_t(v);
        break;
    case Ratio:
        l.ratio = uint8_t(v);
        break;
    case Attack:
        l.attack = uint8_t(v);
        break;
    case Release:
        l.release = v;
        break;
    }
    // Refused (the edit path showed the model's values again) or taken.
    return form.edits().setLimiter(output, l, form.canSend()) ||
           form.edits().lastError().isEmpty();
}

bool LimitersEditor::stepperChanging(Setting setting, LUpDown* sender, int x) {
    // The output comes from the stepper's name. An n outside 1..6 or a missing text box lets the
    // move through without storing anything.
    const int n = lastDigit(sender);
    if (n < 1 || n > 6) return true;
    auto* box = form.control<QLineEdit>(QLatin1String(settingFamilies[setting].box), n);
    if (box == nullptr) return true;
    // Clamped to the stepper's own range before storing; the box's text follows only after the
    // store is taken.
    const int v = std::clamp(x, sender->Min(), sender->Max());
    if (!store(n - 1, setting, v)) return false; // the stepper stays where the model is
    box->setText(settingText(setting, v));
    return true;
}

void LimitersEditor::typedEntry(Setting setting, QLineEdit* sender, int key) {
    // Only Enter or Return commits the text.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    const int n = lastDigit(sender);
    if (n < 1 || n > 6) return;
    auto* stepper = form.control<LUpDown>(QLatin1String(settingFamilies[setting].stepper), n);
    if (stepper == nullptr) return;
    const int o = n - 1;
    const std::optional<int> typed = typedPosition(setting, sender->text());
    // Unreadable text is replaced by the model's current value, and the cursor moves to the end
    // without a selection.
    if (!typed) {
        sender->setText(settingText(setting, modelValue(o, setting)));
        sender->end(false);
        return;
    }
    stepper->SetPosition(*typed);
    // The stored value is read back from the stepper, so it lies within the stepper's range.
    const int v = stepper->Position();
    {
        const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Action);
        // Refused: the edit path has shown the model's values again, and the message says why.
        if (!store(o, setting, v)) return;
    }
    // A typed ratio reads back with a space after the colon.
    sender->setText(setting == Ratio && v != RatioLimit ? QStringLiteral("1: %1").arg(v + 1)
                                                        : settingText(setting, v));
}

void LimitersEditor::leaveBox(Setting setting, QLineEdit* sender) {
    // On focus loss the box shows the stepper's value again, so text left without Enter is thrown
    // away.
    const int n = lastDigit(sender);
    if (n < 1 || n > 6) return;
    if (auto* stepper = form.control<LUpDown>(QLatin1String(settingFamilies[setting].stepper), n))
        sender->setText(settingText(setting, stepper->Position()));
}

// These are per-family entry points: each passes its Setting and leaves the output to the sender's
// last digit. stepperChanging's verdict is dropped here, so only the Changing hook set when
// building can hold a stepper back.
void LimitersEditor::udthreshold1ChangingEx(LUpDown* sender, int x) {
    stepperChanging(Threshold, sender, x);
}
void LimitersEditor::udRatio1ChangingEx(LUpDown* sender, int x) {
    stepperChanging(Ratio, sender, x);
}
void LimitersEditor::udAttach1ChangingEx(LUpDown* sender, int x) {
    stepperChanging(Attack, sender, x);
}
void LimitersEditor::udRelease1ChangingEx(LUpDown* sender, int x) {
    stepperChanging(Release, sender, x);
}
void LimitersEditor::edthreshold1KeyDown(QLineEdit* sender, int key) {
    typedEntry(Threshold, sender, key);
}
void LimitersEditor::edRatio1KeyDown(QLineEdit* sender, int key) {
    typedEntry(Ratio, sender, key);
}
void LimitersEditor::edAttach1KeyDown(QLineEdit* sender, int key) {
    typedEntry(Attack, sender, key);
}
void LimitersEditor::edRelease1KeyDown(QLineEdit* sender, int key) {
    typedEntry(Release, sender, key);
}
void LimitersEditor::edthreshold1Exit(QLineEdit* sender) {
    leaveBox(Threshold, sender);
}
void LimitersEditor::edRatio1Exit(QLineEdit* sender) {
    leaveBox(Ratio, sender);
}
void LimitersEditor::edAttach1Exit(QLineEdit* sender) {
    leaveBox(Attack, sender);
}
void LimitersEditor::edRelease1Exit(QLineEdit* sender) {
    leaveBox(Release, sender);
}

// --- meters ----------------------------------------------------------------------------------

void LimitersEditor::UpdateMeters(const std::vector<uint8_t>& bytes) {
    // An empty packet changes nothing; otherwise a copy is kept in meters.
    if (bytes.empty()) return;
    meters = bytes;
    // Byte 0 carries both inputs, the high nibble for input A and the low nibble for input B: 0x5A
    // shows 5 on A and 10 on B.
    inputLevels[0]->setPosition(bytes[0] >> 4);
    inputLevels[1]->setPosition(bytes[0] & 0x0F);
    // Bytes 1..6 belong to outputs 1..6. A shorter packet updates only the outputs it covers, and
    // extra bytes are ignored.
    for (size_t k = 1; k <= outputLevels.size() && k < bytes.size(); ++k) {
        // Bits 0..6 are the level and bit 7 the limiter flag. A level above 5 fills the bar and
        // lights the clip lamp: 0x87 gives a full bar with clip and limit lit, while 0x03 gives
        // three lamps with both dark.
        const int level = bytes[k] & 0x7F;
        const bool limiting = (bytes[k] & 0x80) != 0;
        LedBar* levelBar = outputLevels[k - 1];
        levelBar->setPosition(level > 5 ? levelBar->maximum() : level);
        clipLamps[k - 1]->setPosition(level > 5 ? clipLamps[k - 1]->maximum() : 0);
        limitLamps[k - 1]->setPosition(limiting ? 1 : 0);
    }
}

// --- loading from the model and reporting to it ----------------------------------------------

// Sets an output's four steppers quietly from the model and writes the four texts; false when
// a control is missing.
bool LimitersEditor::showOutput(const LXover& model, int output) {
    const int n = output + 1;
    std::array<LUpDown*, 4> steppers{};
    std::array<QLineEdit*, 4> boxes{};
    // All eight controls are found before any is touched, so a missing one leaves the output as it
    // was.
    for (int s = Threshold; s <= Release; ++s) {
        steppers[size_t(s)] = form.control<LUpDown>(QLatin1String(settingFamilies[s].stepper), n);
        boxes[size_t(s)] = form.control<QLineEdit>(QLatin1String(settingFamilies[s].box), n);
        if (steppers[size_t(s)] == nullptr || boxes[size_t(s)] == nullptr) return false;
    }
    const LimiterParams l = model.GetLimiter(output);
    const std::array<int, 4> values = {l.threshold, l.ratio, l.attack, l.release};
    for (int s = Threshold; s <= Release; ++s)
        steppers[size_t(s)]->SetPosition(values[size_t(s)]);
    // "Limit" when the ratio stands at its stepper's end.
    const int ratioShown = std::min(int(l.ratio), steppers[Ratio]->Max());
    for (int s = Threshold; s <= Release; ++s)
        boxes[size_t(s)]->setText(
            settingText(Setting(s), s == Ratio ? ratioShown : values[size_t(s)]));
    return true;
}

void LimitersEditor::ShowPlace(int place) {
    const LXover* model = form.model();
    // place indexes UnitSettings::Paths(); a place out of range or a missing model is ignored.
    if (model == nullptr || place < 0 || place >= int(UnitSettings::Paths().size())) return;
    const SettingPath& p = UnitSettings::Paths()[std::size_t(place)];
    switch (p.kind) {
    case SettingKind::Threshold:
    case SettingKind::Ratio:
    case SettingKind::Attack:
    case SettingKind::Release:
        // Paths number the channels with the inputs first, so subtracting LXover::kInputs gives
        // the output. The whole output is refreshed, not only the changed setting.
        showOutput(*model, p.channel - LXover::kInputs);
        break;
    default:
        break;
    }
}

void LimitersEditor::LoadLimiters(const LXover& model) {
    // Outputs go in order, and the first output with a missing control ends the load, leaving the
    // later outputs untouched.
    for (int o = 0; o < LXover::kOutputs; ++o)
        if (!showOutput(model, o)) return;
}

