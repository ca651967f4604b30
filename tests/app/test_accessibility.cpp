// What assistive technology reads of the program: a walk over every window's widgets that
// fails on any control a person can operate or read without an accessible name or readable
// text, and the controls whose reading follows the state: the status panels, the connection
// dialog's panels and LED, the overview's blocks and the About box's version label.
#include "FAbout.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "FakeClock.h"
#include "Fchannelmodify.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "Lmyled.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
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
// list) are reached through their
// owner, which carries the name.
bool partOfAnother(QWidget* w) {
    if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
    // A combo box's drop-down list lives in a popup window of its own.
    if (w->window()->windowType() == Qt::Popup) return true;
    QWidget* p = w->parentWidget();
    if (p == nullptr) return false;
    if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) return true;
    if (qobject_cast<QTabWidget*>(p) && qobject_cast<QTabBar*>(w)) return true;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
        return w == area->viewport() || qobject_cast<QScrollBar*>(w) != nullptr;
    return p->objectName().startsWith(QLatin1String("qt_scrollarea"));
}

bool operable(QWidget* w) {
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

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFrmain> w;

  private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        dir = std::make_unique<QTemporaryDir>();
        w = std::make_unique<TFrmain>(nullptr, dir->path());
        w->session.setManualTicks(true);
    }
    void cleanup() {
        w.reset();
        dir.reset();
        clock.reset();
    }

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
        QTest::newRow("Input A gain") << "StaticText1" << "Input A gain" << int(Qt::Key_Return) << 0;
        QTest::newRow("Input B delay") << "StaticText10" << "Input B delay" << int(Qt::Key_Space) << 1;
        QTest::newRow("Input B PEQ") << "StaticText6" << "Input B PEQ" << int(Qt::Key_Enter) << 4;
        QTest::newRow("Sum 2") << "StaticText35" << "Sum 2" << int(Qt::Key_Space) << 0;
        QTest::newRow("Output 1 crossover") << "StaticText98" << "Output 1 crossover"
                                            << int(Qt::Key_Return) << 5;
        QTest::newRow("Output 3 PEQ") << "StaticText21" << "Output 3 PEQ" << int(Qt::Key_Space) << 7;
        QTest::newRow("Output 4 source") << "StaticText25" << "Output 4 source"
                                         << int(Qt::Key_Return) << 0;
        QTest::newRow("Output 6 limiter") << "StaticText44" << "Output 6 limiter"
                                          << int(Qt::Key_Space) << 2;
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
