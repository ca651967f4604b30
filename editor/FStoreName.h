#pragma once

#include <QDialog>

class QLineEdit;

// The preset-name dialog of the preset strip. Created once at start-up; this first version
// holds the name box the loads from the unit fill.
class TfmStroreName : public QDialog {
    Q_OBJECT
  public:
    explicit TfmStroreName(QWidget* parent = nullptr);
    QLineEdit* nameBox() const { return edName; }

  private:
    QLineEdit* edName = nullptr;
};
