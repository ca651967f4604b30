/*
 * Sets up the progress window of one preset transfer, with a fixed caption.
 */
#include "Fprocess.h"

TfmProcess::TfmProcess(QWidget* parent)
    : TransferProgressWindow("fmProcess", QStringLiteral("Downloading  Preset Prameters now ....."), parent) {}
