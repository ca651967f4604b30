#pragma once

#include <QObject>
#include <QString>

class LXover;
class QCheckBox;
class QComboBox;
class QWidget;
class SwitchPanel;
class TColorTrackBar;
class TfmXover418Form;

// The "Gains" page: gain bar and text of every channel, and mute, polarity and source of
// every output. The twins on the channel pages (gain bar and text, mute, polarity, the
// channel's name) live in a strip "chanStrip<N>" at the right edge of each channel page.
//
// One handler per family; each takes the channel or output from the last digit of the
// sender's name and reports the change through the window's edit path, which stores it in the
// model and, when the window's send rule allows, sends it. The controls are views of the
// model: both twins show a value changed by an edit or a load, set with their signals
// blocked, so one operator change runs the handler once and sends its command once.
class GainsEditor : public QObject {
  public:
    static constexpr int GainMin = -24; // +12 dB, at the top
    static constexpr int GainMax = 80;  // -40 dB, at the bottom
    static constexpr int StripWidth = 90;
    static constexpr int GainPauseMs = 100;

    GainsEditor(TfmXover418Form& form, QWidget* page);

    // One family of controls of this part (the table is in the source).
    struct Family;

    // The gain text of bar position p: -p/2 dB in "%.4g", "+" when above 0 dB, then "dB".
    static QString gainText(int position);
    // The model's gain step of bar position p.
    static int gainStep(int position) { return 80 - position; }
    // The bar position of the model's gain step (the reverse of gainStep).
    static int gainPosition(int step) { return 80 - step; }
    // Blue at exactly 0 dB, red otherwise.
    static QColor thumbColor(int position);

    // Family handlers (senders: Ltrb/sLtrb N, mute/smute n, cbPola n, scbPola n, cbMix n).
    void Ltrb1Change(TColorTrackBar* sender);
    void mute1Click(SwitchPanel* sender);
    void cbPola1Click(QCheckBox* sender);
    void scbPola1Click(QCheckBox* sender);
    void cbMix1Select(QComboBox* sender);

    // A value of the model changed (place in UnitSettings::Paths()): the controls that show
    // it follow, without sending.
    void ShowPlace(int place);

    // The page's part of the overview's load, one family at a time, called in the unit's
    // order: each control shows the model; nothing is sent. A load goes through the family
    // in number order and ends at the first control that is missing.
    void LoadMixer(const LXover& model);
    void LoadGains(const LXover& model);
    void LoadPolarity(const LXover& model);
    void LoadMute(const LXover& model);

  private:
    void buildGainsPage();
    void buildChannelStrip(int channel);
    QWidget* makeControl(const Family& family, QWidget* parent, int channel);
    void showGain(int channel, int position);
    void showMute(int output, bool muted);
    void showPolarity(int output, bool inverted);
    void showSource(int output, int source);
    void polarityClick(QCheckBox* sender, bool bracketed);

    TfmXover418Form& form;
    QWidget* page;
    QObject* keyDiscarder; // throws away keys typed into the source lists
    int shown = 0;         // values shown from the edit path's notifications
};
