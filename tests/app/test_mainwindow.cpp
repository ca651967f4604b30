// The main window without a unit: caption, menus and toolbar at start, the log limit,
// the online and offline looks, the View toggles and the OnLine button without a unit.
#include "FNewUnit.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "ProgramFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestMainWindow : public QObject, ProgramFixture {
    Q_OBJECT

  private:
    QAction* action(const QString& name) { return w->findChild<QAction*>(name); }
    QToolButton* button(const QString& name) { return w->findChild<QToolButton*>(name); }

  private slots:
    // Each case starts from a fresh program: restart must come before openWindow so the window is
    // built on the restarted state.
    void init() {
        restart();
        openWindow();
        // The window's own timers run: these tests look at the poll timer itself.
        w->session.setManualTicks(false);
        // Transfers get real timers as well as the session, so no timer in the window waits for
        // manual ticks during these cases.
        w->transfers().setManualTicks(false);
    }
    void cleanup() { close(); }

    // The caption must match exactly, with two spaces between the program name and the version.
    void captionHasTwoSpacesAndNoTrailingSpace() {
        QCOMPARE(w->windowTitle(), QStringLiteral("QZ418i  Ver1.9.7"));
        QVERIFY(!w->windowTitle().endsWith(QLatin1Char(' ')));
    }

    // Each row gives an object name, which differs from the caption (for example "New2" shows
    // "&New"), and the state expected at start. Names such as "StartusBar1" are used exactly as
    // the window spells them.
    void menuItemsAtStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        QTest::newRow("New") << "New2"
                             << "&New" << true << false;
        QTest::newRow("Open") << "Open"
                              << "&Open" << false << true;
        QTest::newRow("Save") << "Save"
                              << "&Save" << false << true;
        QTest::newRow("Upload") << "Upload1"
                                << "&Upload" << false << false;
        QTest::newRow("Download") << "Download1"
                                  << "&Download" << false << false;
        QTest::newRow("Firmware") << "firmupdate"
                                  << "Firmware Upgrade" << true << false;
        QTest::newRow("Exit") << "Exit1"
                              << "&Exit" << true << true;
        QTest::newRow("OnLine") << "btnOnLine"
                                << "&OnLine" << true << true;
        QTest::newRow("Status bar") << "StartusBar1"
                                    << "&Startus Bar" << true << true;
        QTest::newRow("Tool bar") << "ToolBar2"
                                  << "&Tool Bar" << true << true;
        QTest::newRow("About") << "About1"
                               << "&About System" << true << true;
        QTest::newRow("config") << "config1"
                                << "config" << true << true;
        QTest::newRow("ChannelModify") << "ChannelModify1"
                                       << "ChannelModify" << true << false;
    }
    void menuItemsAtStart() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        QAction* a = action(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->isVisible(), visible);
        // A hidden command reads as disabled; its own enabled state shows once it is shown.
        a->setVisible(true);
        QCOMPARE(a->isEnabled(), enabled);
    }

    // The menu bar's own actions are the menu titles, read in order. Of the seven, only "&Action"
    // starts hidden.
    void menusInOrder() {
        QStringList titles;
        QStringList visible;
        for (QAction* a : w->menuBar()->actions()) {
            titles << a->text();
            visible << (a->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        }
        QCOMPARE(titles,
                 (QStringList{"&File", "Edit", "&Action", "&View", "&Loudspeakers", "&Help",
                              "Connect"}));
        QCOMPARE(visible,
                 (QStringList{"shown", "shown", "hidden", "shown", "shown", "shown", "shown"}));
        // Both View toggles start checked, matching the status bar and tool bar shown at start.
        QVERIFY(action("StartusBar1")->isChecked());
        QVERIFY(action("ToolBar2")->isChecked());
    }

    // At start only New and Option are usable; Save, Open and OnLine stay disabled until there is
    // a unit.
    void toolbarAtStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("New") << "bnNew" << true;
        QTest::newRow("Save") << "bnSave" << false;
        QTest::newRow("Open") << "bnOpen" << false;
        QTest::newRow("OnLine") << "bnOnLine" << false;
        QTest::newRow("Option") << "bnOption" << true;
    }
    void toolbarAtStart() {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QToolButton* b = button(name);
        QVERIFY(b);
        QCOMPARE(b->isEnabled(), enabled);
        // Every tool button must also carry an accessible name.
        QVERIFY(!b->accessibleName().isEmpty());
    }

    // The child windows already exist when the window opens. The device window starts hidden,
    // numbered <1>, with the session neither connected nor online. The editor still waits for its
    // first fill.
    void windowsCreatedOnceAtStart() {
        QVERIFY(w->QZM418Device);
        QCOMPARE(w->QZM418Device->windowTitle(), QStringLiteral("<1>Device  QZ-418"));
        QVERIFY(w->fmXover418Form && w->Fremote && w->NewUnit && w->fmStroreName);
        QVERIFY(w->fmProcess && w->formupdown && w->fmSingleProcess && w->DevChMSGForm);
        QVERIFY(!w->QZM418Device->isVisible());
        QVERIFY(!w->session.hasConnected && !w->session.isOnline);
        QVERIFY(!w->session.fullPauseOs);
        QVERIFY(w->fmXover418Form->firstFillPending);
    }

    // The log is emptied on the hundredth line. For example, 99 added lines are all kept, 100
    // leave none, and 101 leave only the line added after the clear.
    void logEmptiesAtHundredLines_data() {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("kept");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("99") << 99 << 99;
        QTest::newRow("99 + 1") << 100 << 0;
        QTest::newRow("100 + 1") << 101 << 1;
    }
    void logEmptiesAtHundredLines() {
        QFETCH(int, added);
        QFETCH(int, kept);
        for (int i = 0; i < added; ++i)
            w->AddLog(QStringLiteral("line ") + QString::number(i));
        QCOMPARE(w->logLines().size(), kept);
        // With lines kept, the newest one ("line added-1") must be the last in the list.
        if (kept > 0)
            QCOMPARE(w->logLines().last(), QStringLiteral("line ") + QString::number(added - 1));
    }

    // Unit 0 gives no online look: panel 3 reads OffLine, the device window stays hidden and no
    // progress pauses are recorded. Upload and Download become enabled but stay hidden.
    void showDeviceOnlineZeroOnlyEnablesTransfers() {
        w->ShowDeviceOnline(0);
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QVERIFY(!action("Upload1")->isVisible()); // still hidden: no online look
        // Each command is shown first, because a hidden action reads as disabled.
        for (const char* name : {"Upload1", "Download1"}) {
            action(name)->setVisible(true);
            QVERIFY2(action(name)->isEnabled(), name);
        }
        QVERIFY(!w->QZM418Device->isVisible());
        QVERIFY(!w->session.isOnline);
        QVERIFY(clock->pauses.empty()); // no progress run
    }

    // A real unit number titles the device window "<3>Device 3", shows it and turns the session
    // online. Once the progress run of timer pauses has been recorded, the bar is hidden again at
    // zero.
    void showDeviceOnlineShowsUnit() {
        w->ShowDeviceOnline(3);
        QCOMPARE(w->QZM418Device->windowTitle(), QStringLiteral("<3>Device 3"));
        QVERIFY(w->QZM418Device->isVisible());
        QCOMPARE(w->panelText(3), QStringLiteral("OnLine"));
        QVERIFY(w->session.isOnline);
        // Ten steps of 15 ms, on timers: none holds up the window.
        QCOMPARE(clock->pauses.size(), size_t(10));
        for (const auto& p : clock->pauses) {
            QCOMPARE(p.kind, FakeClock::Pause::Timer);
            QCOMPARE(p.ms, 15);
        }
        QVERIFY(!w->progressBar()->isVisible());
        QCOMPARE(w->progressBar()->value(), 0);
    }

    // The OnLine command's caption names the opposite state. While online it reads "OffLine", and
    // while offline it reads "OnLine".
    void onlineAndOfflineLooks_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("onLineCaption");
        QTest::addColumn<bool>("fileCommands");
        QTest::newRow("online") << 1 << "OnLine"
                                << "OffLine" << true;
        QTest::newRow("offline") << 0 << "OffLine"
                                 << "OnLine" << false;
    }
    void onlineAndOfflineLooks() {
        QFETCH(int, state);
        QFETCH(QString, panel);
        QFETCH(QString, onLineCaption);
        QFETCH(bool, fileCommands);
        // Both flags are set to the opposite of what ShowOnlineState should leave, so the checks
        // below prove it sets them. presetTransferActive is always cleared, and firstFillPending
        // is set only for offline.
        w->session.presetTransferActive = true;
        w->fmXover418Form->firstFillPending = false;
        w->ShowOnlineState(state);
        QCOMPARE(w->panelText(3), panel);
        QCOMPARE(w->session.isOnline, state == 1);
        QVERIFY(!w->session.presetTransferActive);
        QCOMPARE(action("btnOnLine")->text(), onLineCaption);
        QCOMPARE(action("Upload1")->isVisible(), fileCommands);
        QCOMPARE(action("Download1")->isVisible(), fileCommands);
        QCOMPARE(action("Open")->isEnabled(), fileCommands);
        QCOMPARE(action("Save")->isEnabled(), fileCommands);
        QCOMPARE(button("bnOpen")->isEnabled(), fileCommands);
        QCOMPARE(button("bnSave")->isEnabled(), fileCommands);
        // The status bar turns red only for the online state, and the device window shows its
        // online picture only then.
        QCOMPARE(w->statusBarColour() == QColor(Qt::red), state == 1);
        QCOMPARE(w->QZM418Device->onlinePicture(), state == 1);
        QCOMPARE(w->fmXover418Form->firstFillPending, state == 0);
        // Going offline must leave some notice text in panel 0.
        if (state == 0) QVERIFY(!w->panelText(0).isEmpty());
    }

    // Each row puts the longest texts a panel shows into it, to check that the panel is wide
    // enough.
    void statusPanelsShowTheirTextsWhole_data() {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("text");
        QTest::newRow("notice") << 0 << "QZ418i remote control";
        QTest::newRow("on line") << 3 << "OnLine";
        QTest::newRow("off line") << 3 << "OffLine";
        QTest::newRow("connecting") << 3 << "Waiting.....";
    }
    void statusPanelsShowTheirTextsWhole() {
        QFETCH(int, panel);
        QFETCH(QString, text);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Panel labels are named by index, so panel 3 is "stBarPanel3".
        auto* label = w->findChild<QLabel*>(QStringLiteral("stBarPanel%1").arg(panel));
        QVERIFY(label);
        label->setText(text);
        // Inside the frame a label keeps half an "x" from its edge; the rest takes the whole
        // line in this font.
        const int indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        // The usable width is the contents width less the half-"x" indent. It must hold the whole
        // advance of the text.
        QVERIFY2(label->contentsRect().width() - indent >=
                     label->fontMetrics().horizontalAdvance(text),
                 qPrintable(QStringLiteral("%1 px for %2 px")
                                .arg(label->contentsRect().width())
                                .arg(label->fontMetrics().horizontalAdvance(text))));
    }

    // Each row names a View command; the case toggles its bar.
    void viewMenuToggles_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("status bar") << "StartusBar1";
        QTest::newRow("tool bar") << "ToolBar2";
    }
    void viewMenuToggles() {
        QFETCH(QString, item);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // "StartusBar1" drives the status bar; the tool bar command "ToolBar2" drives the tool bar
        // object named "ToolBar1".
        QWidget* bar = item == QLatin1String("StartusBar1") ? static_cast<QWidget*>(w->statusBar())
                                                            : w->findChild<QToolBar*>("ToolBar1");
        QAction* a = action(item);
        QVERIFY(bar->isVisible());
        // The first trigger hides the bar and unchecks the command. The second shows it again and
        // rechecks it.
        a->trigger();
        QVERIFY(!bar->isVisible());
        QVERIFY(!a->isChecked());
        a->trigger();
        QVERIFY(bar->isVisible());
        QVERIFY(a->isChecked());
    }

    // With no unit, OnLine only shows one message asking to connect and leaves the current unit at
    // 0.
    void onLineButtonWithoutUnitAsksToConnect() {
        w->bnOnLineClick();
        QCOMPARE(messages, QStringList{QStringLiteral("You Should First Connect the")});
        QCOMPARE(w->session.currentUnit, 0);
    }

    // CloseDevice is called after going online, so every change below is a reset. Unlike at start,
    // New ends up disabled too, while the OnLine button becomes enabled.
    void closeDeviceResetsToNoUnit() {
        w->ShowOnlineState(1);
        w->CloseDevice();
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QVERIFY(!action("New2")->isEnabled());
        QVERIFY(!button("bnNew")->isEnabled());
        QVERIFY(!button("bnOpen")->isEnabled() && !button("bnSave")->isEnabled());
        QVERIFY(!action("Open")->isEnabled() && !action("Save")->isEnabled());
        QVERIFY(action("btnOnLine")->isVisible());
        QCOMPARE(action("btnOnLine")->text(), QStringLiteral("OnLine"));
        QVERIFY(button("bnOnLine")->isEnabled());
        QVERIFY(!action("Upload1")->isVisible() && !action("Download1")->isVisible());
        // Closing also suspends polling and turns receiving off.
        QVERIFY(w->session.pollSuspended);
        QVERIFY(!w->session.rxEnabled);
    }

    // Channel 0 is input A, 1 is input B and 2 to 7 are outputs 1 to 6. Empty or blank names must
    // leave the model's name unchanged.
    void channelNamesReachTheModel_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changes");
        QTest::newRow("input A") << 0 << "Bass1" << true;
        QTest::newRow("input B") << 1 << "Mid" << true;
        QTest::newRow("output 1") << 2 << "Sub" << true;
        QTest::newRow("output 6") << 7 << "Top6" << true;
        QTest::newRow("empty name changes nothing") << 3 << "" << false;
        QTest::newRow("spaces only change nothing") << 4 << "   " << false;
    }
    void channelNamesReachTheModel() {
        QFETCH(int, channel);
        QFETCH(QString, text);
        QFETCH(bool, changes);
        LXover& model = w->QZM418Device->model();
        const QString before = model.GetChannelName(channel);
        // The new text must differ from the current name, or a change could not be seen.
        QVERIFY(before != text);
        TfmXover418Form* editor = w->fmXover418Form;
        // Outputs are addressed from zero, so channel 7 goes to SetOutputName(5, ...), output 6.
        if (channel == 0)
            editor->SetInputAName(text);
        else if (channel == 1)
            editor->SetInputBName(text);
        else
            editor->SetOutputName(channel - 2, text);
        QCOMPARE(model.GetChannelName(channel), changes ? text : before);
    }

    void newUnitOpensTheOverview_data() {
        QTest::addColumn<int>("currentUnit");
        QTest::newRow("no unit current") << 0;
        QTest::newRow("a unit online") << 1;
    }
    // The current unit is set before clicking New, because what OK enables depends on it.
    void newUnitOpensTheOverview() {
        QFETCH(int, currentUnit);
        w->show();
        w->session.currentUnit = currentUnit;
        button("bnNew")->click();
        QVERIFY(w->NewUnit->isVisible());
        // OK opens unit 1's overview, titled "<1>Device1", and closes the New Unit dialog.
        w->NewUnit->btnOKClick();
        QVERIFY(!w->NewUnit->isVisible());
        QCOMPARE(w->QZM418Device->windowTitle(), QStringLiteral("<1>Device1"));
        QVERIFY(w->QZM418Device->isVisible());
        QVERIFY(!button("bnNew")->isEnabled());
        // The Open and Save tool buttons are enabled in both rows.
        QVERIFY(button("bnOpen")->isEnabled() && button("bnSave")->isEnabled());
        QVERIFY(action("Upload1")->isVisible() && action("Download1")->isVisible());
        QVERIFY(action("btnOnLine")->isEnabled());
        const bool unit = currentUnit > 0;
        // The Open and Save menu commands are enabled only when a unit was current. The last unit
        // also becomes 1 only then.
        QCOMPARE(action("Open")->isEnabled(), unit);
        QCOMPARE(action("Save")->isEnabled(), unit);
        QCOMPARE(w->session.currentUnit, currentUnit);
        QCOMPARE(w->session.lastUnit, unit ? 1 : 0);
    }

    // The confirm callback counts calls and would refuse closing. A hidden window with zero
    // questions therefore shows that the offline close asked nothing.
    void overviewClosesWithoutQuestionWhenOffline() {
        w->show();
        w->QZM418Device->show();
        // New is disabled first, so the check after closing shows that the close re-enables it.
        button("bnNew")->setEnabled(false);
        int asked = 0;
        w->QZM418Device->setConfirm([&asked](const QString&) {
            ++asked;
            return false;
        });
        w->QZM418Device->close();
        QVERIFY(!w->QZM418Device->isVisible());
        QCOMPARE(asked, 0);
        QVERIFY(button("bnNew")->isEnabled());
        QVERIFY(action("config1")->isEnabled());
    }

    // Units 1 to 31 appear as given, while 32 and an unset -1 both read as Device<1>.
    void closeQuestionNamesTheUnit_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("question");
        QTest::newRow("unit 1") << 1 << "Are you sure to close the Device<1> ?";
        QTest::newRow("unit 31") << 31 << "Are you sure to close the Device<31> ?";
        QTest::newRow("unit 32 reads 1") << 32 << "Are you sure to close the Device<1> ?";
        QTest::newRow("none set reads 1") << -1 << "Are you sure to close the Device<1> ?";
    }
    void closeQuestionNamesTheUnit() {
        QFETCH(int, unit);
        QFETCH(QString, question);
        QCOMPARE(TQZM418Device::closeQuestion(unit), question);
    }

    // Closing the main window also hides the device window, suspends polling and stops the poll
    // timer.
    void closingMainWindowHidesEveryWindow() {
        w->show();
        w->QZM418Device->show();
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(!w->QZM418Device->isVisible());
        QVERIFY(w->session.pollSuspended);
        QVERIFY(!w->session.TimerPolling.isActive());
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
