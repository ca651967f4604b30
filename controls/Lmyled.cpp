/*
 * Draws a round connection lamp on its host panel, and makes assistive technology read it as an
 * indicator that is checked and says On while lit. The accessibility factory is installed on the
 * first construction. SetOn swaps the fill colour, repaints and announces a state change.
 */
#include "Lmyled.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

// What assistive technology reads of an LED: an indicator, checked while lit, whose value
// is "On" or "Off".
class LedAccessible final : public QAccessibleWidget {
  public:
    explicit LedAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Indicator) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return led()->IsOn() ? QStringLiteral("On") : QStringLiteral("Off");
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = led()->IsOn();
        return s;
    }

  private:
    const LMyLed* led() const { return static_cast<const LMyLed*>(widget()); }
};

QAccessibleInterface* ledAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("LMyLed") && object != nullptr && object->isWidgetType())
        return new LedAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

LMyLed::LMyLed(QWidget* host, const QColor& onColor_, const QColor& offColor_)
    : QWidget(host), onColor(onColor_), offColor(offColor_), shapeColor(offColor_) {
    setFixedSize(LedWidth, LedHeight);
    // Row 1 of the host, centred across it.
    const int left = host ? qMax(0, (host->width() - LedWidth) / 2) : 0;
    move(left, 1);
    setAccessibleName(QStringLiteral("Connection indicator"));
    // A function-local static runs its initialiser once, so the factory is installed once however
    // many LEDs are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ledAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    show();
}

void LMyLed::SetOn(bool on) {
    const QColor next = on ? onColor : offColor;
    // No repaint or event when the colour is unchanged, which includes every call when onColor
    // equals offColor.
    if (next == shapeColor) return;
    shapeColor = next;
    update();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void LMyLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(shapeColor);
    // The half-pixel offset puts the one-pixel outline on pixel centres, inside the widget.
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}
