/*
 * Exposes an LFFt response plot to assistive technology as a chart whose children are its widget
 * children followed by one slider per reachable marker. A factory, installed once, builds a
 * PlotAccessible for each plot. That interface registers a MarkerAccessible for a slot the first
 * time the slot is asked for, keeps its id so later calls return the same object, and deletes them
 * all when it is destroyed. Plot and marker actions both end in stepByAction, which calls the
 * plot's StepBlock. NotifyPlotMarker raises focus and value events on these cached marker
 * interfaces.
 */
#include "PlotMarkerAccessible.h"

#include "FFTDraw.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace {

// The four moves a marker offers: increase and decrease change the gain, and the two named actions
// change the frequency. Both the plot and each marker list them.
QStringList markerActions() {
    return {QAccessibleActionInterface::increaseAction(),
            QAccessibleActionInterface::decreaseAction(), HigherFrequencyAction(),
            LowerFrequencyAction()};
}

// Moves marker `slot` of the plot by the named action, as the arrow keys do.
bool stepByAction(LFFt* plot, int slot, const QString& action) {
    // Returns false for a null plot or an unknown action so the caller can hand the action on.
    // StepBlock's second argument is the frequency step and its third the gain step, which matches
    // the key bindings given by keysOf.
    if (plot == nullptr) return false;
    if (action == QAccessibleActionInterface::increaseAction())
        plot->StepBlock(slot, 0, 1);
    else if (action == QAccessibleActionInterface::decreaseAction())
        plot->StepBlock(slot, 0, -1);
    else if (action == HigherFrequencyAction())
        plot->StepBlock(slot, 1, 0);
    else if (action == LowerFrequencyAction())
        plot->StepBlock(slot, -1, 0);
    else
        return false;
    return true;
}

// The key that does the same move by hand; any other action gets an empty list, which the plot
// takes as the cue to ask its base class.
QStringList keysOf(const QString& action) {
    if (action == QAccessibleActionInterface::increaseAction()) return {QStringLiteral("Up")};
    if (action == QAccessibleActionInterface::decreaseAction()) return {QStringLiteral("Down")};
    if (action == HigherFrequencyAction()) return {QStringLiteral("Right")};
    if (action == LowerFrequencyAction()) return {QStringLiteral("Left")};
    return {};
}

// One marker of a plot: a slider-like part that has no object of its own.
class MarkerAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    // The marker has no QObject, so it is identified only by its plot and its slot number.
    MarkerAccessible(LFFt* plot, int slot) : plot(plot), slot(slot) {}

    // The QPointer turns null once the plot is destroyed, so an interface still held by a client
    // reports itself invalid rather than touching freed memory.
    bool isValid() const override { return plot && plot->BlockReachable(slot); }
    QObject* object() const override { return nullptr; }
    // The marker lives in the top-level window of the plot, not in a window of its own.
    QWindow* window() const override { return plot ? plot->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return plot ? QAccessible::queryAccessibleInterface(plot.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!plot) return {};
        switch (t) {
        case QAccessible::Name:
            return plot->BlockName(slot);
        case QAccessible::Value:
            return plot->BlockValueText(slot);
        case QAccessible::Description:
            return QStringLiteral("Left and Right change the frequency, Up and Down the gain");
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!plot) return {};
        // Treats ScreenX and ScreenY as offsets inside PlotRect, so adding the rectangle's
        // top-left gives widget coordinates. For example, a marker drawn at (100, 40) in a plot
        // area that starts at (30, 10) lands at (130, 50) on the widget.
        const QPoint centre(int(plot->ScreenX(plot->GetBlockPos(slot).x())),
                            int(plot->ScreenY(plot->GetBlockPos(slot).y())));
        const QPoint onControl = plot->PlotRect().topLeft() + centre;
        // A 16 by 16 box centred on the marker, in screen coordinates.
        return QRect(plot->mapToGlobal(onControl) - QPoint(8, 8), QSize(16, 16));
    }
    QAccessible::Role role() const override { return QAccessible::Slider; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!plot) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // Only one marker counts as focused: the plot's chosen block, and only while the plot
        // itself holds the keyboard focus.
        s.focused = plot->hasFocus() && plot->FocusedBlock() == slot;
        s.invisible = !plot->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        // setFocus is added only for markers, so a client can choose a marker before it moves it.
        return markerActions() << QAccessibleActionInterface::setFocusAction();
    }
    void doAction(const QString& action) override {
        if (!plot) return;
        // Choosing the block alone does not give the plot the focus, so both steps are needed
        // before the arrow keys and focused state apply to this marker.
        if (action == QAccessibleActionInterface::setFocusAction()) {
            plot->SetFocusedBlock(slot);
            plot->setFocus(Qt::OtherFocusReason);
            return;
        }
        stepByAction(plot, slot, action);
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        return keysOf(action);
    }

  private:
    QPointer<LFFt> plot;
    int slot;
};

// The plot: its widget children first (buttons drawn in its corner), then its reachable
// markers; its own actions move the chosen marker.
class PlotAccessible final : public QAccessibleWidget {
  public:
    explicit PlotAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Chart) {}
    // Each id that is not zero was registered by marker() and belongs to this interface, so it is
    // released here.
    ~PlotAccessible() override {
        for (QAccessible::Id id : ids)
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }

    // The count changes whenever the set of reachable markers changes, so it is worked out again
    // on every call.
    int childCount() const override {
        return QAccessibleWidget::childCount() + int(plot()->ReachableBlocks().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets) return QAccessibleWidget::child(index);
        // Markers follow the widget children. For example, with 2 widget children and reachable
        // slots {0, 3, 5}, index 3 gives at = 1 and so slot 3, while index 5 gives at = 3 and so
        // nullptr.
        const std::vector<int> reachable = plot()->ReachableBlocks();
        const int at = index - widgets;
        if (at < 0 || at >= int(reachable.size())) return nullptr;
        return marker(reachable[size_t(at)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<int> reachable = plot()->ReachableBlocks();
        for (size_t i = 0; i < reachable.size(); ++i) {
            // Only slots that have been registered can match; a marker that was never asked for
            // cannot be the interface passed in.
            const QAccessible::Id id = ids[size_t(reachable[i])];
            if (id != 0 && QAccessible::accessibleInterface(id) == child)
                return QAccessibleWidget::childCount() + int(i);
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* focusChild() const override {
        // Falls back to the widget children when the plot lacks focus or its chosen block cannot
        // be reached.
        if (!plot()->hasFocus() || !plot()->BlockReachable(plot()->FocusedBlock()))
            return QAccessibleWidget::focusChild();
        return marker(plot()->FocusedBlock());
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description && QAccessibleWidget::text(t).isEmpty() &&
            !plot()->ReachableBlocks().empty())
            return QStringLiteral("Choose a marker with its number (H and L: the crossovers); "
                                  "the arrows move it");
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The marker moves are offered only while the chosen block is reachable.
        if (plot()->BlockReachable(plot()->FocusedBlock())) names << markerActions();
        return names;
    }
    void doAction(const QString& action) override {
        // Acts on the chosen block; anything stepByAction does not recognise goes to the base
        // actions.
        if (!stepByAction(plot(), plot()->FocusedBlock(), action))
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        const QStringList keys = keysOf(action);
        return keys.isEmpty() ? QAccessibleWidget::keyBindingsForAction(action) : keys;
    }

    // Gives the same interface for a slot every time. ids is mutable, so this const method can
    // register a slot the first time it is asked for, and slots outside 0..MarkerSlots-1 give
    // nullptr.
    QAccessibleInterface* marker(int slot) const {
        if (slot < 0 || slot >= LFFt::MarkerSlots) return nullptr;
        QAccessible::Id& id = ids[size_t(slot)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new MarkerAccessible(plot(), slot));
        return QAccessible::accessibleInterface(id);
    }

  private:
    LFFt* plot() const { return static_cast<LFFt*>(widget()); }
    mutable std::array<QAccessible::Id, LFFt::MarkerSlots> ids{};
};

// Qt calls factories with the class name, so this matches only objects whose class is LFFt itself
// and not classes derived from it.
QAccessibleInterface* plotFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("LFFt") && object != nullptr && object->isWidgetType())
        return new PlotAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

QString HigherFrequencyAction() {
    return QStringLiteral("Higher frequency");
}

QString LowerFrequencyAction() {
    return QStringLiteral("Lower frequency");
}

void InstallPlotAccessibility() {
    // Static local initialisation runs once, so the factory is installed only once however often
    // this is called.
    static const bool installed = [] {
        QAccessible::installFactory(plotFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void NotifyPlotMarker(LFFt* plot, int slot, QAccessible::Event event) {
    // Does nothing while no assistive client is listening, so no interfaces are created for
    // nothing.
    if (plot == nullptr || !QAccessible::isActive()) return;
    // The cast fails if the plot's interface is not a PlotAccessible, for example when the factory
    // was never installed, and then no event is sent.
    auto* iface = dynamic_cast<PlotAccessible*>(QAccessible::queryAccessibleInterface(plot));
    QAccessibleInterface* marker = iface != nullptr ? iface->marker(slot) : nullptr;
    if (marker == nullptr) return;
    // A value change carries the marker's new value text; every other event is sent as it is.
    if (event == QAccessible::ValueChanged) {
        QAccessibleValueChangeEvent e(marker, plot->BlockValueText(slot));
        QAccessible::updateAccessibility(&e);
        return;
    }
    QAccessibleEvent e(marker, event);
    QAccessible::updateAccessibility(&e);
}
