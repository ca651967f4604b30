#include "LedBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int Gap = 2;    // pixels between segments
constexpr int Border = 2; // dark frame around the bar

// A bar as assistive technology sees it: a meter (progress bar) whose value is the number of lit
// segments ("3 of 6"), or, with one segment, an indicator that is checked while lit and reads
// "On" or "Off".
class LedBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit LedBarAccessible(QWidget* w)
        : QAccessibleWidget(w, static_cast<LedBar*>(w)->segmentCount() == 1
                                   ? QAccessible::Indicator
                                   : QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return LedBar::valueWords(bar()->position(), bar()->maximum());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        if (bar()->segmentCount() == 1) {
            s.checkable = true;
            s.checked = bar()->position() == 1;
        }
        return s;
    }
    QVariant currentValue() const override { return bar()->position(); }
    void setCurrentValue(const QVariant&) override {} // the unit sets it, not the operator
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    const LedBar* bar() const { return static_cast<const LedBar*>(widget()); }
};

QAccessibleInterface* ledBarFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("LedBar") && object != nullptr && object->isWidgetType())
        return new LedBarAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

QString LedBar::valueWords(int position, int segments) {
    if (segments == 1) return position >= 1 ? QStringLiteral("On") : QStringLiteral("Off");
    return QStringLiteral("%1 of %2").arg(position).arg(segments);
}

LedBar::LedBar(QVector<QColor> segmentColors, QWidget* parent)
    : QWidget(parent), colors(std::move(segmentColors)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ledBarFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    if (colors.isEmpty()) colors.push_back(Qt::green);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The bar paints every pixel of itself (dark ground, then the segments), so a change of
    // position repaints the bar alone and not the group and page behind it: the meters
    // change ten times a second.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LedBar::setPosition(int p) {
    p = std::clamp(p, 0, segmentCount());
    if (p == pos) return;
    pos = p;
    update();
    if (segmentCount() == 1) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleValueChangeEvent event(this, pos);
        QAccessible::updateAccessibility(&event);
    }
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
