/*
 * Makes an up/down stepper whose two auto-repeating buttons, the keys of a buddy box and assistive
 * technology all go through Step or StepBy. Those calls clamp to the range, ask Changing, and only
 * then set the position and emit Click. SetPosition and SetRange change the value without asking
 * or reporting. A process-wide accessibility factory presents each stepper as a spin box.
 */
#include "UpDown.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace {

// A stepper as assistive technology sees it: a spin box whose increase and decrease actions
// click its buttons, with the position as its value.
class UpDownAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit UpDownAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // Handing out the value interface is what lets assistive technology read the position,
        // range and step size, and set a value.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return stepper()->valueText ? stepper()->valueText(stepper()->Position())
                                        : QString::number(stepper()->Position());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (!stepper()->isEnabled()) return;
        if (action == increaseAction())
            stepper()->Step(true);
        else if (action == decreaseAction())
            stepper()->Step(false);
        else
            QAccessibleWidget::doAction(action);
    }

    QVariant currentValue() const override { return stepper()->Position(); }
    // A value set through assistive technology goes as one change, asked like a click.
    void setCurrentValue(const QVariant& value) override {
        // From position 20, a value of 35 becomes StepBy(15): it is clamped to the range, asked of
        // Changing once and reported as one Click(true).
        if (stepper()->isEnabled()) stepper()->StepBy(value.toInt() - stepper()->Position());
    }
    QVariant maximumValue() const override { return stepper()->Max(); }
    QVariant minimumValue() const override { return stepper()->Min(); }
    QVariant minimumStepSize() const override { return 1; }

  private:
    // The cast holds because upDownFactory builds this interface only for objects whose class name
    // is LUpDown.
    LUpDown* stepper() const { return static_cast<LUpDown*>(widget()); }
};

QAccessibleInterface* upDownFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("LUpDown") && object != nullptr && object->isWidgetType())
        return new UpDownAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

LUpDown::LUpDown(QWidget* parent)
    : QWidget(parent), upButton(new QToolButton(this)), downButton(new QToolButton(this)) {
    // The function-local static runs the installation once per process, however many steppers are
    // built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(upDownFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    for (QToolButton* b : {upButton, downButton}) {
        // Holding a button repeats its click; NoFocus keeps the keyboard focus in the buddy box,
        // whose filter does the key stepping.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
    }
    upButton->setArrowType(Qt::UpArrow);
    downButton->setArrowType(Qt::DownArrow);
    upButton->setAccessibleName(QStringLiteral("Up"));
    downButton->setAccessibleName(QStringLiteral("Down"));
    connect(upButton, &QToolButton::clicked, this, [this] { Step(true); });
    connect(downButton, &QToolButton::clicked, this, [this] { Step(false); });
}

void LUpDown::SetPosition(int p) {
    const int before = position;
    // A change announces the new value to assistive technology; Changing is not asked and Click is
    // not emitted.
    position = std::clamp(p, minimum, maximum);
    if (position != before) {
        QAccessibleValueChangeEvent event(this, position);
        QAccessible::updateAccessibility(&event);
    }
}

void LUpDown::SetRange(int min, int max) {
    minimum = min;
    // A maximum below the minimum collapses the range: SetRange(5, 2) gives 5..5 and moves the
    // position to 5 without any notification.
    maximum = std::max(min, max);
    position = std::clamp(position, minimum, maximum);
}

void LUpDown::Step(bool up) {
    // Unlike StepBy, a step at an end of the range still asks Changing and emits Click, with the
    // position unchanged.
    const int next = std::clamp(position + (up ? 1 : -1), minimum, maximum);
    if (Changing && !Changing(next)) return;
    SetPosition(next);
    emit Click(up);
}

void LUpDown::StepBy(int count) {
    const int next = std::clamp(position + count, minimum, maximum);
    // From 95 with a maximum of 100, StepBy(10) gives 100; at 100 already, it returns without
    // asking or reporting.
    if (count == 0 || next == position) return;
    if (Changing && !Changing(next)) return;
    SetPosition(next);
    emit Click(count > 0);
}

void LUpDown::setBuddy(QWidget* box) {
    if (buddyBox != nullptr) buddyBox->removeEventFilter(this);
    buddyBox = box;
    if (box != nullptr) box->installEventFilter(this);
}

bool LUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddyBox && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the keypad modifier is ignored, so keypad arrows count, while Shift or Ctrl with an
        // arrow passes through to the box.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
                Step(true);
                return true;
            case Qt::Key_Down:
                Step(false);
                return true;
            case Qt::Key_PageUp:
                StepBy(PageStep);
                return true;
            case Qt::Key_PageDown:
                StepBy(-PageStep);
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LUpDown::resizeEvent(QResizeEvent*) {
    // An odd height goes to the down button: a height of 25 gives the up button 12 pixels and the
    // down button 13.
    const int half = height() / 2;
    upButton->setGeometry(0, 0, width(), half);
    downButton->setGeometry(0, half, width(), height() - half);
}
