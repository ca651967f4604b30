#pragma once

#include "TransferProgressWindow.h"

// The progress window of one preset transfer. Single preset from file: the editor, this window and the main window are enabled when it closes.
class TfmSingleProcess : public TransferProgressWindow {
    Q_OBJECT
  public:
    explicit TfmSingleProcess(QWidget* parent = nullptr);
};
