#pragma once

#include <QDialog>

class QProgressBar;

// A progress window of the preset transfers. Created once at start-up and shown while a
// transfer runs; this first version holds its caption and its progress bar.
class TfmProcess : public QDialog {
    Q_OBJECT
  public:
    explicit TfmProcess(QWidget* parent = nullptr);
    QProgressBar* progress() const { return bar; }

  private:
    QProgressBar* bar = nullptr;
};
