#pragma once

#include "Channel.h"
#include "OutputProtection.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <vector>

class LFFt;
class LMyPeq;
class LXover;
class LUpDown;
class QComboBox;
class QLineEdit;
class QWidget;
class TfmXover418Form;
struct PeqBand;

// One channel's page (Input A, Input B or an output): the response plot LFFt<N> with one
// marker per filter slot, the equaliser LMyPeq<N> and, on outputs, the "HighPassFilter" and
// "LowPassFilter" groups (edHpOut<n>/OutUDHP<n>/cbHPSlop<n>, edLpOut<n>/OutUDLP<n>/cbLPSlop<n>).
// N is the channel + 1, n the output number 1..6.
//
// Filter slots of the channel's response object: an input's slots 0..7 are its eight bands;
// an output's slot 0 is the high-pass, 1..5 its five bands, 6 the low-pass. Every change
// rebuilds the slot's curve, redraws the channel's plot and its curve on the "Global" page,
// and reports the change through the window's edit path, which stores it in the model and
// sends it under the window's send rule. The handlers find the
// controls they work with by name; a control that is missing ends the handler silently.
class ChannelEditor : public QObject {
  public:
    static constexpr int DragPauseMs = 50;
    static constexpr int BandPauseMs = 50;

    ChannelEditor(TfmXover418Form& form, QWidget* page, int channel);

    int channelNumber() const { return channel; }
    bool isOutput() const { return channel >= 2; }
    int bandCount() const { return isOutput() ? 5 : 8; }
    int slotCount() const { return isOutput() ? 7 : 8; }
    // Slot of equaliser band k.
    int bandSlot(int band) const { return isOutput() ? band + 1 : band; }
    // The channel's name in words ("Input A", "Output 3").
    QString channelName() const;

    Channel& curves() { return channelCurves; }
    LFFt* plot() const;
    LMyPeq* equaliser() const;

    // Band 0..bandCount()-1 as its equaliser control shows it, in the unit's steps.
    PeqBand ShownBand(int band) const;

    // The page's part of the overview's load. LoadBand sets band k of the equaliser
    // from the model (a by-passed band at 0 dB) with the control's setters in the order gain,
    // frequency, Q, type, by-pass; LoadCrossovers sets an output's slopes, steppers, boxes and
    // stored corner frequencies (slope codes shown as the crossover lists show them). Each
    // answers false when a control it needs is missing, having changed nothing; an input's
    // crossovers are nothing to do.
    bool LoadBand(const LXover& model, int band);
    bool LoadCrossovers(const LXover& model);

    // Shows the bands of a filter text on the equaliser (the last one selected) and changes
    // them through the edit path as one action, each band sent as the page sends a band.
    // False when the edit path refused them: the equaliser shows the model's bands again.
    bool ApplyBands(const std::vector<PeqBand>& bands);

    // A value of the model changed (place in UnitSettings::Paths()) by an edit the page did not
    // make itself (an import, an undo, another window): a band or crossover of this channel is
    // shown again from the model and redrawn, without sending.
    void ShowPlace(int place);

    // Fill colour of a slot's marker.
    static QColor SlotColour(int channel, int slot);

    // Recomputes the slot's curve from its stored parameters, draws its marker and the
    // channel's sum.
    void RedrawBand(int slot);
    // After a load: every band from the equaliser control, the crossovers from the model,
    // then the channel's curve on the "Global" page.
    void RedrawChannel();

    // --- handlers ---------------------------------------------------------------------------
    // The equaliser control reported a change of its current band.
    void LMyPeq1Change();
    // A crossover stepper is about to move to newPosition; false refuses the step (a
    // high-pass above its low-pass or a low-pass below its high-pass).
    bool OutUDHP1ChangingEx(int newPosition);
    bool OutUDLP1ChangingEx(int newPosition);
    // A slope was chosen in a slope list.
    void cbHPSlop1Select();
    void cbLPSlop1Select();
    // Marker drag on the plot; positions in the plot control's pixels.
    void LFFt1MouseDown(Qt::MouseButton button, QPoint pos);
    void LFFt1MouseMove(QPoint pos);
    void LFFt1MouseUp();

    // The slot whose marker lies under pos, from the highest slot down; -1 for none.
    int MarkerAt(QPoint pos) const;
    // Moves a grabbed marker as the pointer does while dragging it: to hz (within 19.7 Hz to
    // 20.16 kHz, snapped to a step) and gainDb (within +-12 dB; a crossover keeps 0 dB and
    // stops at the other crossover), redrawn and sent as the drag sends.
    void DragMarker(int slot, double hz, double gainDb);
    // The arrow keys on a focused marker: across frequency steps and up whole dB, as a drag.
    void StepMarker(int slot, int across, int up);
    // A marker's value in words: "1.02 kHz, +3.0 dB"; a crossover's frequency alone.
    QString MarkerValueText(int slot) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Crossover {
        LUpDown* stepper = nullptr;
        LUpDown* otherStepper = nullptr;
        QLineEdit* box = nullptr;
        QComboBox* slopes = nullptr;
        QComboBox* otherSlopes = nullptr;
    };

    void buildPage();
    QWidget* buildCrossoverGroup(QWidget* parent, bool highPass);
    void startBands();
    void drawMarker(int slot);
    void designCrossover(bool highPass, int slopeCode, double hz);
    bool findCrossover(bool highPass, Crossover& out) const;
    bool stepperChanging(bool highPass, int newPosition);
    void slopeSelected(bool highPass);
    void nameMarkers(LFFt& lfft);
    void dragBand(int slot, double hz, double gainDb);
    void dragCrossover(bool highPass, double hz);
    bool dragMaySend() const;
    PeqBand bandForUnit(int band, double hz, double gainDb) const;
    // Changes a band, or one side of the crossover, through the edit path (send: the send rule
    // allows it; the crossover's pause 0 for the steppers and lists, the drag's for the drag).
    // False when the edit path refused it: the page then shows the model's value again.
    bool changeBand(int band, const PeqBand& values, bool send);
    bool changeCrossover(bool highPass, int freqIndex, int slope, int pauseMs, bool send);
    // The steps a value of this channel may be moved to by a marker (the output's protection).
    OutputProtection::StepRange allowedSteps(SettingKind kind, int band = -1) const;

    // Plot values of a pointer position (drag geometry).
    double plotU(QPoint pos) const;
    int plotV(QPoint pos, double gain) const;

    TfmXover418Form& form;
    QWidget* page;
    int channel;
    bool reporting = false; // the page is reporting its own change through the edit path
    Channel channelCurves;
    QPointer<QWidget> area;        // the panel left of the gain strip
    QPointer<LFFt> plotWidget;     // whose mouse events are the drag
    QObject* plotObject = nullptr; // the same plot, for the event filter's identity test
    QPointer<QWidget> textBar;     // the filter text buttons, in the plot's corner
    // The page's equaliser, found once: the measured curves read every band on each refresh,
    // and a search of the whole editor for it each time cost most of a load.
    mutable QPointer<LMyPeq> equaliserFound;
};
