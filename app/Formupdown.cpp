/*
 * Sets up the all-presets progress window and names its progress bar updownpb.
 */
#include "Formupdown.h"

#include <QProgressBar>

Tformupdown::Tformupdown(QWidget* parent)
    : TransferProgressWindow("formupdown", QStringLiteral("Uploading  or Downloading Preset Parameters....."), parent) {
    progress()->setObjectName(QStringLiteral("updownpb"));
}
