// The Edit menu's actions and keys, and the dialog that picks the channels and parts of a
// copy or a link.
#include "ChannelPartsDialog.h"
#include "EditActions.h"
#include "EditHistory.h"
#include "EditLabels.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Exercises EditActions, its Edit menu and shortcut keys, and ChannelPartsDialog in its copy and
// link forms; each slot builds its own objects, so nothing carries from one slot to the next.
class TestEditActions : public QObject {
    Q_OBJECT
  private slots:
    // The actions do not watch the history: their text and enabled state change only when Refresh
    // is handed the history, so each change below is followed by a Refresh.
    void menuTextsFollowHistory() {
        EditActions actions;
        QVERIFY(!actions.Undo()->isEnabled());
        QCOMPARE(actions.Undo()->text(), QStringLiteral("Undo"));
        EditHistory history;
        const int gain = UnitSettings::FindPath(QStringLiteral("Out3.gain_db"));
        // Record takes the step's label and its list of changes; the label is built from the path
        // and the new value, and the expected Undo text is that label after the word Undo.
        history.Record(EditLabels::Change(gain, {68, {}}), {{gain, {80, {}}, {68, {}}}});
        actions.Refresh(history);
        QVERIFY(actions.Undo()->isEnabled());
        QCOMPARE(actions.Undo()->text(), QString::fromUtf8("Undo Output 3 gain −6.0 dB"));
        QVERIFY(!actions.Redo()->isEnabled());
        // With one step recorded, undoing it moves it to the redo side: Redo takes the same label
        // and Undo turns off because nothing is left to undo.
        history.Undo();
        actions.Refresh(history);
        QCOMPARE(actions.Redo()->text(), QString::fromUtf8("Redo Output 3 gain −6.0 dB"));
        QVERIFY(actions.Redo()->isEnabled());
        QVERIFY(!actions.Undo()->isEnabled());

        QWidget window;
        // The menu holds the very QAction objects the getters return, so contains() checks them by
        // pointer.
        QMenu* menu = actions.MakeMenu(&window);
        QCOMPARE(menu->title(), QStringLiteral("Edit"));
        QVERIFY(menu->actions().contains(actions.Undo()));
        QVERIFY(menu->actions().contains(actions.Redo()));
        QVERIFY(menu->actions().contains(actions.SwitchAB()));
    }

    // Each row pairs a key sequence with the one action it must fire; Ctrl+Shift+Z and Ctrl+Y both
    // name redo, so the redo action answers to two sequences.
    void keys_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("action");
        QTest::newRow("Ctrl+Z") << QKeySequence(Qt::CTRL | Qt::Key_Z) << "actUndo";
        QTest::newRow("Ctrl+Shift+Z")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) << "actRedo";
        QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y) << "actRedo";
        QTest::newRow("Ctrl+B") << QKeySequence(Qt::CTRL | Qt::Key_B) << "actAB";
    }
    void keys() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, action);
        EditActions actions;
        // Every action enabled, so that a key reaches it whatever the history holds.
        for (QAction* a : {actions.Undo(), actions.Redo(), actions.SwitchAB()})
            a->setEnabled(true);
        // The keys reach the actions from both windows they are added to.
        QWidget editor, main;
        // A window that is not yet on screen may not get the keys sent to it, so each window is
        // shown and awaited before any key goes out.
        for (QWidget* w : {&editor, &main}) {
            actions.AddTo(w);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        for (QWidget* w : {&editor, &main}) {
            // Fresh spies for each window, so the counts hold only the triggers caused by this
            // window's key; exactly one of the three must be 1.
            QSignalSpy undo(actions.Undo(), &QAction::triggered);
            QSignalSpy redo(actions.Redo(), &QAction::triggered);
            QSignalSpy ab(actions.SwitchAB(), &QAction::triggered);
            w->activateWindow();
            QTest::keySequence(w, keys);
            QCOMPARE(undo.count(), action == QLatin1String("actUndo") ? 1 : 0);
            QCOMPARE(redo.count(), action == QLatin1String("actRedo") ? 1 : 0);
            QCOMPARE(ab.count(), action == QLatin1String("actAB") ? 1 : 0);
        }
    }

    // Copying from channel 2, whose title names it Output 1: its own box and channel 0's are
    // absent, so the copy is offered to other outputs only.
    void copyDialog() {
        ChannelLinks links;
        ChannelPartsDialog dialog(ChannelPartsDialog::Purpose::Copy, 2, links);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Copy Output 1 to…"));
        QVERIFY(dialog.ChannelBox(0) == nullptr);
        QVERIFY(dialog.ChannelBox(2) == nullptr);
        QVERIFY(dialog.PartBox(ChannelPart::Source) == nullptr);
        QCOMPARE(dialog.Parts(), ChannelPartWords::CopyParts());
        // OK is off until a target channel is ticked.
        QVERIFY(!dialog.OkButton()->isEnabled());

        dialog.ChannelBox(4)->setChecked(true);
        dialog.ChannelBox(3)->setChecked(true);
        QVERIFY(dialog.OkButton()->isEnabled());
        // Boxes ticked as 4 then 3 still come back as 3, 4: Channels lists them in ascending
        // order.
        QCOMPARE(dialog.Channels(), (std::vector<int>{3, 4}));
        for (ChannelPart p :
             {ChannelPart::Limiter, ChannelPart::Gain, ChannelPart::Delay, ChannelPart::Polarity})
            dialog.PartBox(p)->setChecked(false);
        // Parts reads the part boxes, so clearing these four leaves exactly the two still ticked.
        QCOMPARE(dialog.Parts(), ChannelPart::Equaliser | ChannelPart::Crossovers);
        dialog.PartBox(ChannelPart::Equaliser)->setChecked(false);
        dialog.PartBox(ChannelPart::Crossovers)->setChecked(false);
        // Channels are ticked but no part is, and a copy with no part is refused.
        QVERIFY(!dialog.OkButton()->isEnabled());
    }

    // From channel 1, an input: channel 0 is offered, outputs are not, and the output-only parts
    // have no box.
    void inputCopyOffersInputParts() {
        ChannelPartsDialog dialog(ChannelPartsDialog::Purpose::Copy, 1, ChannelLinks());
        QVERIFY(dialog.ChannelBox(0) != nullptr);
        QVERIFY(dialog.ChannelBox(2) == nullptr);
        QVERIFY(dialog.PartBox(ChannelPart::Crossovers) == nullptr);
        QVERIFY(dialog.PartBox(ChannelPart::Polarity) == nullptr);
        QCOMPARE(dialog.Parts(), ChannelPart::Equaliser | ChannelPart::Gain | ChannelPart::Delay);
    }

    // Channels 2 and 3 are linked for Gain and Mute before the dialog opens, so the dialog for
    // channel 3 starts from that link.
    void linkDialog() {
        ChannelLinks links;
        QVERIFY(links.Link({2, 3}, ChannelPart::Gain | ChannelPart::Mute));
        ChannelPartsDialog dialog(ChannelPartsDialog::Purpose::Link, 3, links);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Link Output 2 with…"));
        QCOMPARE(dialog.Channels(), std::vector<int>{2});
        QCOMPARE(dialog.Parts(), ChannelPart::Gain | ChannelPart::Mute);
        // No channel ticked ends the link: allowed without parts.
        dialog.ChannelBox(2)->setChecked(false);
        dialog.PartBox(ChannelPart::Gain)->setChecked(false);
        dialog.PartBox(ChannelPart::Mute)->setChecked(false);
        // Nothing ticked at all is accepted, as it ends the link.
        QVERIFY(dialog.OkButton()->isEnabled());
        // A link needs a part.
        dialog.ChannelBox(7)->setChecked(true);
        QVERIFY(!dialog.OkButton()->isEnabled());

        // Channel 4 is in no link, so nothing is ticked and the parts start at the link defaults.
        ChannelPartsDialog fresh(ChannelPartsDialog::Purpose::Link, 4, links);
        QVERIFY(fresh.Channels().empty());
        QCOMPARE(fresh.Parts(), ChannelPartWords::DefaultLinkParts());
    }
};

// The generated main runs every private slot in turn, and a slot with a _data partner once per
// row.
QTEST_MAIN(TestEditActions)
#include "test_editactions.moc"
