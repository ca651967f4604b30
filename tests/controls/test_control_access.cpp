// The program's own controls as assistive technology and the keyboard reach them: the switch
// panel, the stepper, the preset cell and the LED bar, each driven through its accessible
// interface (role, actions, state, value) and, where it has one, its keys.
#include "LedBar.h"
#include "PresetCell.h"
#include "SwitchPanel.h"
#include "UpDown.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Asks Qt for the widget's accessibility interface, which is the same view a screen reader
// queries.
QAccessibleInterface* accessible(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

// If the action interface or the named action is missing, QVERIFY2 marks the test as failed and
// returns from this helper only, so the action is never triggered.
void doAction(QWidget* w, const QString& action) {
    QAccessibleActionInterface* actions = accessible(w)->actionInterface();
    QVERIFY2(actions != nullptr, "no action interface");
    QVERIFY2(actions->actionNames().contains(action), qPrintable(action));
    actions->doAction(action);
}

} // namespace

// Every test builds its controls locally, either on the stack or under a local host, so nothing is
// shared between functions or data rows.
class TestControlAccess : public QObject {
    Q_OBJECT
  private slots:
    // --- switch panel ---

    void switchPanelIsAToggleButtonNamedByItsCaption() {
        SwitchPanel panel(QStringLiteral("Bypass"));
        QAccessibleInterface* iface = accessible(&panel);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Bypass"));
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        // The lowered bevel is what assistive technology reads as the checked state.
        panel.setLowered(true);
        QVERIFY(iface->state().checked);
        panel.setLowered(false);
        QVERIFY(!iface->state().checked);
    }

    void switchPanelActionsClickIt_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::newRow("press") << QAccessibleActionInterface::pressAction() << true << 1;
        QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction() << true << 1;
        // A disabled panel ignores the press action: clicked is not emitted, the toggling lambda
        // never runs, and the panel stays unchecked.
        QTest::newRow("press while disabled")
            << QAccessibleActionInterface::pressAction() << false << 0;
    }
    void switchPanelActionsClickIt() {
        QFETCH(QString, action);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        SwitchPanel panel(QStringLiteral("MUTE"));
        panel.setEnabled(enabled);
        // The owner decides: here a click toggles the bevel, as the mute panels do.
        connect(&panel, &SwitchPanel::clicked, &panel,
                [&panel] { panel.setLowered(!panel.isLowered()); });
        QSignalSpy spy(&panel, &SwitchPanel::clicked);
        doAction(&panel, action);
        QCOMPARE(spy.count(), clicks);
        // The checked state follows the lowered flag that the lambda flips, so one click reads as
        // checked and none reads as unchecked.
        QCOMPARE(bool(accessible(&panel)->state().checked), clicks == 1);
    }

    // --- stepper ---

    void stepperIsASpinBoxWithItsValue() {
        LUpDown stepper;
        stepper.SetRange(0, 180);
        stepper.SetPosition(156);
        QAccessibleInterface* iface = accessible(&stepper);
        QCOMPARE(iface->role(), QAccessible::SpinBox);
        QAccessibleValueInterface* value = iface->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 156);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 180);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("156"));
        // valueText changes only the text that is read out: 156 * 0.5 - 90 gives -12.0, formatted
        // as "-12.0dB", while currentValue stays the integer 156.
        stepper.valueText = [](int v) { return QString::asprintf("%4.1fdB", v * 0.5 - 90); };
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("-12.0dB"));
    }

    void stepperActionsStepWithinTheRange_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("position");
        // asked lists every position handed to Changing, in order; an empty list means the owner
        // was never consulted.
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("increase") << 5 << QAccessibleActionInterface::increaseAction() << 6
                                  << QList<int>{6};
        QTest::newRow("decrease") << 5 << QAccessibleActionInterface::decreaseAction() << 4
                                  << QList<int>{4};
        // At an end a click still asks with the end position, as the buttons do.
        QTest::newRow("increase at the top")
            << 10 << QAccessibleActionInterface::increaseAction() << 10 << QList<int>{10};
    }
    void stepperActionsStepWithinTheRange() {
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, position);
        QFETCH(QList<int>, asked);
        LUpDown stepper;
        stepper.SetRange(0, 10);
        stepper.SetPosition(start);
        QList<int> seen;
        // Changing is consulted before any move, and returning true lets the move go ahead.
        stepper.Changing = [&seen](int p) {
            seen << p;
            return true;
        };
        doAction(&stepper, action);
        QCOMPARE(stepper.Position(), position);
        QCOMPARE(seen, asked);
    }

    void stepperRefusedByItsOwnerStays() {
        LUpDown stepper;
        stepper.SetRange(0, 10);
        stepper.SetPosition(3);
        // Refusing blocks both paths, the increase action and a direct value set. Position stays 3
        // and Click is never emitted.
        stepper.Changing = [](int) { return false; };
        QSignalSpy clicks(&stepper, &LUpDown::Click);
        doAction(&stepper, QAccessibleActionInterface::increaseAction());
        accessible(&stepper)->valueInterface()->setCurrentValue(8);
        QCOMPARE(stepper.Position(), 3);
        QCOMPARE(clicks.count(), 0);
    }

    void stepperValueSetIsOneAskedChange() {
        LUpDown stepper;
        stepper.SetRange(0, 99);
        stepper.SetPosition(3);
        QList<int> seen;
        stepper.Changing = [&seen](int p) {
            seen << p;
            return true;
        };
        // A jump from 3 to 40 is a single request for 40, not a series of single steps.
        accessible(&stepper)->valueInterface()->setCurrentValue(40);
        QCOMPARE(stepper.Position(), 40);
        QCOMPARE(seen, QList<int>{40});
    }

    void keysInTheBuddyBoxStep_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<QString>("text"); // what the box shows afterwards
        // Stepping keys are taken by the stepper and never reach the text, so the box still reads
        // "typed".
        QTest::newRow("up") << 50 << int(Qt::Key_Up) << 51 << QList<int>{51} << "typed";
        QTest::newRow("down") << 50 << int(Qt::Key_Down) << 49 << QList<int>{49} << "typed";
        // One page is 10 in these rows: from 50, Page Up gives 60 and Page Down gives 40.
        QTest::newRow("page up") << 50 << int(Qt::Key_PageUp) << 60 << QList<int>{60} << "typed";
        QTest::newRow("page down")
            << 50 << int(Qt::Key_PageDown) << 40 << QList<int>{40} << "typed";
        QTest::newRow("page up stops at the top")
            << 175 << int(Qt::Key_PageUp) << 180 << QList<int>{180} << "typed";
        QTest::newRow("page down at the bottom")
            << 0 << int(Qt::Key_PageDown) << 0 << QList<int>{} << "typed";
        // Other keys edit the text as usual.
        QTest::newRow("a digit") << 50 << int(Qt::Key_7) << 50 << QList<int>{} << "typed7";
    }
    void keysInTheBuddyBoxStep() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, position);
        QFETCH(QList<int>, asked);
        QFETCH(QString, text);
        QWidget host;
        auto* box = new QLineEdit(QStringLiteral("typed"), &host);
        auto* stepper = new LUpDown(&host);
        stepper->SetRange(0, 180);
        stepper->SetPosition(start);
        // Through setBuddy the stepper handles keys sent to the box; neither widget needs to be
        // shown for this.
        stepper->setBuddy(box);
        QList<int> seen;
        stepper->Changing = [&seen](int p) {
            seen << p;
            return true;
        };
        // The key goes to the box, not to the stepper.
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(stepper->Position(), position);
        QCOMPARE(seen, asked);
        QCOMPARE(box->text(), text);
    }

    // --- preset cell ---

    void presetCellIsAButtonThatReadsItsState() {
        QWidget host;
        auto* cell = new PresetCell(QStringLiteral("5"), &host);
        // The accessible name comes from setAccessibleName and not from the caption "5".
        cell->setAccessibleName(QStringLiteral("5: user preset U05"));
        QString state = QStringLiteral("empty");
        // describe is called on every read of the description, so changing state later shows up
        // without telling the cell.
        cell->describe = [&state] { return state; };
        QAccessibleInterface* iface = accessible(cell);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("5: user preset U05"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("empty"));
        state = QStringLiteral("stored, current");
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("stored, current"));
    }

    void presetCellActivates_data() {
        QTest::addColumn<int>("key"); // 0: the press action
        QTest::addColumn<int>("activations");
        QTest::newRow("press action") << 0 << 1;
        QTest::newRow("space") << int(Qt::Key_Space) << 1;
        QTest::newRow("return") << int(Qt::Key_Return) << 1;
        QTest::newRow("enter") << int(Qt::Key_Enter) << 1;
        // Only Space, Return, Enter and the press action activate a cell; other keys emit nothing.
        QTest::newRow("a letter") << int(Qt::Key_A) << 0;
    }
    void presetCellActivates() {
        QFETCH(int, key);
        QFETCH(int, activations);
        PresetCell cell(QStringLiteral("3"));
        QSignalSpy spy(&cell, &PresetCell::activated);
        if (key == 0)
            doAction(&cell, QAccessibleActionInterface::pressAction());
        else
            QTest::keyClick(&cell, Qt::Key(key));
        QCOMPARE(spy.count(), activations);
    }

    void presetCellsAreOneTabStopAndArrowsMoveAmongThem_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("left") << 2 << int(Qt::Key_Left) << 1;
        // Home and End jump to the first cell (0) and the last (4), whichever cell they start
        // from.
        QTest::newRow("home") << 3 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 1 << int(Qt::Key_End) << 4;
        // At the ends the arrows leave the focus where it is.
        QTest::newRow("left at the first") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("right at the last") << 4 << int(Qt::Key_Right) << 4;
    }
    void presetCellsAreOneTabStopAndArrowsMoveAmongThem() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        // The strip of five cells sits between two line edits, so Tab can be checked both entering
        // and leaving it.
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        row->addWidget(before);
        auto* strip = new QWidget(&window);
        auto* stripRow = new QHBoxLayout(strip);
        QList<PresetCell*> cells;
        for (int i = 0; i < 5; ++i) {
            cells << new PresetCell(QString::number(i), strip);
            stripRow->addWidget(cells.last());
        }
        row->addWidget(strip);
        auto* after = new QLineEdit(&window);
        row->addWidget(after);
        window.show();
        window.activateWindow();
        // Key focus and Tab traversal need the window to be active, not just shown.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        cells[from]->setFocus();
        QTest::keyClick(cells[from], Qt::Key(key));
        // The arrow keys only move focus; nothing in this test activates a cell.
        QVERIFY(cells[to]->hasFocus());
        // Only the focused cell is a Tab stop: Tab from the box before lands on it, and the
        // next Tab leaves the strip.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(cells[to]->hasFocus());
        QTest::keyClick(cells[to], Qt::Key_Tab);
        QVERIFY(after->hasFocus());
    }

    // --- LED bar ---

    void ledBarReadsItsLevel_data() {
        QTest::addColumn<int>("segments");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        // A bar with several segments reads as a progress bar with "lit of total" and is never
        // checked.
        QTest::newRow("input meter, 7 lit")
            << 8 << 7 << int(QAccessible::ProgressBar) << "7 of 8" << false;
        QTest::newRow("output meter, dark")
            << 6 << 0 << int(QAccessible::ProgressBar) << "0 of 6" << false;
        // A single-segment bar reads as an indicator lamp with On or Off, and it is checked while
        // lit.
        QTest::newRow("clip lamp lit") << 1 << 1 << int(QAccessible::Indicator) << "On" << true;
        QTest::newRow("limit lamp dark") << 1 << 0 << int(QAccessible::Indicator) << "Off" << false;
    }
    void ledBarReadsItsLevel() {
        QFETCH(int, segments);
        QFETCH(int, position);
        QFETCH(int, role);
        QFETCH(QString, value);
        QFETCH(bool, checked);
        // The length of the colour vector sets the segment count, which is also the accessible
        // maximum.
        LedBar bar(QVector<QColor>(segments, Qt::green));
        bar.setPosition(position);
        QAccessibleInterface* iface = accessible(&bar);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Value), value);
        QCOMPARE(bool(iface->state().checked), checked);
        QVERIFY(iface->valueInterface());
        // The current value is the number of lit segments, so a lamp's range is 0 to 1.
        QCOMPARE(iface->valueInterface()->currentValue().toInt(), position);
        QCOMPARE(iface->valueInterface()->maximumValue().toInt(), segments);
    }
};

// QTEST_MAIN supplies the QApplication that widgets and QAccessible require.
QTEST_MAIN(TestControlAccess)
#include "test_control_access.moc"
