#pragma once

#include "TransferProgressWindow.h"

// The progress window of one preset transfer. Recall: the editor window is enabled and brought to the front when it closes.
class TfmProcess : public TransferProgressWindow {
    Q_OBJECT
  public:
    explicit TfmProcess(QWidget* parent = nullptr);
};
