#include "UnlURLLabel.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

TUnlURLLabel::TUnlURLLabel(QWidget* parent) : QLabel(parent) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    open = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
}

void TUnlURLLabel::SetURL(const QString& address) {
    url = address;
    setText(address);
    setAccessibleName(address.isEmpty() ? QStringLiteral("Web address") : address);
}

void TUnlURLLabel::activate() {
    emit clicked();
    if (open) open(url);
}

void TUnlURLLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        activate();
        e->accept();
        return;
    }
    QLabel::mouseReleaseEvent(e);
}

void TUnlURLLabel::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QLabel::keyPressEvent(e);
}
