#include "LedBar.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int Gap = 2;    // pixels between segments
constexpr int Border = 2; // dark frame around the bar
} // namespace

LedBar::LedBar(QVector<QColor> segmentColors, QWidget* parent)
    : QWidget(parent), colors(std::move(segmentColors)) {
    if (colors.isEmpty()) colors.push_back(Qt::green);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void LedBar::setPosition(int p) {
    p = std::clamp(p, 0, segmentCount());
    if (p == pos) return;
    pos = p;
    update();
}

QColor LedBar::segmentColor(int k) const {
    if (k < 1 || k > segmentCount()) return {};
    return colors[k - 1];
}

QColor LedBar::shownColor(int k) const {
    const QColor c = segmentColor(k);
    if (!c.isValid() || isLit(k)) return c;
    return c.darker(400);
}

QRect LedBar::segmentRect(int k) const {
    const int n = segmentCount();
    if (k < 1 || k > n) return {};
    const int inner = std::max(height() - 2 * Border - (n - 1) * Gap, n);
    // Segments share the height; the spare pixels go to the lowest ones.
    const int base = inner / n, spare = inner % n;
    int bottom = height() - Border;
    for (int i = 1; i <= k; ++i) {
        const int h = base + (i <= spare ? 1 : 0);
        if (i == k) return {Border, bottom - h, width() - 2 * Border, h};
        bottom -= h + Gap;
    }
    return {};
}

QSize LedBar::sizeHint() const {
    return {16, segmentCount() == 1 ? 16 : segmentCount() * 12};
}

void LedBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    for (int k = 1; k <= segmentCount(); ++k)
        p.fillRect(segmentRect(k), shownColor(k));
}
