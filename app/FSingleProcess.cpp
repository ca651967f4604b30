/*
 * Gives the shared transfer progress window the object name and caption of a single preset
 * download.
 */
#include "FSingleProcess.h"

TfmSingleProcess::TfmSingleProcess(QWidget* parent)
    : TransferProgressWindow("fmSingleProcess", QStringLiteral("Downloading Signal  Preset Parameters..."), parent) {}
