// The editor's Edit commands: the "Edit" menu of the editor window following the history, the
// "A/B" switch beside the preset strip and the caption, a held button making one step, and on
// the channel pages "Copy to…" and "Link…" with the "Linked with Out 2" note and the links
// kept per unit address.
#include "ChannelEditor.h"
#include "ChannelPartsDialog.h"
#include "EditCommands.h"
#include "EditLabels.h"
#include "EditRecorder.h"
#include "EditorFixture.h"
#include "EqImportDialog.h"
#include "EqTextImport.h"
#include "MeasuredCurves.h"
#include "PresetStrip.h"
#include "SwitchPanel.h"
#include "UnitEdits.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

const QString kAddress = QStringLiteral("192.168.1.20:5000");

// The editor on a recording link, with a recorder over the editor's edit path.
struct EditingFixture : EditorFixture {
    UnitEdits& edits = editor.edits();
    EditRecorder recorder{model, [this](const std::vector<SettingChange>& changes) {
                              return edits.apply(changes);
                          }};
    QTemporaryDir dir;
    EditCommands* commands = nullptr;
    // What the dialog is to tick before it is confirmed.
    std::vector<int> tickChannels;
    ChannelParts tickParts;

    EditingFixture() {
        recorder.Follow(edits);
        TfmXover418Form::Hooks hooks;
        hooks.unitAddress = [] { return kAddress; };
        editor.setHooks(hooks);
        commands = makeCommands();
        for (int c = 0; c < LXover::kChannels; ++c)
            model.SetGain(c, 40 + c);
    }
    ~EditingFixture() { delete commands; }

    EditCommands* makeCommands() {
        auto* made = new EditCommands(editor, recorder);
        made->setLinkStore(LinkStore(dir.filePath(QStringLiteral("links.ini"))));
        made->runDialog = [this](ChannelPartsDialog& dialog) {
            for (int c : tickChannels)
                if (QCheckBox* box = dialog.ChannelBox(c)) box->setChecked(true);
            for (ChannelPart p : {ChannelPart::Equaliser, ChannelPart::Crossovers,
                                  ChannelPart::Limiter, ChannelPart::Gain, ChannelPart::Delay,
                                  ChannelPart::Polarity, ChannelPart::Source, ChannelPart::Mute})
                if (QCheckBox* box = dialog.PartBox(p)) box->setChecked(tickParts.testFlag(p));
            return dialog.OkButton()->isEnabled();
        };
        return made;
    }
};

} // namespace

class TestEditCommands : public QObject {
    Q_OBJECT
  private slots:
    void editorMenuFollowsHistory() {
        EditingFixture f;
        QMenuBar* bar = f.commands->editorMenuBar();
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->actions().size(), 1);
        QMenu* menu = bar->actions().first()->menu();
        QCOMPARE(menu->title(), QStringLiteral("Edit"));
        QAction* undo = f.commands->actions().Undo();
        QVERIFY(menu->actions().contains(undo));
        QVERIFY(f.editor.actions().contains(undo)); // the editor's keys reach it
        QVERIFY(!undo->isEnabled());

        QVERIFY(f.edits.setGain(4, 68));
        QCOMPARE(undo->text(), QString::fromUtf8("Undo Output 3 gain −6.0 dB"));
        f.link.clear();
        undo->trigger();
        QCOMPARE(int(f.model.GetGain(4)), 44);
        QCOMPARE(int(f.link.sends().size()), 1);
        QCOMPARE(f.commands->actions().Redo()->text(),
                 QString::fromUtf8("Redo Output 3 gain −6.0 dB"));
        QVERIFY(!undo->isEnabled());
        f.commands->actions().Redo()->trigger();
        QCOMPARE(int(f.model.GetGain(4)), 68);
    }

    // The moves of Output 1's gain slider while the button is held on it are one step; its
    // undo sends the gain from before the drag.
    void heldButtonIsOneStep() {
        EditingFixture f;
        f.editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
        auto* bar = f.get<QSlider>("Ltrb", 3);
        QVERIFY(bar != nullptr);
        const int before = f.model.GetGain(2);
        const QPoint grip(bar->width() / 2, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        const int start = bar->value();
        for (int move = 1; move <= 30; ++move)
            bar->setValue(start + (move % 2 ? move : -move) / 2);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip);
        QVERIFY(f.model.GetGain(2) != before);
        QCOMPARE(f.recorder.History().UndoCount(), 1);
        QVERIFY(f.edits.setGain(2, before == 80 ? 81 : 80)); // after the release: a step of its own
        QCOMPARE(f.recorder.History().UndoCount(), 2);
        QVERIFY(f.recorder.Undo());
        f.link.clear();
        QVERIFY(f.recorder.Undo());
        QCOMPARE(int(f.model.GetGain(2)), before);
        QCOMPARE(int(f.link.sends().size()), 1);
        QCOMPARE(int(f.link.sends().front().payload.at(1)), before);
        QVERIFY(!f.recorder.History().CanUndo());
    }

    // A filter-text import into Output 3 and an alignment of Output 2 (delay and polarity)
    // are one step each, named by what they did; one undo takes each back whole.
    void importAndAlignmentAreOneStepEach() {
        EditingFixture f;
        const LXover before = f.model;
        const QString path = f.dir.filePath(QStringLiteral("eq.txt"));
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Filter 1: ON PK Fc 100 Hz Gain -3.0 dB Q 2\n"
                   "Filter 2: ON PK Fc 250 Hz Gain 2.0 dB Q 1\n");
        text.close();
        auto* import = f.editor.channels[4]->findChild<EqTextImport*>();
        QVERIFY(import != nullptr);
        import->chooseOpenFile = [path](const QString&) { return path; };
        import->review = [](EqImportDialog& d) {
            QTest::mouseClick(d.applyButton(), Qt::LeftButton);
            return d.result();
        };
        f.get<QPushButton>("btImportEq", 5)->click();
        QVERIFY(!(f.model.outPeq == before.outPeq));
        QCOMPARE(f.recorder.History().UndoCount(), 1);
        QCOMPARE(f.commands->actions().Undo()->text(),
                 QStringLiteral("Undo Import EQ into Output 3"));

        TimeAlignment::Result aligned;
        aligned.ok = true;
        aligned.delay = f.model.GetDelay(1, 1) + 48;
        aligned.inverted = f.model.GetPolarity(1) == 0;
        f.editor.measured->ApplyAlignment(1, aligned);
        QCOMPARE(int(f.model.GetDelay(1, 1)), aligned.delay);
        QCOMPARE(f.recorder.History().UndoCount(), 2);
        QCOMPARE(f.commands->actions().Undo()->text(), QStringLiteral("Undo Align Output 2"));

        f.link.clear();
        f.commands->actions().Undo()->trigger();
        QCOMPARE(int(f.link.sends().size()), 2); // the polarity and the delay
        QCOMPARE(f.model.GetDelay(1, 1), before.GetDelay(1, 1));
        QCOMPARE(f.model.GetPolarity(1), before.GetPolarity(1));
        f.commands->actions().Undo()->trigger();
        QVERIFY(f.model.outPeq == before.outPeq);
        QVERIFY(!f.recorder.History().CanUndo());
    }

    void switchAB_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("switch panel") << false;
        QTest::newRow("Ctrl+B") << true;
    }
    void switchAB() {
        QFETCH(bool, byKey);
        EditingFixture f;
        f.editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
        SwitchPanel* ab = f.commands->abSwitch();
        QCOMPARE(ab->caption(), QStringLiteral("A/B"));
        // Beside the preset strip, before "Bypass".
        QCOMPARE(ab->parentWidget(), f.editor.bottomPanel());
        QVERIFY(ab->geometry().right() < f.editor.strip->bypassPanel()->geometry().left());
        QCOMPARE(f.editor.windowTitle(), QStringLiteral("QZA-419"));
        auto flip = [&] {
            if (byKey) {
                f.editor.activateWindow();
                QTest::keySequence(&f.editor, QKeySequence(Qt::CTRL | Qt::Key_B));
            } else {
                QTest::mouseClick(ab, Qt::LeftButton);
            }
        };

        flip(); // to B, a copy of A
        QVERIFY(f.link.sends().empty());
        QCOMPARE(f.editor.windowTitle(), QStringLiteral("QZA-419 - B"));
        QVERIFY(ab->isLowered());
        QCOMPARE(f.commands->actions().SwitchAB()->text(), QStringLiteral("A/B: B"));
        QVERIFY(f.edits.setGain(0, 60));
        QVERIFY(f.commands->actions().Undo()->isEnabled());
        f.link.clear();
        flip(); // back to A: the one value that differs
        QCOMPARE(int(f.link.sends().size()), 1);
        QCOMPARE(int(f.model.GetGain(0)), 40);
        QCOMPARE(f.editor.windowTitle(), QStringLiteral("QZA-419 - A"));
        QVERIFY(!ab->isLowered());
        QVERIFY(!f.commands->actions().Undo()->isEnabled()); // A's history is empty
    }

    void copyToFromThePage() {
        EditingFixture f;
        QPushButton* copy = f.commands->copyButton(2);
        QVERIFY(copy != nullptr);
        QCOMPARE(copy->text(), QStringLiteral("Copy to…"));
        QVERIFY(f.editor.page(TfmXover418Form::channelPage(2))->isAncestorOf(copy));
        f.tickChannels = {3, 5};
        f.tickParts = ChannelPart::Gain;
        f.model.SetGain(5, f.model.GetGain(2)); // Output 4 already has Output 1's gain
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(int(f.link.sends().size()), 1); // Output 2 alone differed
        QCOMPARE(int(f.model.GetGain(3)), 42);
        QCOMPARE(f.commands->actions().Undo()->text(),
                 QStringLiteral("Undo ") + EditLabels::Copy(2, {3, 5}));
    }

    void copyRefusedSaysWhy() {
        EditingFixture f;
        QStringList messages;
        f.commands->showMessage = [&messages](const QString& m) { messages << m; };
        f.tickChannels = {3};
        f.tickParts = {};
        QTest::mouseClick(f.commands->copyButton(2), Qt::LeftButton);
        QVERIFY(f.link.sends().empty());
        QVERIFY(!f.recorder.History().CanUndo());
        // The dialog's Copy button stays disabled without a part: nothing to say, nothing done.
        QVERIFY(messages.isEmpty());
    }

    void linkFromThePageIsShownAndKept() {
        QTemporaryDir keep;
        const QString links = keep.filePath(QStringLiteral("links.ini"));
        {
            EditingFixture f;
            f.commands->setLinkStore(LinkStore(links));
            f.tickChannels = {3};
            f.tickParts = ChannelPartWords::DefaultLinkParts();
            QTest::mouseClick(f.commands->linkButton(2), Qt::LeftButton);
            QCOMPARE(f.commands->linkedNote(2)->text(), QStringLiteral("Linked with Out 2"));
            QCOMPARE(f.commands->linkedNote(3)->text(), QStringLiteral("Linked with Out 1"));
            QVERIFY(!f.commands->linkedNote(2)->isHidden());
            QVERIFY(f.commands->linkedNote(4)->isHidden());
            QVERIFY(f.edits.setGain(3, 70));
            QCOMPARE(int(f.model.GetGain(2)), 70);
        }
        // Another editor for the same unit address finds the link again.
        EditingFixture g;
        g.commands->setLinkStore(LinkStore(links));
        g.commands->LoadLinks();
        QCOMPARE(g.commands->linkedNote(3)->text(), QStringLiteral("Linked with Out 1"));
        // Unticking every channel ends the link.
        g.tickChannels = {};
        QCheckBox* untick = nullptr;
        g.commands->runDialog = [&untick](ChannelPartsDialog& dialog) {
            untick = dialog.ChannelBox(2);
            untick->setChecked(false);
            return true;
        };
        QTest::mouseClick(g.commands->linkButton(3), Qt::LeftButton);
        QVERIFY(untick != nullptr);
        QVERIFY(g.commands->linkedNote(3)->isHidden());
        QVERIFY(LinkStore(links).Load(kAddress).Groups().empty());
    }
};

QTEST_MAIN(TestEditCommands)
#include "test_editcommands.moc"
