#pragma once

#include "ResponseSet.h"
#include "TimeAlignment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class LFFt;
class LXover;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;
class TfmXover418Form;

// Measured responses in the editor: each output page loads a measurement of its driver and
// draws it beside the channel's filter curve together with the predicted response (the
// measurement through the output's present processing); the "Global" page draws every
// prediction and, for each input, the complex sum of the measured outputs it feeds. A
// "Phase" switch shows phase instead of level. "Align…" finds the delay and polarity of one
// way against another and applies them, once confirmed, as an ordinary delay and polarity
// change. The files are remembered per unit address in the user's configuration.
//
// Levels are drawn relative to the measurements' mean level (the plots span ±18 dB); the
// bar under each plot names the reference.
class MeasuredCurves : public QObject {
  public:
    // Curve numbers on an output page's plot and on the "Global" plot.
    static constexpr int MeasurementCurve = 1;
    static constexpr int PredictionCurve = 2;
    static constexpr int GlobalPredictionCurve = 10; // + output 0..5
    static constexpr int GlobalSumCurve = 20;        // + input 0/1
    static constexpr int AlignedSumCurve = 30;
    static constexpr double PhaseRange = 180.0;

    explicit MeasuredCurves(TfmXover418Form& form);

    // Reads a measurement file for output 0..5, draws it and remembers it for this unit; on
    // a bad file nothing changes and error says why.
    bool Load(int output, const QString& path, QString* error = nullptr);
    void Clear(int output);
    // Recomputes every prediction and sum from what the editor shows and redraws them.
    void Refresh();
    // Shows phase (true) or level on every page with measured curves.
    void SetPhaseShown(bool on);
    bool PhaseShown() const { return phase; }
    // After a load from the unit: the measurements remembered for its address, once per
    // address; a file that has gone missing is named once on its output's page.
    void RestoreForUnit();

    const ResponseSet& Responses() const { return set; }
    // The text under output 0..5's plot (the level reference or why a file was not loaded).
    QString NoteText(int output) const;

    // Alignment of output second against output first (both measured, fed by one input).
    TimeAlignment::Result FindAlignment(int first, int second) const;
    // Draws the sum the alignment would give on the "Global" page; nothing is sent.
    void PreviewAlignment(int first, int second, const TimeAlignment::Result& result);
    void ClearPreview();
    // Sets the second output's delay and polarity through their own controls, which send
    // them as ordinary changes.
    void ApplyAlignment(int second, const TimeAlignment::Result& result);
    // The dialog behind "Align…" (built on first use).
    QDialog* AlignDialog();

    // The configuration key of output 0..5's measurement for a unit address.
    static QString SettingsKey(const QString& address, int output);

  private:
    LXover shownParameters() const;
    void buildOutputBar(int output);
    void buildGlobalBar();
    void drawOutput(int output);
    void drawGlobal();
    void setPhaseScale(LFFt* plot) const;
    void remember(int output, const QString& path) const;
    QString unitAddress() const;
    double levelReference(int output) const;
    int commonInput(int first, int second) const;
    void alignFind();
    void alignApply();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TfmXover418Form& form;
    ResponseSet set;
    bool phase = false;
    std::array<QLabel*, 6> notes{};
    std::array<QString, 6> missing{}; // files not found at the last restore
    std::array<QWidget*, 7> bars{};   // outputs 0..5, then the Global page's
    std::array<QCheckBox*, 7> phaseBoxes{};
    QLabel* globalNote = nullptr;
    QString restoredFor;
    QPointer<QDialog> alignDialog;
    QComboBox* alignFirst = nullptr;
    QComboBox* alignSecond = nullptr;
    QLabel* alignResult = nullptr;
    QPushButton* alignApplyButton = nullptr;
    TimeAlignment::Result pending;
    int pendingSecond = -1;
};
