#pragma once

#include <QObject>

class QWidget;
class TfmXover418Form;

// The "Delays" page: the delay of every channel and the two delay-unit choices.
class DelaysEditor : public QObject {
  public:
    DelaysEditor(TfmXover418Form& form, QWidget* page);

  private:
    TfmXover418Form& form;
    QWidget* page;
};
