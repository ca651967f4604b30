#pragma once

#include <QObject>
#include <QString>

class LRadioGroup;
class LXover;
class QWidget;
class TColorTrackBar;
class TfmXover418Form;

// The "Delays" page: a bar and a text per channel, and the units the texts are shown in,
// one choice for the two inputs ("rdInOuUnit0") and one for the six outputs ("rdInOuUnit1").
// Delays are held and sent as samples at 48 kHz; time and distance come from the samples.
class DelaysEditor : public QObject {
  public:
    static constexpr int DelayMax = 65280; // samples, 1360 ms
    static constexpr int DelayPauseMs = 100;
    enum Unit { Ms = 0, Metres = 1, Feet = 2 };

    DelaysEditor(TfmXover418Form& form, QWidget* page);

    // The text of a delay of s samples in unit 0 ms, 1 m or 2 ft ("%4.3f" and the unit,
    // no space); an empty text for any other unit.
    static QString delayText(int samples, int unit);

    // Family handlers (senders: ldbar N, rdInOuUnit 0 or 1).
    void ldbar1Change(TColorTrackBar* sender);
    void rdInOuUnit1Click(LRadioGroup* sender);

    // A value of the model changed (place in UnitSettings::Paths()): the controls that show it
    // follow, without sending.
    void ShowPlace(int place);

    // The page's part of the overview's load, the units first, then the bars: each control
    // shows the model; nothing is sent. The load goes through the controls in number order and
    // ends at the first control that is missing.
    void LoadDelays(const LXover& model);

  private:
    void writeDelayText(int N, int position);
    void writeSideTexts(int side);
    bool showDelay(const LXover& model, int N);
    bool showUnit(const LXover& model, int side);

    TfmXover418Form& form;
    QWidget* page;
};
