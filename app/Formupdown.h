#pragma once

#include "TransferProgressWindow.h"

// The progress window of the all-presets upload and download (its bar is updownpb). The
// main window is enabled when it closes.
class Tformupdown : public TransferProgressWindow {
    Q_OBJECT
  public:
    explicit Tformupdown(QWidget* parent = nullptr);
};
