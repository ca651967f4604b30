#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class LedBar;
class LPaintBox;
class LXover;
class LUpDown;
class QLineEdit;
class QPainter;
class QWidget;
class TfmXover418Form;

// The "Limiters" page: each output's limiter settings (threshold, ratio, attack and release
// time, each a text box with a stepper), the output indicators (level, limit, clip) and the
// two input level meters.
//
// A stepper click changes the output's limiter through the window's edit path, which stores
// it in the model and sends the whole limiter; a typed value takes effect on Enter, and leaving
// a box rewrites its text from the stepper. The controls show the model's limiters.
class LimitersEditor : public QObject {
  public:
    enum Setting { Threshold = 0, Ratio = 1, Attack = 2, Release = 3 };
    static constexpr int ThresholdMax = 180;
    static constexpr int RatioLimit = 99;
    static constexpr int AttackMax = 199;
    static constexpr int ReleaseMax = 999;

    LimitersEditor(TfmXover418Form& form, QWidget* page);

    // The text of a setting at stepper position v: "%4.1fdB" of v/2 - 90, "1:" and v + 1 or
    // "Limit" at 99, v and "ms".
    static QString settingText(Setting setting, int v);
    // What a typed text gives for a setting: the stepper position, or nothing when the text
    // is not a valid entry.
    static std::optional<int> typedPosition(Setting setting, const QString& text);
    // Top edges of the scale texts beside a meter of the given height.
    struct ScaleText {
        QString text;
        int y;
    };
    static std::vector<ScaleText> inputScale(int height);
    static std::vector<ScaleText> outputScale(int height);

    // Stepper handlers (the stepper is about to take position x).
    void udthreshold1ChangingEx(LUpDown* sender, int x);
    void udRatio1ChangingEx(LUpDown* sender, int x);
    void udAttach1ChangingEx(LUpDown* sender, int x);
    void udRelease1ChangingEx(LUpDown* sender, int x);
    // Typed entry: acts on Enter (Qt::Key_Return or Qt::Key_Enter) only.
    void edthreshold1KeyDown(QLineEdit* sender, int key);
    void edRatio1KeyDown(QLineEdit* sender, int key);
    void edAttach1KeyDown(QLineEdit* sender, int key);
    void edRelease1KeyDown(QLineEdit* sender, int key);
    // Leaving a box rewrites its text from the stepper.
    void edthreshold1Exit(QLineEdit* sender);
    void edRatio1Exit(QLineEdit* sender);
    void edAttach1Exit(QLineEdit* sender);
    void edRelease1Exit(QLineEdit* sender);
    // The meter scales: the inputs' (PaintBox1, 2) and the outputs' (PaintBox3 .. 8).
    void PaintBox1Paint(LPaintBox* box, QPainter& painter);
    void PaintBox3Paint(LPaintBox* box, QPainter& painter);

    // Shows a meter reply of the unit on the LED bars: byte 0 the two inputs (high and low
    // four bits), bytes 1..6 the outputs (level in the low seven bits, limit in bit 7). Only
    // the bars whose position changes are repainted; nothing else of the window is touched.
    void UpdateMeters(const std::vector<uint8_t>& bytes);
    // The last meter reply shown.
    const std::vector<uint8_t>& lastMeters() const { return meters; }

    // A value of the model changed (place in UnitSettings::Paths()): the output's limiter
    // controls follow, without sending.
    void ShowPlace(int place);

    // The page's part of the overview's load: every output's four steppers set quietly from
    // the model and the four texts written; it ends at the first output with a control
    // missing.
    void LoadLimiters(const LXover& model);

  private:
    void buildInputGroup(int channel);
    void buildOutputGroup(int output);
    // False when the edit path refused the value: the stepper does not move.
    bool stepperChanging(Setting setting, LUpDown* sender, int x);
    void typedEntry(Setting setting, QLineEdit* sender, int key);
    void leaveBox(Setting setting, QLineEdit* sender);
    // Changes one setting of output o through the edit path; false when it refused it.
    bool store(int output, Setting setting, int v);
    bool showOutput(const LXover& model, int output);
    int modelValue(int output, Setting setting) const;

    TfmXover418Form& form;
    QWidget* page;
    std::vector<uint8_t> meters;
    // The page's LED bars, kept as they are built: a meter reply comes ten times a second
    // and must not search the window for them.
    std::array<LedBar*, 2> inputLevels{};    // InALed, InBLed
    std::array<LedBar*, 6> outputLevels{};   // faultLed1..6
    std::array<LedBar*, 6> clipLamps{};      // clipLed1..6
    std::array<LedBar*, 6> limitLamps{};     // limLed1..6
};
