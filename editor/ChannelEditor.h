#pragma once

#include <QObject>

class QWidget;
class TfmXover418Form;

// One channel's page (Input A, Input B or an output): response plot, equaliser, and on
// outputs the high-pass and low-pass crossovers.
class ChannelEditor : public QObject {
  public:
    ChannelEditor(TfmXover418Form& form, QWidget* page, int channel);

    // Recomputes the channel's sections and redraws its plot (and its global curve).
    void RedrawChannel();

  private:
    TfmXover418Form& form;
    QWidget* page;
    int channel;
};
