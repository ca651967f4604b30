/*
 * Implements a label that acts as a web link. Its text, underlined in blue, shows the address.
 * Mouse release inside it, Return, Enter, Space and the accessible press action all call
 * activate(), which emits clicked() and then passes the address to the open function, the
 * desktop's URL handler by default. A factory, installed once, presents it to assistive technology
 * as a link whose value is the address.
 */
#include "UnlURLLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

namespace {

// The label as assistive technology sees it: a link whose press action opens it.
class UrlLabelAccessible final : public QAccessibleWidget {
  public:
    explicit UrlLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Link) {}
    QString text(QAccessible::Text t) const override {
        // Without an accessible name, the displayed text names the link.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text();
        // The value is the stored address, not whatever text the label shows.
        if (t == QAccessible::Value) return static_cast<TUnlURLLabel*>(widget())->URL();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // A disabled label ignores the press action.
            if (widget()->isEnabled()) static_cast<TUnlURLLabel*>(widget())->activate();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

QAccessibleInterface* urlLabelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TUnlURLLabel") && object != nullptr && object->isWidgetType())
        return new UrlLabelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TUnlURLLabel::TUnlURLLabel(QWidget* parent) : QLabel(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(urlLabelFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The default opener hands the address to the desktop's URL handler; open can be replaced, and
    // cleared, which leaves only the signal.
    open = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
}

void TUnlURLLabel::SetURL(const QString& address) {
    url = address;
    setText(address);
    // An empty address still gives the link a name.
    setAccessibleName(address.isEmpty() ? QStringLiteral("Web address")
                                        : address + QStringLiteral(": web address"));
}

// Emits clicked() before opening, so listeners run even when open is unset.
void TUnlURLLabel::activate() {
    emit clicked();
    if (open) open(url);
}

void TUnlURLLabel::mouseReleaseEvent(QMouseEvent* e) {
    // Counts only a left-button release inside the label, so dragging off it cancels.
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
