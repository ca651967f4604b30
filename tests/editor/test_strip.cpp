// The preset strip below the editor's pages and the preset-name dialog: the cells and their
// colours, the switch panels' exclusive rule, storing, recalling (with and without a unit),
// bypass and its word on the channel plots.
#include "FFTDraw.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "Lcmd.h"
#include "LXoverTransferModel.h"
#include "Lxover.h"
#include "PresetStrip.h"
#include "PresetTransfers.h"
#include "RecordingLink.h"
#include "SwitchPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Colours compared exactly against cell colours. Silver is also the pixel colour counted on the
// plots.
const QColor lime(0x00, 0xFF, 0x00);
const QColor red(0xFF, 0x00, 0x00);
const QColor silver(0xC0, 0xC0, 0xC0);
} // namespace

// The editor, its strip and the dialog wired as the program wires them: recall and store
// through the preset transfers over the recording link, the windows around them replaced by
// recorders.
struct StripFixture {
    // Members are constructed in declaration order, so link and model exist before transferModel
    // and transfers take them by reference. editor also exists before strip binds to editor.strip.
    RecordingLink link;
    LXover model;
    LXoverTransferModel transferModel{model};
    PresetTransfers transfers{link, transferModel};
    TfmXover418Form editor;
    TfmStroreName dialog;
    QStringList messages;
    QStringList captions;
    int applies = 0;
    PresetStrip& strip = *editor.strip;

    // Gives the editor its link and model and clears firstFillPending so the editor may send. It
    // also hands the dialog and transfers to the strip and replaces the window hooks with
    // recorders: applies counts loads, captions collects written preset text, and messages
    // collects shown messages.
    explicit StripFixture(int unit) {
        link.unitNumber = unit;
        editor.setLink(&link);
        editor.setModel(&model);
        editor.firstFillPending = false;
        dialog.setEditor(&editor);
        strip.setStoreDialog(&dialog);
        strip.setTransfers(&transfers);
        strip.setManualTicks(true);
        transfers.setManualTicks(true);
        PresetStrip::Hooks h;
        h.applyToEditor = [this] { ++applies; };
        h.writeCurrentPreset = [this](const QString& text) { captions << text; };
        h.showMessage = [this](const QString& text) { messages << text; };
        strip.setHooks(h);
    }

    // Counts recorded link events of one kind; each comparison adds 1 when it matches and 0 when
    // it does not.
    int count(RecordingLink::Event::Kind kind) const {
        int n = 0;
        for (const auto& e : link.events)
            n += e.kind == kind;
        return n;
    }

    // The channel plots, made here when the editor has none of its own yet.
    QList<LFFt*> plots() {
        // Looks up LFFt1 to LFFt8 under the editor. Any that is missing is created as the editor's
        // child, which the editor then owns, with axes of 20 to 20000 and -30 to 20. Every plot is
        // resized to 600x300 and redrawn, so a later grab shows a fresh drawing.
        QList<LFFt*> out;
        for (int n = 1; n <= 8; ++n) {
            auto* plot = editor.findChild<LFFt*>(QStringLiteral("LFFt%1").arg(n));
            if (plot == nullptr) {
                plot = new LFFt(&editor);
                plot->setObjectName(QStringLiteral("LFFt%1").arg(n));
                plot->SetXMin(20);
                plot->SetXMax(20000);
                plot->SetYMin(-30);
                plot->SetYMax(20);
            }
            plot->resize(600, 300);
            plot->Redraw();
            out << plot;
        }
        return out;
    }
};

// Grabs the widget and counts the pixels exactly equal to silver. The bypass test compares these
// counts with a baseline to tell whether the word is drawn.
int silverPixels(LFFt* plot) {
    const QImage image = plot->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += QColor(image.pixel(x, y)) == silver;
    return n;
}

class TestStrip : public QObject {
    Q_OBJECT

  private slots:
    // Walks every cell stPreset0 to CellCount-1. Cells 0 to 9 show their own number and are red;
    // later ones show n-10 (cell 15 shows "5") with the button face colour. Each x must exceed the
    // one before, so the cells run left to right.
    void cellsReadAsTheirPresets() {
        StripFixture f(1);
        // Despite its name this holds the number of cells.
        const int toolTipUsers = PresetStrip::CellCount;
        int previousX = -1;
        for (int n = 0; n < toolTipUsers; ++n) {
            QLabel* cell = f.editor.findChild<QLabel*>(QStringLiteral("stPreset%1").arg(n));
            QVERIFY2(cell, qPrintable(QStringLiteral("stPreset%1").arg(n)));
            QCOMPARE(cell->text(), QString::number(n <= 9 ? n : n - 10));
            QCOMPARE(cell->size(), QSize(25, 25));
            QCOMPARE(cell->toolTip(), QStringLiteral("Double Click  quickly if no response!"));
            QCOMPARE(cell->font().pixelSize(), 16);
            QCOMPARE(f.strip.cellColour(n), n <= 9 ? red : PresetStrip::buttonFace());
            QVERIFY(cell->x() > previousX);
            previousX = cell->x();
        }
        QCOMPARE(f.strip.presetLine()->text(), QStringLiteral(" F00 : **Default***"));
        QVERIFY(f.strip.presetLine()->isReadOnly());
        QVERIFY(!f.strip.storePanel()->isLowered());
        QVERIFY(!f.strip.recallPanel()->isLowered());
        QVERIFY(!f.strip.bypassPanel()->isLowered());
        QCOMPARE(f.strip.storePanel()->caption(), QStringLiteral("Store"));
        QCOMPARE(f.strip.recallPanel()->caption(), QStringLiteral("Recall"));
        QCOMPARE(f.strip.bypassPanel()->caption(), QStringLiteral("Bypass"));
    }

    // Each forward scroll adds 20 and each backward one takes 20 away. The scrollAhead button adds
    // 20 as well, taking 20 to 40.
    void scrollingMovesTwentyPixels() {
        StripFixture f(1);
        f.editor.show();
        QCOMPARE(f.strip.scrollPosition(), 0);
        f.strip.PageScroller1Scroll(true);
        QCOMPARE(f.strip.scrollPosition(), 20);
        f.strip.PageScroller1Scroll(true);
        QCOMPARE(f.strip.scrollPosition(), 40);
        f.strip.PageScroller1Scroll(false);
        QCOMPARE(f.strip.scrollPosition(), 20);
        auto* ahead = f.editor.findChild<QWidget*>(QStringLiteral("scrollAhead"));
        QVERIFY(ahead);
        QTest::mouseClick(ahead, Qt::LeftButton);
        QCOMPARE(f.strip.scrollPosition(), 40);
    }

    // Store and Recall are never on together; a click on the other one while one is on
    // changes nothing.
    void switchPanelsExcludeEachOther_data() {
        QTest::addColumn<QString>("clicks"); // S = Store, R = Recall
        QTest::addColumn<bool>("store");
        QTest::addColumn<bool>("recall");
        QTest::newRow("store on") << "S" << true << false;
        QTest::newRow("store on, off") << "SS" << false << false;
        QTest::newRow("recall on") << "R" << false << true;
        QTest::newRow("recall refused while storing") << "SR" << true << false;
        QTest::newRow("store refused while recalling") << "RS" << false << true;
        QTest::newRow("store off, then recall") << "SSR" << false << true;
    }
    // Clicks are applied in the order of the row's letters; only the final panel states are
    // checked.
    void switchPanelsExcludeEachOther() {
        QFETCH(QString, clicks);
        QFETCH(bool, store);
        QFETCH(bool, recall);
        StripFixture f(1);
        f.editor.show();
        for (QChar c : clicks)
            QTest::mouseClick(c == QLatin1Char('S') ? f.strip.storePanel() : f.strip.recallPanel(),
                              Qt::LeftButton);
        QCOMPARE(f.strip.storePanel()->isLowered(), store);
        QCOMPARE(f.strip.recallPanel()->isLowered(), recall);
    }

    // Without Store or Recall pressed first, a cell click must produce no link event, no message,
    // no dialog and no load.
    void cellClickWithoutModeDoesNothing() {
        StripFixture f(1);
        f.strip.stPreset9Click(15);
        QVERIFY(f.link.events.empty());
        QVERIFY(f.messages.isEmpty());
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.applies, 0);
    }

    // Cell 5 lies in the red 0–9 range. Storing there is refused with a message, and the store
    // panel stays lowered so another cell can be chosen.
    void storeOnFactoryCellIsRefused() {
        StripFixture f(1);
        f.strip.bnStoreClick();
        f.strip.stPreset9Click(5);
        QCOMPARE(f.messages,
                 QStringList{QStringLiteral(" You choice the preset is not correct !")});
        QVERIFY(f.strip.storePanel()->isLowered());
        QVERIFY(!f.dialog.isVisible());
        QVERIFY(f.link.sends().empty());
    }

    // Cell 10 is the first user cell. Choosing it opens the dialog aimed at 10 and releases the
    // store panel.
    void storeUnderANameOnUnitOne() {
        StripFixture f(1);
        f.editor.show();
        f.strip.bnStoreClick();
        QTest::mouseClick(f.strip.cell(10), Qt::LeftButton);
        QVERIFY(f.dialog.isVisible());
        QCOMPARE(f.dialog.targetPreset, 10);
        QVERIFY(!f.strip.storePanel()->isLowered());

        f.dialog.nameBox()->setText(QStringLiteral("Live"));
        // The link is cleared here so that only the events caused by OK are examined below.
        f.link.clear();
        QTest::mouseClick(f.dialog.okButton(), Qt::LeftButton);

        // The name is padded to 12 characters. The flag checked is index 0 because user cell 10 is
        // flag 0, and the cell is shown as U00.
        QCOMPARE(QString::fromLatin1(f.model.GetPresetName()), QStringLiteral("Live        "));
        QCOMPARE(int(f.model.presetFlags[0]), 1);
        QCOMPARE(f.model.presetNumber, 10);
        QVERIFY(!f.link.storingPreset);
        QCOMPARE(f.strip.cellColour(10), lime);
        QCOMPARE(f.strip.presetText(), QStringLiteral("U00 :Live"));
        QCOMPARE(f.captions, QStringList{QStringLiteral("U00 :Live")});
        QVERIFY(!f.dialog.isVisible());

        // The ten blocks go to unit 1 as preset 10, 152 ms apart and 224 ms after the last,
        // inside reception off / polling suspended, and polling resumes at the end.
        using E = RecordingLink::Event;
        // In every block, payload byte 0 carries the target preset and byte 1 the block's index
        // from 0 to 9.
        const auto sends = f.link.sends();
        QCOMPARE(sends.size(), size_t(10));
        for (size_t k = 0; k < sends.size(); ++k) {
            QCOMPARE(int(sends[k].code), int(McsCode::XoverStoreState));
            QCOMPARE(int(sends[k].deviceId), 1);
            QCOMPARE(int(sends[k].payload[0]), 10);
            QCOMPARE(int(sends[k].payload[1]), int(k));
        }
        // Wait events are collected in order, whatever events lie between them.
        std::vector<int> waits;
        for (const auto& e : f.link.events)
            if (e.kind == E::Wait) waits.push_back(e.pauseMs);
        QCOMPARE(waits, (std::vector<int>{152, 152, 152, 152, 152, 152, 152, 152, 152, 224}));
        QCOMPARE(f.link.events.front().kind, E::DisableReception);
        QCOMPARE(f.link.events[1].kind, E::SuspendPolling);
        QCOMPARE(f.link.events[f.link.events.size() - 2].kind, E::EnableReception);
        QCOMPARE(f.link.events.back().kind, E::ResumePolling);
    }

    // The dialog is driven directly, without store mode. The model gets the trimmed name padded to
    // 12 characters, while the preset line prints the raw text after "U25 :", spaces included.
    void storedNameIsTrimmedButTheLineKeepsItsSpaces() {
        StripFixture f(1);
        f.dialog.targetPreset = 35; // U25
        f.dialog.nameBox()->setText(QStringLiteral(" Hall "));
        f.dialog.btnOKClick();
        QCOMPARE(QString::fromLatin1(f.model.GetPresetName()), QStringLiteral("Hall        "));
        QCOMPARE(f.strip.presetText(), QStringLiteral("U25 : Hall "));
        QCOMPARE(f.strip.cellColour(35), lime);
    }

    // Return in the name box must store exactly once: ten blocks, not twenty, addressed to unit 2.
    void enterInTheNameBoxStoresOnce() {
        StripFixture f(2);
        f.dialog.targetPreset = 12;
        f.dialog.show();
        f.dialog.nameBox()->setText(QStringLiteral("Band"));
        QTest::keyClick(f.dialog.nameBox(), Qt::Key_Return);
        QCOMPARE(f.link.sends().size(), size_t(10));
        QCOMPARE(int(f.link.sends().front().deviceId), 2);
        QVERIFY(!f.dialog.isVisible());
    }

    void emptyNameStoresNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces only") << "     ";
    }
    // An empty or spaces-only name sends and marks nothing and leaves the cell uncoloured. Polling
    // is still resumed once and the dialog still closes.
    void emptyNameStoresNothing() {
        QFETCH(QString, name);
        StripFixture f(1);
        f.dialog.targetPreset = 10;
        f.dialog.show();
        f.dialog.nameBox()->setText(name);
        f.dialog.btnOKClick();
        QVERIFY(f.link.sends().empty());
        QCOMPARE(int(f.model.presetFlags[0]), 0);
        QCOMPARE(f.strip.cellColour(10), PresetStrip::buttonFace());
        QCOMPARE(f.count(RecordingLink::Event::ResumePolling), 1);
        QVERIFY(!f.dialog.isVisible());
    }

    // Uses a standalone dialog with no fixture. Cancel only has to hide it.
    void nameDialogLooks() {
        TfmStroreName dialog;
        QCOMPARE(dialog.size(), QSize(262, 110));
        QVERIFY(dialog.windowTitle().isEmpty());
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Preset Name:"));
        QCOMPARE(dialog.nameBox()->maxLength(), 11);
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        dialog.show();
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    // Online, a recall asks the unit for the preset, or for preset 0 when the user cell
    // holds nothing; the blocks that answer are loaded elsewhere.
    void recallAsksTheUnit_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("stored"); // the model's mark
        QTest::addColumn<bool>("lime");   // what the cell happens to show
        QTest::addColumn<int>("asked");
        QTest::newRow("U07 without data") << 17 << false << false << 0;
        QTest::newRow("U05 stored") << 15 << true << false << 15;
        QTest::newRow("U08 lime, not marked") << 18 << false << true << 0;
        QTest::newRow("F02") << 2 << false << false << 2;
    }
    // The model flag at index cell-10 decides what is asked for, not the cell's colour. U08 is
    // painted lime but unmarked and still asks for 0, while U05 marked asks for 15. presetNumber
    // becomes the clicked cell even when 0 is requested.
    void recallAsksTheUnit() {
        QFETCH(int, cell);
        QFETCH(bool, stored);
        QFETCH(bool, lime);
        QFETCH(int, asked);
        StripFixture f(3);
        f.editor.show();
        if (stored) f.model.presetFlags[size_t(cell - 10)] = 1;
        // The local bool lime shadows the namespace colour, so the colour needs the :: qualifier.
        if (lime) f.strip.setCellColour(cell, ::lime);
        f.strip.bnRecallClick();
        // Cleared after entering recall mode, so only the cell click's events remain.
        f.link.clear();
        QTest::mouseClick(f.strip.cell(cell), Qt::LeftButton);

        using E = RecordingLink::Event;
        const auto sends = f.link.sends();
        QCOMPARE(sends.size(), size_t(1));
        QCOMPARE(sends[0].kind, E::SendLocked);
        QCOMPARE(int(sends[0].deviceId), 3);
        QCOMPARE(int(sends[0].code), int(McsCode::RecallBlock));
        QCOMPARE(sends[0].payload, (std::vector<uint8_t>{uint8_t(asked), 0}));
        QCOMPARE(sends[0].pauseMs, 0);
        QCOMPARE(f.model.presetNumber, cell);
        QVERIFY(f.editor.suppressSend);
        QVERIFY(f.link.transfer);
        QVERIFY(!f.strip.recallPanel()->isLowered());
        QCOMPARE(f.applies, 0);
        // Polling stays off and reception on until the answers have been loaded.
        QCOMPARE(f.count(E::SuspendPolling), 1);
        QCOMPARE(f.count(E::ResumePolling), 0);
        // The recording ends with reception enabled and then the locked send, with no resume after
        // it.
        QCOMPARE(f.link.events.back().kind, E::SendLocked);
        QCOMPARE(f.link.events[f.link.events.size() - 2].kind, E::EnableReception);
        QCOMPARE(f.captions, QStringList{f.strip.presetText()});
    }

    // A recall the transfers refuse (another transfer owns the link) sends nothing and leaves
    // the editor able to send; one they take keeps sending suppressed until its answers are
    // loaded.
    void recallRefusedByTheTransfers_data() {
        QTest::addColumn<bool>("busy");
        QTest::newRow("another transfer runs") << true;
        QTest::newRow("the link is free") << false;
    }
    // In the busy row a first recall for 17 is started straight through the transfers and must be
    // accepted. The strip's recall of cell 4 then has to be refused: nothing is sent and
    // suppressSend stays false. In the free row one recall block for {4, 0} goes out and
    // suppressSend is set.
    void recallRefusedByTheTransfers() {
        QFETCH(bool, busy);
        StripFixture f(1);
        if (busy) QVERIFY(f.transfers.RequestRecall(17, true));
        // Removes the first recall's events so only the strip's attempt is judged.
        f.link.clear();
        f.strip.bnRecallClick();
        f.strip.stPreset9Click(4);
        const auto sends = f.link.sends();
        if (busy) {
            QVERIFY(sends.empty());
        } else {
            QCOMPARE(sends.size(), size_t(1));
            QCOMPARE(int(sends[0].code), int(McsCode::RecallBlock));
            QCOMPARE(sends[0].payload, (std::vector<uint8_t>{4, 0}));
        }
        QCOMPARE(f.editor.suppressSend, !busy);
    }

    // With unit 0 nothing is sent. The preset number and the factory name for cell 3 go into the
    // model, and the load hook runs once.
    void recallOfflineLoadsTheFactoryTemplate() {
        StripFixture f(0);
        f.model.presetNumber = 12;
        f.strip.bnRecallClick();
        f.strip.stPreset9Click(3);
        QVERIFY(f.link.sends().empty());
        QCOMPARE(f.model.presetNumber, 3);
        QCOMPARE(QString::fromLatin1(f.model.GetPresetName().constData()),
                 LXover::FactoryPresetName(3));
        QCOMPARE(f.applies, 1);
        QVERIFY(f.editor.suppressSend); // the load the hook stands for clears it
        QVERIFY(f.link.transfer);
    }

    void recallOfflineOfAUserCellKeepsItsColour_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("holding nothing") << false;
        QTest::newRow("stored") << true;
    }
    // The replacement hook paints the current cell lime, yet the cell must end with the colour it
    // had before the recall. For the row holding nothing, that means the lime paint does not
    // survive.
    void recallOfflineOfAUserCellKeepsItsColour() {
        QFETCH(bool, stored);
        StripFixture f(0);
        const QColor before = stored ? lime : PresetStrip::buttonFace();
        f.strip.setCellColour(20, before);
        // Copies the current hooks so that only applyToEditor changes and the caption and message
        // recorders stay in place.
        PresetStrip::Hooks h = f.strip.stripHooks();
        // The load marks the current preset's cell as the real copy does.
        h.applyToEditor = [&f] { f.strip.setCellColour(f.model.presetNumber, lime); };
        f.strip.setHooks(h);
        f.strip.bnRecallClick();
        f.strip.stPreset9Click(20);
        QCOMPARE(f.model.presetNumber, 20);
        QCOMPARE(QString::fromLatin1(f.model.GetPresetName()), QStringLiteral("**Default***"));
        QCOMPARE(f.strip.cellColour(20), before);
    }

    void bypassOfflineWritesTheWordEverySecond() {
        StripFixture f(0);
        // Baseline silver counts are taken before bypass so each plot is compared with itself.
        const QList<LFFt*> plots = f.plots();
        QList<int> clean;
        for (LFFt* plot : plots)
            clean << silverPixels(plot);

        // Offline bypass sets the editor flag and the model flag and starts the timer without
        // sending anything. Every plot then holds more silver than its baseline.
        QTest::mouseClick(f.strip.bypassPanel(), Qt::LeftButton);
        QVERIFY(f.strip.bypassPanel()->isLowered());
        QVERIFY(f.editor.bypassActive);
        QCOMPARE(int(f.model.bypassAll), 1);
        QVERIFY(f.link.sends().empty());
        QVERIFY(f.strip.bypassTimerRunning());
        for (int i = 0; i < plots.size(); ++i)
            QVERIFY(silverPixels(plots[i]) > clean[i]);

        // A redraw removes the word; the next tick of the second timer writes it again.
        for (LFFt* plot : plots)
            plot->Redraw();
        for (int i = 0; i < plots.size(); ++i)
            QCOMPARE(silverPixels(plots[i]), clean[i]);
        // Calling the tick handler directly stands in for the one-second timer firing.
        f.strip.Timer1Timer();
        for (int i = 0; i < plots.size(); ++i)
            QVERIFY(silverPixels(plots[i]) > clean[i]);

        // Releasing bypass clears both flags and stops the timer, and each plot returns exactly to
        // its baseline count.
        f.strip.bnByPassClick();
        QVERIFY(!f.strip.bypassPanel()->isLowered());
        QVERIFY(!f.editor.bypassActive);
        QCOMPARE(int(f.model.bypassAll), 0);
        QVERIFY(!f.strip.bypassTimerRunning());
        for (int i = 0; i < plots.size(); ++i)
            QCOMPARE(silverPixels(plots[i]), clean[i]);
        QVERIFY(f.link.sends().empty());
    }

    // Unit 4: the two clicks send Bypass with 255 and then 0, each as a plain Send rather than a
    // locked one.
    void bypassOnlineSendsTheSwitch() {
        StripFixture f(4);
        f.strip.bnByPassClick();
        f.strip.bnByPassClick();
        using E = RecordingLink::Event;
        const auto sends = f.link.sends();
        QCOMPARE(sends.size(), size_t(2));
        for (const auto& s : sends) {
            QCOMPARE(s.kind, E::Send);
            QCOMPARE(int(s.deviceId), 4);
            QCOMPARE(int(s.code), int(McsCode::Bypass));
        }
        QCOMPARE(sends[0].payload, std::vector<uint8_t>{255});
        QCOMPARE(sends[1].payload, std::vector<uint8_t>{0});
        // The switch goes out without the send bracket.
        QCOMPARE(f.count(E::SuspendPolling), 0);
    }

    // Manual ticks are turned off so the editor's real Timer1 is used. It runs at 1000 ms only
    // between the two bypass clicks.
    void bypassTimerRunsExactlyWhileBypassed() {
        StripFixture f(0);
        f.strip.setManualTicks(false);
        QVERIFY(!f.editor.Timer1.isActive());
        f.strip.bnByPassClick();
        QVERIFY(f.editor.Timer1.isActive());
        QCOMPARE(f.editor.Timer1.interval(), 1000);
        f.strip.bnByPassClick();
        QVERIFY(!f.editor.Timer1.isActive());
    }
};

QTEST_MAIN(TestStrip)
#include "test_strip.moc"
