/*
 * Defines a fixed-size, always-on-top dialog titled "System Message Changed" with no child
 * widgets; it is centred on the primary screen when constructed and closes on any mouse press.
 */
#include "FDevChMSGForm.h"

#include <QGuiApplication>
#include <QScreen>

TDevChMSGForm::TDevChMSGForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("DevChMSGForm"));
    setWindowTitle(QStringLiteral("System Message Changed"));
    setAccessibleName(QStringLiteral("System Message Changed"));
    setFixedSize(419, 160);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TDevChMSGForm::~TDevChMSGForm() = default;

void TDevChMSGForm::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    close();
}
