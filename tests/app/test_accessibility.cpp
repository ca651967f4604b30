// What assistive technology reads of the program: a walk over every window's widgets that
// fails on any control a person can operate or read without an accessible name or readable
// text, on an operable control that offers no action (or value) or hides the state it has,
// and on a name that does not begin with the text the control shows; and the controls whose
// reading follows the state: the status panels, the connection dialog's panels and LED, the
// overview's blocks and the About box's version label.
#include "FAbout.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Fchannelmodify.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "LedBar.h"
#include "Lmyled.h"
#include "PresetCell.h"
#include "ProgramFixture.h"
#include "SwitchPanel.h"
#include "UpDown.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

QString spoken(QWidget* w, QAccessible::Text t = QAccessible::Name) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(t).trimmed() : QString();
}

// Qt's own parts of a composite control (a spin box's line edit, a scroll area's bars and
// viewport, a tab widget's bar, a tool bar's extension button, a combo box's drop-down
// list, a table's headers) are reached through their owner, which carries the name.
bool partOfAnother(QWidget* w) {
    if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
    // A combo box's drop-down list lives in a popup window of its own.
    if (w->window()->windowType() == Qt::Popup) return true;
    QWidget* p = w->parentWidget();
    if (p == nullptr) return false;
    if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) return true;
    if (qobject_cast<QTabWidget*>(p) && qobject_cast<QTabBar*>(w)) return true;
    // A table's headers and corner button: its cells' headers as the table reads them.
    if (qobject_cast<QTableView*>(p) &&
        (qobject_cast<QHeaderView*>(w) ||
         qstrcmp(w->metaObject()->className(), "QTableCornerButton") == 0))
        return true;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
        return w == area->viewport() || qobject_cast<QScrollBar*>(w) != nullptr;
    return p->objectName().startsWith(QLatin1String("qt_scrollarea"));
}

bool operable(QWidget* w) {
    // The program's own controls that take no Tab stop of their own: a stepper is driven
    // from its box, and of the preset cells only one at a time is a Tab stop.
    if (qobject_cast<LUpDown*>(w) || qobject_cast<PresetCell*>(w)) return true;
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) ||
        qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w))
        return true;
    if (auto* box = qobject_cast<QGroupBox*>(w)) return box->isCheckable();
    // Anything else the keyboard reaches is a control too (the program's own ones).
    return (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QTabWidget*>(w) &&
           !qobject_cast<QTabBar*>(w);
}

bool readable(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return !label->text().trimmed().isEmpty() || !label->pixmap().isNull();
    if (qobject_cast<QProgressBar*>(w) || qobject_cast<QLCDNumber*>(w)) return true;
    // The program's own leaf widgets draw what they show (LEDs, meters, plots).
    const bool ownClass = w->metaObject()->className()[0] != 'Q';
    return ownClass && w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Every widget under root (root included) that must be named but is not, as
// "window / object name (class)".
QStringList unnamed(QWidget* root) {
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    QStringList missing;
    for (QWidget* w : all) {
        if (w->isWindow() || partOfAnother(w)) continue;
        if (!operable(w) && !readable(w)) continue;
        if (!spoken(w).isEmpty()) continue;
        missing << QStringLiteral("%1 / %2 (%3)")
                       .arg(w->window()->objectName(), w->objectName(),
                            QString::fromLatin1(w->metaObject()->className()));
    }
    return missing;
}

// Widgets the walks look at: named ones under root (root included), their helpers left out.
QList<QWidget*> walked(QWidget* root) {
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    QList<QWidget*> out;
    for (QWidget* w : all)
        if (!w->isWindow() && !partOfAnother(w)) out << w;
    return out;
}

QString describe(QWidget* w) {
    return QStringLiteral("%1 / %2 (%3)")
        .arg(w->window()->objectName(), w->objectName(),
             QString::fromLatin1(w->metaObject()->className()));
}

// The actions a control offers beyond taking the focus.
QStringList actionsOf(QAccessibleInterface* iface) {
    QAccessibleActionInterface* actions = iface->actionInterface();
    QStringList names = actions ? actions->actionNames() : QStringList();
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    return names;
}

// Whether a control has an on/off state of its own: a checkable button or group, or one of
// the program's controls with a "checked" property.
bool hasCheckedState(QWidget* w, bool* checked) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        *checked = b->isChecked();
        return b->isCheckable();
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        *checked = g->isChecked();
        return g->isCheckable();
    }
    const int index = w->metaObject()->indexOfProperty("checked");
    if (index < 0) return false;
    *checked = w->metaObject()->property(index).read(w).toBool();
    return true;
}

// Operable controls that assistive technology cannot operate: no action, no value and no text
// to edit, or an on/off state it does not report (or reports wrongly).
QStringList inoperable(QWidget* root) {
    QStringList faults;
    for (QWidget* w : walked(root)) {
        // A disabled control offers nothing until it is enabled again.
        if (!operable(w) || !w->isEnabled()) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (iface == nullptr) {
            faults << describe(w) + QStringLiteral(": not accessible");
            continue;
        }
        const bool handled =
            !actionsOf(iface).isEmpty() || iface->valueInterface() != nullptr ||
            iface->editableTextInterface() != nullptr || iface->tableInterface() != nullptr ||
            iface->role() == QAccessible::List || iface->role() == QAccessible::Tree;
        if (!handled) faults << describe(w) + QStringLiteral(": no action");
        bool checked = false;
        if (hasCheckedState(w, &checked)) {
            const QAccessible::State st = iface->state();
            if (!st.checkable)
                faults << describe(w) + QStringLiteral(": state not reported");
            else if (bool(st.checked) != checked)
                faults << describe(w) + QStringLiteral(": state reads wrong");
        }
    }
    return faults;
}

// The text a control shows, as a person would say it: mnemonics and runs of spaces gone, in
// lower case (voice control does not hear case).
QString sayable(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1String("\x01"), QLatin1String("&"));
    return text.simplified().toLower();
}

QString shownText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return Qt::mightBeRichText(l->text()) ? QString() : l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->isCheckable() ? g->title() : QString();
    const QVariant caption = w->property("caption");
    return caption.isValid() ? caption.toString() : QString();
}

// Controls and texts whose accessible name does not begin with what they show, so a person
// who says what they see is not understood.
QStringList misnamed(QWidget* root) {
    QStringList faults;
    for (QWidget* w : walked(root)) {
        if (!operable(w) && !readable(w)) continue;
        const QString shown = sayable(shownText(w));
        if (shown.isEmpty()) continue;
        const QString name = spoken(w);
        if (!sayable(name).startsWith(shown))
            faults << QStringLiteral("%1: shows \"%2\", named \"%3\"")
                          .arg(describe(w), shownText(w), name);
    }
    return faults;
}

// A control of the program's own kind with an on/off state and a click, made here without
// anything for assistive technology.
class BareSwitch : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool checked READ isOn)
  public:
    explicit BareSwitch(QWidget* parent) : QFrame(parent) { setFocusPolicy(Qt::StrongFocus); }
    bool isOn() const { return true; }
};

} // namespace

class TestAccessibility : public QObject, ProgramFixture {
    Q_OBJECT

  private slots:
    void init() {
        restart();
        openWindow();
    }
    void cleanup() { close(); }

    void everyControlOfEveryWindowIsNamed() {
        // The main window holds every window created at start; the dialogs made on demand
        // are walked on their own.
        QStringList missing = unnamed(w.get());
        TfmAbout about(TFrmain::mainCaption());
        missing += unnamed(&about);
        TChannelMod channels(nullptr, nullptr);
        missing += unnamed(&channels);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
    }

    void everyOperableControlCanBeOperatedAndShowsItsState() {
        QStringList faults = inoperable(w.get());
        TfmAbout about(TFrmain::mainCaption());
        faults += inoperable(&about);
        TChannelMod channels(nullptr, nullptr);
        faults += inoperable(&channels);
        for (const QString& fault : faults)
            qWarning().noquote() << fault; // the failure message alone would be cut short
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    void everyNameBeginsWithWhatTheControlShows() {
        QStringList faults = misnamed(w.get());
        TfmAbout about(TFrmain::mainCaption());
        faults += misnamed(&about);
        TChannelMod channels(nullptr, nullptr);
        faults += misnamed(&channels);
        for (const QString& fault : faults)
            qWarning().noquote() << fault; // the failure message alone would be cut short
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    void theWalksCatchWhatAssistiveTechnologyCannotUse() {
        QWidget host;
        host.setObjectName(QStringLiteral("host"));
        // A box named in other words than its text, and one whose name adds words after it.
        auto* renamed = new QCheckBox(QStringLiteral("INCLUDE INPUTEQ"), &host);
        renamed->setObjectName(QStringLiteral("renamed"));
        renamed->setAccessibleName(QStringLiteral("Include input equalisers"));
        auto* extended = new QCheckBox(QStringLiteral("INCLUDE  OUTPUTEQ"), &host);
        extended->setObjectName(QStringLiteral("extended"));
        extended->setAccessibleName(QStringLiteral("Include outputEQ on the Global page"));
        // A switch of our own kind that assistive technology knows nothing of.
        auto* bare = new BareSwitch(&host);
        bare->setObjectName(QStringLiteral("bare"));
        bare->setAccessibleName(QStringLiteral("Mute"));
        auto* sw = new SwitchPanel(QStringLiteral("MUTE"), &host);
        sw->setObjectName(QStringLiteral("switch"));
        sw->setAccessibleName(QStringLiteral("MUTE Output 1"));

        QCOMPARE(misnamed(&host), QStringList{QStringLiteral(
                                      "host / renamed (QCheckBox): shows \"INCLUDE INPUTEQ\", "
                                      "named \"Include input equalisers\"")});
        QCOMPARE(inoperable(&host),
                 (QStringList{QStringLiteral("host / bare (BareSwitch): no action"),
                              QStringLiteral("host / bare (BareSwitch): state "
                                             "not reported")}));
        // Named as it shows, the box passes; the switch panel was never reported.
        renamed->setAccessibleName(QStringLiteral("INCLUDE INPUTEQ"));
        QVERIFY(misnamed(&host).isEmpty());
        sw->setAccessibleName(QStringLiteral("Output 1 MUTE"));
        QCOMPARE(misnamed(&host),
                 QStringList{QStringLiteral("host / switch (SwitchPanel): shows \"MUTE\", named "
                                            "\"Output 1 MUTE\"")});
    }

    void theWalkCatchesAnUnnamedControl() {
        // The rule itself: a control with no name and no text is reported, a label with text
        // is not, an empty label has nothing to read.
        QWidget host;
        host.setObjectName(QStringLiteral("host"));
        auto* edit = new QLineEdit(&host);
        edit->setObjectName(QStringLiteral("bare"));
        auto* label = new QLabel(QStringLiteral("Level"), &host);
        label->setObjectName(QStringLiteral("caption"));
        new QLabel(&host);
        QCOMPARE(unnamed(&host), QStringList{QStringLiteral("host / bare (QLineEdit)")});
        edit->setAccessibleName(QStringLiteral("Level"));
        QVERIFY(unnamed(&host).isEmpty());
    }

    void statusPanelsReadTheirText() {
        auto* state = w->findChild<QLabel*>(QStringLiteral("stBarPanel3"));
        QVERIFY(state);
        w->ShowOnlineState(1);
        QCOMPARE(spoken(state), QStringLiteral("OnLine"));
        w->ShowOnlineState(0);
        QCOMPARE(spoken(state), QStringLiteral("OffLine"));
        auto* notice = w->findChild<QLabel*>(QStringLiteral("stBarPanel0"));
        QCOMPARE(spoken(notice), TFrmain::offlineNotice());
    }

    void connectionDialogReadsItsState() {
        TFremote* dlg = w->Fremote;
        auto* state = dlg->findChild<QLabel*>(QStringLiteral("stbPanel3"));
        auto* error = dlg->findChild<QLabel*>(QStringLiteral("stbPanel4"));
        QVERIFY(state && error);
        dlg->RefreshState();
        QCOMPARE(spoken(state), QStringLiteral("Off"));
        dlg->OnSocketError(QStringLiteral("Connection refused"));
        QCOMPARE(spoken(error), QStringLiteral("Connection refused"));

        auto* led = dlg->findChild<LMyLed*>();
        QVERIFY(led);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(led);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Indicator);
        QVERIFY(!spoken(led).isEmpty());
        QCOMPARE(spoken(led, QAccessible::Value), QStringLiteral("Off"));
        QVERIFY(!iface->state().checked);
        led->SetOn(true);
        QCOMPARE(spoken(led, QAccessible::Value), QStringLiteral("On"));
        QVERIFY(iface->state().checked);
    }

    void overviewBlocksAreFocusableNamedAndOpenTheEditor_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("Input A gain") << "StaticText1"
                                      << "Gain: Input A gain" << int(Qt::Key_Return) << 0;
        QTest::newRow("Input B delay") << "StaticText10"
                                       << "Delay: Input B delay" << int(Qt::Key_Space) << 1;
        QTest::newRow("Input B PEQ") << "StaticText6"
                                     << "PEQ: Input B PEQ" << int(Qt::Key_Enter) << 4;
        QTest::newRow("Sum 2") << "StaticText35"
                               << "SUM2: Sum 2" << int(Qt::Key_Space) << 0;
        QTest::newRow("Output 1 crossover")
            << "StaticText98"
            << "Xover: Output 1 crossover" << int(Qt::Key_Return) << 5;
        QTest::newRow("Output 3 PEQ") << "StaticText21"
                                      << "PEQ: Output 3 PEQ" << int(Qt::Key_Space) << 7;
        QTest::newRow("Output 4 source") << "StaticText25"
                                         << "Sel: Output 4 source" << int(Qt::Key_Return) << 0;
        QTest::newRow("Output 6 limiter") << "StaticText44"
                                          << "Limit: Output 6 limiter" << int(Qt::Key_Space) << 2;
    }
    void overviewBlocksAreFocusableNamedAndOpenTheEditor() {
        QFETCH(QString, block);
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, page);
        TQZM418Device* overview = w->QZM418Device;
        auto* b = overview->findChild<QLabel*>(block);
        QVERIFY(b);
        QVERIFY(b->focusPolicy() & Qt::TabFocus);
        QCOMPARE(spoken(b), name);
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->role(), QAccessible::Button);
        QVERIFY(!w->fmXover418Form->isVisible());
        QTest::keyClick(b, Qt::Key(key));
        QVERIFY(w->fmXover418Form->isVisible());
        QCOMPARE(w->fmXover418Form->currentPage(), page);
    }

    void overviewBlockPressActionOpensTheEditor() {
        auto* b = w->QZM418Device->findChild<QLabel*>(QStringLiteral("StaticText27"));
        QAccessibleActionInterface* action =
            QAccessible::queryAccessibleInterface(b)->actionInterface();
        QVERIFY(action);
        action->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(w->fmXover418Form->isVisible());
        QCOMPARE(w->fmXover418Form->currentPage(), 8); // Output 4's page
    }

    void aboutVersionLabelIsNamedByWhatItShows() {
        TfmAbout about(TFrmain::mainCaption());
        about.show();
        QCOMPARE(about.versionLabel()->text(), QStringLiteral("Ver1.9.7"));
        QCOMPARE(spoken(about.versionLabel()), QStringLiteral("Ver1.9.7"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
