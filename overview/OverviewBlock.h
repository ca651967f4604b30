#pragma once

#include <QLabel>

// One block of the signal chain drawn in the device overview: a caption the operator clicks,
// or focuses and presses Enter or Space on, to open the editor where the block is edited.
// A class of its own so that assistive technology can be given a button for it.
class OverviewBlock : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
};
