/*
 * Runs onPaint with a painter on the box, when onPaint is set.
 */
#include "PaintBox.h"

#include <QPainter>

void LPaintBox::paintEvent(QPaintEvent*) {
    if (!onPaint) return;
    QPainter painter(this);
    onPaint(this, painter);
}
