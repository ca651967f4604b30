#pragma once

#include <QObject>

class QWidget;
class TfmXover418Form;

// The strip below the pages: the current preset, the preset cells, Bypass, Recall, Store.
class PresetStrip : public QObject {
  public:
    PresetStrip(TfmXover418Form& form, QWidget* page);

  private:
    TfmXover418Form& form;
    QWidget* page;
};
