/*
 * Presents a preset cell as a keyboard-usable button. Among the cells of one parent only one is a
 * Tab stop at a time: a cell that gains focus makes itself the Tab stop and demotes its siblings.
 * Arrow keys move the focus along the focus chain, Home and End jump to the first and last
 * sibling, and activation keys and the accessible press action all go through activate(). A
 * factory, installed once when the first cell is constructed, gives assistive technology a button
 * interface that reads the name and the describe() text.
 */
#include "PresetCell.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

class PresetCellAccessible final : public QAccessibleWidget {
  public:
    explicit PresetCellAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            // An empty accessible name falls back to the caption shown on the cell.
            return cell()->accessibleName().isEmpty() ? cell()->text() : cell()->accessibleName();
        case QAccessible::Description:
            return cell()->description();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // A disabled cell ignores the press action instead of reporting activated().
            if (cell()->isEnabled()) cell()->activate();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

  private:
    PresetCell* cell() const { return static_cast<PresetCell*>(widget()); }
};

QAccessibleInterface* presetCellFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("PresetCell") && object != nullptr && object->isWidgetType())
        return new PresetCellAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

PresetCell::PresetCell(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    // Static local initialisation installs the factory only once, however many cells are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(presetCellFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The first cell of a parent is its Tab stop until another one takes the focus.
    const bool first = parent == nullptr || parent->findChild<PresetCell*>(
                                                QString(), Qt::FindDirectChildrenOnly) == this;
    setFocusPolicy(first ? Qt::StrongFocus : Qt::ClickFocus);
}

// Lists this cell and every other PresetCell directly under the same parent, in child order; a
// cell with no parent has only itself.
QList<PresetCell*> PresetCell::siblings() const {
    if (parentWidget() == nullptr) return {const_cast<PresetCell*>(this)};
    return parentWidget()->findChildren<PresetCell*>(QString(), Qt::FindDirectChildrenOnly);
}

void PresetCell::focusInEvent(QFocusEvent* event) {
    // Only the cell that last had the focus keeps StrongFocus, so Tab enters the strip at that
    // cell.
    for (PresetCell* other : siblings())
        if (other != this) other->setFocusPolicy(Qt::ClickFocus);
    setFocusPolicy(Qt::StrongFocus);
    QLabel::focusInEvent(event);
    // Repaints so the focus ring appears.
    update();
}

void PresetCell::focusEnd(bool last) {
    const QList<PresetCell*> all = siblings();
    // Home and End pick by child order, which can differ from the focus-chain order used by Left
    // and Right.
    if (!all.isEmpty()) (last ? all.last() : all.first())->setFocus(Qt::OtherFocusReason);
}

QString PresetCell::description() const {
    return describe ? describe() : accessibleDescription();
}

void PresetCell::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        activate();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        event->accept();
        focusEnd(event->key() == Qt::Key_End);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right are consumed only when a neighbouring cell exists; at either end of the
        // strip they go on to QLabel.
        if (moveFocus(event->key() == Qt::Key_Right)) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

// The neighbouring cell in the focus chain, when there is one.
bool PresetCell::moveFocus(bool forward) {
    QWidget* next = forward ? nextInFocusChain() : previousInFocusChain();
    auto* cell = qobject_cast<PresetCell*>(next);
    // Stops at the first widget in the chain that is not a cell of the same parent, so the arrows
    // never leave the strip.
    if (cell == nullptr || cell->parentWidget() != parentWidget()) return false;
    cell->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PresetCell::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // The focus shows as a dotted ring inside the frame.
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // The right and bottom insets are one more because a one-pixel rectangle also draws its far
    // edge. On a 40 by 40 cell the ring covers pixels 2 to 37, leaving a two-pixel gap on every
    // side.
    p.drawRect(rect().adjusted(2, 2, -3, -3));
}
