#pragma once

#include <QObject>

class QWidget;
class TfmXover418Form;

// The "Gains" page: gain, mute, polarity and source of every channel.
class GainsEditor : public QObject {
  public:
    GainsEditor(TfmXover418Form& form, QWidget* page);

  private:
    TfmXover418Form& form;
    QWidget* page;
};
