#include "FStoreName.h"

#include <QLineEdit>
#include <QVBoxLayout>

TfmStroreName::TfmStroreName(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmStroreName"));
    setWindowTitle(QStringLiteral("Store Preset"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setAccessibleName(QStringLiteral("Preset name"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edName);
}
