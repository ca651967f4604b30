#pragma once

#include <QObject>

class QWidget;
class TfmXover418Form;

// The "Global" page: the responses of all eight channels on one plot.
class GlobalResponse : public QObject {
  public:
    GlobalResponse(TfmXover418Form& form, QWidget* page);

    // Redraws the curve of channel 0..7 on the global plot.
    void DrawGlobalCurve(int channel);

  private:
    TfmXover418Form& form;
    QWidget* page;
};
