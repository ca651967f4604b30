#include "Lmyled.h"

#include <QPainter>

LMyLed::LMyLed(QWidget* host, const QColor& onColor_, const QColor& offColor_)
    : QWidget(host), onColor(onColor_), offColor(offColor_), shapeColor(offColor_) {
    setFixedSize(LedWidth, LedHeight);
    // Row 1 of the host, centred across it.
    const int left = host ? qMax(0, (host->width() - LedWidth) / 2) : 0;
    move(left, 1);
    setAccessibleName(QStringLiteral("Connection indicator"));
    show();
}

void LMyLed::SetOn(bool on) {
    const QColor next = on ? onColor : offColor;
    if (next == shapeColor) return;
    shapeColor = next;
    update();
}

void LMyLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(shapeColor);
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}
