#include "Fprocess.h"

#include <QProgressBar>
#include <QVBoxLayout>

TfmProcess::TfmProcess(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmProcess"));
    setWindowTitle(QStringLiteral("Process"));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setAccessibleName(QStringLiteral("Transfer progress"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
}
