#include "ColorTrackBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

TColorTrackBar::TColorTrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    // The track bar's own defaults: range 0..10, started at the middle of the range.
    setRange(0, 10);
    setTickPosition(QSlider::NoTicks);
    // Minimum at the top; the Up key and the wheel move the thumb up as well.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setPageStep(lineLength);
    setValue((maximum() + minimum()) / 2);
}

QSize TColorTrackBar::sizeHint() const {
    return {thumbLength + 16, 150};
}

void TColorTrackBar::SetThumbColor(const QColor& c) {
    if (c == thumbColor) return;
    thumbColor = c;
    repaint();
}

void TColorTrackBar::SetLineLength(int n) {
    if (n == lineLength) return;
    lineLength = n;
    setPageStep(n);
}

void TColorTrackBar::SetThumbLength(int n) {
    if (n == thumbLength) return;
    thumbLength = n;
    updateGeometry();
    update();
}

TColorTrackBar::ThumbLine TColorTrackBar::ThumbLineFor(int length) {
    if (length >= 18 && length <= 20) return {18, 5};
    return {13, 4};
}

int TColorTrackBar::thumbAlong() const {
    return std::max(11, thumbLength / 2);
}

QRect TColorTrackBar::ThumbRect() const {
    const int along = thumbAlong();
    const int span = std::max(height() - along, 0);
    const int pos =
        QStyle::sliderPositionFromValue(minimum(), maximum(), value(), span, !invertedAppearance());
    return {(width() - thumbLength) / 2, pos, thumbLength, along};
}

int TColorTrackBar::valueAt(int y) const {
    const int span = std::max(height() - thumbAlong(), 0);
    return QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(y, 0, span), span,
                                           !invertedAppearance());
}

void TColorTrackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // The track: a sunken channel down the middle.
    const int cx = width() / 2;
    const int inset = thumbAlong() / 2;
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(cx - 2, inset, cx - 2, height() - inset);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(cx + 1, inset, cx + 1, height() - inset);
    p.fillRect(QRect(cx - 1, inset, 2, height() - 2 * inset), palette().color(QPalette::Shadow));

    // The thumb: its frame, then the colour and the line over it (L, T, R, B with R and B one
    // past the last pixel).
    const QRect t = ThumbRect();
    const int L = t.left(), T = t.top(), R = t.left() + t.width(), B = t.top() + t.height();
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().button());
    p.drawRect(L, T, R - L - 1, B - T - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(thumbColor);
    p.fillRect(QRect(QPoint(L + 1, T + 1), QPoint(R - 2, B - 3)), thumbColor);
    p.drawPolygon(
        QPolygon({QPoint(L + 1, B - 2), QPoint(R - 2, B - 2), QPoint((L + R) / 2, B - 3)}));
    const ThumbLine line = ThumbLineFor(thumbLength);
    p.setPen(QPen(Qt::black, 1));
    const int y = B - line.rowsAboveBottom;
    p.drawLine(L + 1, y, L + line.length, y);
}

void TColorTrackBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPoint at = e->position().toPoint();
    const QRect t = ThumbRect();
    if (t.contains(at)) {
        dragging = true;
        dragOffset = at.y() - t.top();
        setSliderDown(true);
    } else {
        // A click on the track moves the thumb one page toward the click.
        const bool towardMax = (at.y() > t.center().y()) == invertedAppearance();
        triggerAction(towardMax ? SliderPageStepAdd : SliderPageStepSub);
    }
    e->accept();
}

void TColorTrackBar::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging) {
        e->ignore();
        return;
    }
    setSliderPosition(valueAt(e->position().toPoint().y() - dragOffset));
    e->accept();
}

void TColorTrackBar::mouseReleaseEvent(QMouseEvent* e) {
    if (dragging) {
        dragging = false;
        setSliderDown(false);
    }
    e->accept();
}
