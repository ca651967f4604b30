// Tab in every window: from any control, Tab goes round every control a person operates, each
// once, in the order a reader meets them, and comes back where it began; Shift+Tab goes round
// the same way backwards. Nothing is left out and nothing keeps the focus.
#include "EqImportDialog.h"
#include "FNewUnit.h"
#include "FQZm418.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "Fchannelmodify.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "ProgramFixture.h"
#include "TransferProgressWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QString label(QWidget* w) {
    if (w == nullptr) return QStringLiteral("<nothing>");
    return w->objectName().isEmpty()
               ? QString::fromLatin1(w->metaObject()->className()) + ":" + w->accessibleName()
               : w->objectName();
}

// Every control of the window that Tab should reach: shown, enabled, taking the focus by
// Tab, and not a part of another control (a combo box's or spin box's own line edit).
QStringList tabStops(QWidget* window) {
    QStringList stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() != nullptr) continue;
        QWidget* p = w->parentWidget();
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) continue;
        stops << label(w);
    }
    return stops;
}

struct Walk {
    QStringList names;   // from the start, each control once
    bool closed = false; // came back to the start
};

// Tab (or Shift+Tab) from start until the focus comes back to it; a control met twice (a
// trap) or a focus that leaves the window ends the walk with it in angle brackets.
Walk walkTab(QWidget* window, QWidget* start, bool back) {
    start->setFocus(Qt::TabFocusReason);
    Walk walk;
    walk.names << label(start);
    QList<QWidget*> seen{start};
    for (int i = 0; i < 400; ++i) {
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr) break;
        if (back)
            QTest::keyClick(now, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(now, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == start) {
            walk.closed = true;
            break;
        }
        if (next == nullptr || next->window() != window || seen.contains(next)) {
            walk.names << QStringLiteral("<%1>").arg(label(next));
            break;
        }
        seen << next;
        walk.names << label(next);
    }
    return walk;
}

} // namespace

class TestTabOrder : public QObject, ProgramFixture {
    Q_OBJECT

    // The window on show and active, Tab and Shift+Tab from start each back to it, and every
    // Tab stop of the window reached on the way.
    void walkRound(QWidget* window, QWidget* start, Walk& forth, Walk& back) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        forth = walkTab(window, start, false);
        QVERIFY2(forth.closed, qPrintable(forth.names.join(QLatin1Char(' '))));
        QStringList stops = tabStops(window);
        QStringList reached = forth.names;
        stops.sort();
        reached.sort();
        QCOMPARE(reached, stops);
        back = walkTab(window, start, true);
        QVERIFY2(back.closed, qPrintable(back.names.join(QLatin1Char(' '))));
    }

    // The round in the expected order forwards, and the same round backwards.
    void checkWindow(QWidget* window, const QStringList& expected) {
        QVERIFY(!expected.isEmpty());
        auto* start = window->findChild<QWidget*>(expected.first());
        QVERIFY2(start, qPrintable(expected.first()));
        Walk forth, back;
        walkRound(window, start, forth, back);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(forth.names, expected);
        QStringList reversed{expected.first()};
        for (auto it = expected.crbegin(); it != expected.crend() - 1; ++it)
            reversed << *it;
        QCOMPARE(back.names, reversed);
    }

  private slots:
    void init() {
        restart();
        openWindow();
    }
    void cleanup() { close(); }

    void tabGoesRoundEveryControlInLayoutOrder_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("expected");
        // Off line: the tool bar's buttons that work now, then the note's Connect… button.
        QTest::newRow("main window")
            << "main" << QStringList{"bnNew", "bnOption", "btnStartConnect"};
        // Along the signal path: each input's gain, PEQ and delay, the two sums, then each
        // output's row from its source to its limiter.
        QStringList blocks{"StaticText1", "StaticText5",  "StaticText9",  "StaticText2",
                           "StaticText6", "StaticText10", "StaticText32", "StaticText35"};
        const char* const outputs[6][6] = {{"StaticText7", "StaticText12", "StaticText98",
                                            "StaticText13", "StaticText14", "StaticText15"},
                                           {"StaticText4", "StaticText11", "StaticText99",
                                            "StaticText16", "StaticText17", "StaticText18"},
                                           {"StaticText19", "StaticText21", "StaticText20",
                                            "StaticText22", "StaticText23", "StaticText30"},
                                           {"StaticText25", "StaticText27", "StaticText26",
                                            "StaticText28", "StaticText29", "StaticText24"},
                                           {"StaticText31", "StaticText34", "StaticText33",
                                            "StaticText36", "StaticText37", "StaticText38"},
                                           {"StaticText39", "StaticText41", "StaticText40",
                                            "StaticText42", "StaticText43", "StaticText44"}};
        for (const auto& row : outputs)
            for (const char* name : row)
                blocks << QString::fromLatin1(name);
        QTest::newRow("overview") << "overview" << blocks;
        // The address's four fields, the port, Connect, Exit.
        QTest::newRow("connection dialog")
            << "connection" << QStringList{"ipField1", "ipField2", "ipField3",    "ipField4",
                                           "edport",   "btncon",   "SpeedButton2"};
        QTest::newRow("preset name dialog") << "name" << QStringList{"edName", "btnOK", "bnCancel"};
        // Its unit number box is shown disabled: nothing to operate there.
        QTest::newRow("new unit dialog")
            << "new unit" << QStringList{"edName", "btnOK", "btnCancle"};
        // The inputs' row, the outputs' two rows of three, then the buttons.
        QTest::newRow("channel names dialog")
            << "channel names"
            << QStringList{"edinputA", "edinputB", "edoput1", "edoput2",   "edoput3",
                           "edoput4",  "edoput5",  "edoput6", "btnmodify", "btnexit"};
        // Cancel is the one control of a progress window.
        QTest::newRow("preset progress") << "process" << QStringList{"bnCancel"};
        QTest::newRow("single preset progress") << "single process" << QStringList{"bnCancel"};
        QTest::newRow("all presets progress") << "updown" << QStringList{"bnCancel"};
        // The report, then the buttons below it from left to right (added by the test).
        QTest::newRow("equaliser import") << "import" << QStringList{"edImportReport"};
        QTest::newRow("equaliser import, choosing the file's channel")
            << "import, channels" << QStringList{"cbFileChannel", "edImportReport"};
    }
    void tabGoesRoundEveryControlInLayoutOrder() {
        QFETCH(QString, window);
        QFETCH(QStringList, expected);
        std::unique_ptr<QWidget> own; // a window made for the test
        QWidget* under = nullptr;
        if (window == QLatin1String("main")) under = w.get();
        if (window == QLatin1String("overview")) under = w->QZM418Device;
        if (window == QLatin1String("connection")) under = w->Fremote;
        if (window == QLatin1String("name")) under = w->fmStroreName;
        if (window == QLatin1String("new unit")) under = w->NewUnit;
        if (window == QLatin1String("channel names"))
            own = std::make_unique<TChannelMod>(nullptr, nullptr);
        if (window == QLatin1String("process")) under = w->fmProcess;
        if (window == QLatin1String("single process")) under = w->fmSingleProcess;
        if (window == QLatin1String("updown")) under = w->formupdown;
        if (window.startsWith(QLatin1String("import"))) {
            // A text the channel takes whole, or one with filters for two channels.
            const bool channels = window.endsWith(QLatin1String("channels"));
            auto dialog = std::make_unique<EqImportDialog>(
                QStringLiteral("room.txt"), QStringLiteral("Output 3"),
                [channels](const FilterText::Options& o) {
                    FilterPlan plan;
                    plan.channelWords = QStringLiteral("Output 3");
                    plan.bandCount = 5;
                    plan.fileChannels = {QStringLiteral("L"), QStringLiteral("R")};
                    plan.needsFileChannel = channels && o.fileChannel.isEmpty();
                    plan.ok = !plan.needsFileChannel;
                    return plan;
                });
            // Its buttons follow the report in the order they stand, left to right.
            dialog->show();
            QList<QPushButton*> buttons{dialog->applyButton(), dialog->partialButton(),
                                        dialog->cancelButton()};
            buttons.removeIf([](QPushButton* b) { return !b->isVisible() || !b->isEnabled(); });
            std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QPushButton* b : buttons)
                expected << b->objectName();
            own = std::move(dialog);
        }
        if (own) under = own.get();
        QVERIFY(under);
        checkWindow(under, expected);
        under->hide();
    }

    // The editor window, page by page: from the page tabs Tab goes through the page and the
    // preset strip and back to the tabs, every control once (the order within each page is
    // the editor's keyboard test's).
    void editorTabGoesRoundEachPage_data() {
        QTest::addColumn<int>("page");
        for (int p = 0; p < TfmXover418Form::PageCount; ++p)
            QTest::newRow(qPrintable(QStringLiteral("page %1").arg(p))) << p;
    }
    void editorTabGoesRoundEachPage() {
        QFETCH(int, page);
        TfmXover418Form* editor = w->fmXover418Form;
        editor->selectPage(page);
        Walk forth, back;
        walkRound(editor, editor->pages()->tabBar(), forth, back);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(back.names.size(), forth.names.size());
        editor->hide();
    }
};

QTEST_MAIN(TestTabOrder)
#include "test_taborder.moc"
