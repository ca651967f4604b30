#include "Formupdown.h"

#include <QProgressBar>
#include <QVBoxLayout>

Tformupdown::Tformupdown(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formupdown"));
    setWindowTitle(QStringLiteral("Upload / Download"));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setAccessibleName(QStringLiteral("Transfer progress"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
}
