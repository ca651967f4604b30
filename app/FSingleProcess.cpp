#include "FSingleProcess.h"

#include <QProgressBar>
#include <QVBoxLayout>

TfmSingleProcess::TfmSingleProcess(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmSingleProcess"));
    setWindowTitle(QStringLiteral("Process"));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setAccessibleName(QStringLiteral("Transfer progress"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
}
