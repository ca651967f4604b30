/*
 * Implements the switch panel and its accessibility interface. The widget only reports clicked()
 * from a left click released inside it, from Space or Enter, or from click(); the owner decides
 * what that means and calls setLowered, which swaps the frame shadow and tells assistive
 * technology that the checked and pressed states changed. Painting fills the face and draws the
 * caption and focus ring first, then lets QFrame draw the bevel over them. A factory, installed
 * once, makes the panel a checkable button whose press and toggle actions call click().
 */
#include "SwitchPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A switch panel as assistive technology sees it: a toggle button whose press action clicks
// it and whose checked state is the panel's bevel.
class SwitchPanelAccessible final : public QAccessibleWidget {
  public:
    explicit SwitchPanelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {
        // Registers clicked() as the signal by which this button controls other objects.
        addControllingSignal(QStringLiteral("clicked()"));
    }
    QString text(QAccessible::Text t) const override {
        // Falls back to the caption when the owner has cleared the accessible name.
        if (t == QAccessible::Name && panel()->accessibleName().isEmpty())
            return panel()->caption();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // Both checked and pressed follow the bevel, so a lowered panel reads as checked.
        s.checked = panel()->isLowered();
        s.pressed = panel()->isLowered();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // A disabled panel ignores every action, including those of the base class.
        if (!panel()->isEnabled()) return;
        if (action == pressAction() || action == toggleAction())
            panel()->click();
        else
            QAccessibleWidget::doAction(action);
    }

  private:
    SwitchPanel* panel() const { return static_cast<SwitchPanel*>(widget()); }
};

QAccessibleInterface* switchPanelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("SwitchPanel") && object != nullptr && object->isWidgetType())
        return new SwitchPanelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

SwitchPanel::SwitchPanel(const QString& caption, QWidget* parent) : QFrame(parent), text(caption) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(switchPanelFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // StrongFocus lets the panel take the focus from both Tab and a click, so Space and Enter can
    // reach it.
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAccessibleName(caption);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SwitchPanel::setCaption(const QString& caption) {
    // The accessible name follows the caption only while it still equals the old caption; a name
    // the owner set on purpose is kept.
    if (accessibleName() == text) setAccessibleName(caption);
    text = caption;
    updateGeometry();
    update();
}

void SwitchPanel::setLowered(bool on) {
    // Returning early here means a repeated call sends no state-change event.
    if (on == lowered) return;
    lowered = on;
    setFrameShadow(on ? QFrame::Sunken : QFrame::Raised);
    update();
    // The event names the flags that changed, and they are the two the interface derives from
    // lowered.
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QColor SwitchPanel::faceColor() const {
    // An invalid face colour, which is the default, uses the palette's button colour.
    return face.isValid() ? face : palette().color(QPalette::Button);
}

void SwitchPanel::setFaceColor(const QColor& color) {
    if (color == face) return;
    face = color;
    update();
}

QSize SwitchPanel::sizeHint() const {
    const QFontMetrics fm(font());
    // The caption plus 16 pixels across and 10 down. For example, a caption 60 pixels wide in a
    // font 15 pixels high gives 76 by 25.
    return {fm.horizontalAdvance(text) + 16, fm.height() + 10};
}

QSize SwitchPanel::minimumSizeHint() const {
    // Layouts cannot squeeze the panel below the size its caption needs.
    return sizeHint();
}

void SwitchPanel::paintEvent(QPaintEvent* event) {
    {
        // The painter lives in an inner scope so it ends before QFrame::paintEvent opens its own
        // painter on the same widget.
        QPainter p(this);
        p.fillRect(rect(), faceColor());
        p.setPen(palette().color(QPalette::ButtonText));
        // The caption moves one pixel down and right while lowered, as a pressed key does.
        const QRect r = lowered ? rect().translated(1, 1) : rect();
        p.drawText(r, Qt::AlignCenter, text);
        if (hasFocus()) {
            QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The ring sits 4 pixels in, inside the 2-pixel bevel; the far edges use one more for
            // the same reason as a one-pixel rectangle's far edge.
            p.drawRect(rect().adjusted(4, 4, -5, -5));
        }
    }
    QFrame::paintEvent(event); // the bevel over the face
}

void SwitchPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Records that the left-button press started on this panel; a release then counts only when it
    // follows such a press.
    pressed = true;
    event->accept();
}

void SwitchPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    pressed = false;
    event->accept();
    // Releasing outside the panel cancels the click, as on an ordinary button.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

void SwitchPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit clicked();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}
