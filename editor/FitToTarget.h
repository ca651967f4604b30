#pragma once

#include "EqFit.h"
#include "Lxover.h"
#include "MeasuredResponse.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <vector>

class LFFt;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TfmXover418Form;

// "Fit to target…" of the channel pages: a window that fits a channel's free equaliser bands
// to a target (EqFit) from the measurements loaded on the output pages, shows the fitted
// curve over the present prediction with the figures before and after, and on "Apply" sends
// the bands through the edit path as one undo step ("Fit Output 3 to target").
//
// An output can be fitted once its measurement is loaded; an input once an output it feeds,
// unmuted, has one. The page's button is enabled only then, and its tooltip says what is
// missing otherwise.
//
// The fit runs on a worker thread from a copy of the model and the measurements, so the
// window never waits for it; a change of the options while it runs starts another once it
// ends, and only the fit of the options and settings on show can be applied. When the
// processing or the measurements change while the window is open, the fit is made again.
class FitToTarget : public QObject {
  public:
    // Curves on the window's plot.
    static constexpr int PresentPlot = 1;
    static constexpr int FittedPlot = 2;
    static constexpr int TargetPlot = 3;
    static constexpr int RangeLowPlot = 4;
    static constexpr int RangeHighPlot = 5;

    explicit FitToTarget(TfmXover418Form& form);
    ~FitToTarget() override;

    // Why channel 0..7 cannot be fitted now; empty when it can.
    QString MissingFor(int channel) const;
    // The measurements or the processing changed: the pages' buttons follow, and an open fit
    // whose basis changed is made again.
    void Follow();

    // Opens the window on channel 0..7 and starts a fit with the window's options (every band
    // of the channel free).
    void Open(int channel);
    QDialog* Window() const { return dialog; }
    int Channel() const { return channel; }

    // A fit is under way.
    bool Fitting() const { return running.valid(); }
    // Waits for the fit under way, and any that follows it, and shows the last (tests; the
    // window itself never waits).
    void WaitForFit();
    // The fit on show; none while there is none (a refusal, or before the first).
    const std::optional<FitResult>& Shown() const { return shown; }

    // Sends the free bands of the fit on show through the edit path as one step. False when
    // there is nothing to apply or the edit path refused it (the window says why; nothing is
    // sent then).
    bool Apply();

    // Makes a house curve file the target; false when it cannot be read (the window says why
    // and keeps the target it had).
    bool SetHouseCurve(const QString& path);

    // The file question for a house curve; tests answer it. Empty: cancelled.
    std::function<QString()> chooseTargetFile;

    // The window's status line.
    QString StatusText() const;

  private:
    // What a fit is made from: the model and the measurements on the grid, copied.
    struct Basis {
        int channel = -1;
        std::array<uint8_t, LXover::kStateImageSize> state{}; // the model's state image
        std::array<std::optional<MeasuredOnGrid>, LXover::kOutputs> grids{};
        bool operator==(const Basis& o) const;
    };
    struct Job {
        LXover model;
        Basis basis;
        FitOptions options;
    };

    void build();
    void buildBands(int count);
    void updateButtons();
    Basis basisNow() const;
    // The options the window's controls say; false with the reason when they make no fit.
    bool optionsNow(FitOptions& options, QString& why) const;
    void optionsChanged();
    void requestFit();
    void start();
    void finished(int generation);
    void take();
    void show(const FitResult& result, const Basis& basis);
    void clearShown(const QString& why);
    void draw();
    void writeFigures();
    void setStatus(const QString& text, bool problem = false);
    void targetChosen(int index);
    void chooseCurve();

    TfmXover418Form& form;
    int channel = -1;
    QPointer<QDialog> dialog;
    LFFt* plot = nullptr;
    QComboBox* target = nullptr;
    QDoubleSpinBox* tilt = nullptr;
    QPushButton* curveButton = nullptr;
    QLabel* curveName = nullptr;
    QCheckBox* narrow = nullptr;
    QDoubleSpinBox* from = nullptr;
    QDoubleSpinBox* to = nullptr;
    QLabel* rangeText = nullptr;
    QHBoxLayout* bandRow = nullptr;
    std::vector<QCheckBox*> bandBoxes;
    QDoubleSpinBox* boost = nullptr;
    QCheckBox* cutsOnly = nullptr;
    QCheckBox* shelves = nullptr;
    QLabel* boostNote = nullptr;
    std::array<QLabel*, 6> figures{}; // RMS, ±1, ±2 before; then after
    QLabel* bandsText = nullptr;
    QLabel* status = nullptr;
    QPushButton* applyButton = nullptr;
    int previousTarget = 0;
    std::optional<TargetCurve> houseCurve;

    // The fits: the one under way (its generation and basis), the one wanted (a newer
    // generation starts once the running one ends), and the one on show.
    std::future<FitResult> running;
    int generation = 0;
    int runningGeneration = 0;
    Basis runningBasis;
    std::optional<FitResult> shown;
    Basis shownBasis;
    std::optional<Basis> appliedBasis; // the settings Apply left: the fit on show stays
    bool applying = false;
    bool building = false;
};
