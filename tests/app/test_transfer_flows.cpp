// The File menu's preset commands and the progress windows, with a silent far end on the wire:
// the refusals and questions, the windows' captions, size and status line, the file
// refusals, and the way out of a transfer (silence or Cancel) leaving the program usable.
#include "ColorTrackBar.h"
#include "FQZm418.h"
#include "FStoreName.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "LoopbackPeer.h"
#include "PresetFiles.h"
#include "PresetStrip.h"
#include "ProgramFixture.h"
#include "SwitchPanel.h"
#include "TransferFlows.h"
#include "TransferProgressWindow.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Test class for the transfer flows. It inherits ProgramFixture privately, which is the default
// for a class base, and uses the fixture's window w, unit, dir, clock and messages. The flows'
// confirm and file-choice hooks are swapped for members here, so no dialog ever blocks a test.
class TestTransferFlows : public QObject, ProgramFixture {
    Q_OBJECT

    std::unique_ptr<Peer> peer;
    // Every question the flows pass to confirm, in order; a test checks it to prove which
    // questions were asked, or that none was.
    QStringList questions;
    // The answer confirm gives to every question; init resets it to Yes.
    bool answerYes = true;
    // Returned by chooseOpenFile whatever its argument; left empty by init, which
    // openCancelledDoesNothing treats as the operator cancelling the dialog.
    QString fileToOpen;
    // Returned by chooseSaveFile; the flows add the extension to this path, so "live" is written
    // as live.single.
    QString fileToSave;

    TransferFlows& flows() { return *w->flows; }

    // Writes bytes into the fixture's temporary directory and returns the full path, or an empty
    // string when the file cannot be opened.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write(bytes);
        return path;
    }

    // A unit is current over an open loopback link whose far end answers nothing: the flows
    // run and their frames are handed over. The session's own connect handling is kept out
    // (its signals blocked while the socket connects), so no connect sequence starts.
    void pretendUnit() {
        // The peer lives until cleanup; the session's socket stays connected to it for the rest of
        // the test.
        peer = std::make_unique<Peer>();
        {
            // The blocker lasts only for this scope, so the socket's connected signal never
            // reaches the session while waitForConnected runs.
            const QSignalBlocker quiet(&w->session.msock);
            w->session.msock.connectToHost(QHostAddress::LocalHost, peer->port());
            // Waits up to 5000 ms for the local connection to complete.
            QVERIFY(w->session.msock.waitForConnected(5000));
        }
        // The peer takes the pending connection so the link is open at both ends; it never writes
        // anything back.
        QVERIFY(peer->accept());
        // Unit 1 is used throughout; it matches the currentUnit set on the next line.
        w->ShowDeviceOnline(1); // the online look: the File menu's commands are usable
        w->session.currentUnit = 1;
        w->session.isOnline = true;
        w->session.rxEnabled = true;
        // With reception and polling on, verifyUsable can later tell whether a flow that ended
        // early turned them back on.
        w->session.pollActive = true;
    }

    // The program after a transfer ended early: every window takes input, the editor may
    // send, reception and polling run, the watchdog is armed again.
    void verifyUsable() {
        QVERIFY(w->isEnabled());
        QVERIFY(w->fmXover418Form->isEnabled());
        QVERIFY(!w->fmXover418Form->suppressSend);
        QVERIFY(!w->session.presetTransferActive);
        QVERIFY(w->session.rxEnabled);
        QVERIFY(w->session.pollActive && !w->session.pollSuspended);
        // Back at WatchdogTicks means the watchdog is armed again;
        // uploadShowsItsWindowAndDisablesTheMainWindow shows it at WatchdogDisarmed while an
        // upload runs.
        QCOMPARE(w->session.rxWatchdog, int(DeviceSession::WatchdogTicks));
        QVERIFY(!w->fmProcess->isVisible());
        QVERIFY(!w->formupdown->isVisible());
        // Kind::None: no preset transfer is still registered as running.
        QCOMPARE(w->transfers().running(), PresetTransfers::Kind::None);
    }

  private slots:
    // Runs before each test function and before each data row, so every row starts from a fresh
    // program, an empty question list and empty file choices.
    void init() {
        restart();
        openWindow();
        questions.clear();
        answerYes = true;
        fileToOpen.clear();
        fileToSave.clear();
        // Replaces the flows' question box; it records the text and answers with answerYes.
        flows().confirm = [this](const QString& q) {
            questions << q;
            return answerYes;
        };
        flows().chooseOpenFile = [this](const QString&) { return fileToOpen; };
        flows().chooseSaveFile = [this](const QString&) { return fileToSave; };
    }
    void cleanup() {
        // The comment on this line gives the reason for the order; unit and peer go after w.
        w.reset(); // before the peer, whose link it holds
        unit.reset();
        peer.reset();
        close();
    }

    void progressWindowsLookAsTheUnitsEditorHasThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("bar");
        // Each row names one of the three progress windows by objectName, with its expected
        // caption and its bar's objectName.
        QTest::newRow("recall") << "fmProcess"
                                << "Downloading  Preset Prameters now ....." << "ProgressBar1";
        QTest::newRow("upload or download")
            << "formupdown"
            << "Uploading  or Downloading Preset Parameters....." << "updownpb";
        QTest::newRow("single file") << "fmSingleProcess"
                                     << "Downloading Signal  Preset Parameters..." << "ProgressBar1";
    }
    void progressWindowsLookAsTheUnitsEditorHasThem() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, bar);
        TransferProgressWindow* win = nullptr;
        // Finds the window whose objectName matches the row; win stays null if none does, and the
        // QVERIFY below then fails the row.
        for (TransferProgressWindow* c : {w->fmProcess, w->formupdown, w->fmSingleProcess})
            if (c->objectName() == name) win = c;
        QVERIFY(win);
        QCOMPARE(win->windowTitle(), caption);
        // All three windows share this fixed size.
        QCOMPARE(win->size(), QSize(547, 52));
        QCOMPARE(win->status()->text(), QStringLiteral("Wait..."));
        QCOMPARE(win->progress()->minimum(), 0);
        QCOMPARE(win->progress()->maximum(), 100);
        QCOMPARE(win->progress()->objectName(), bar);
        // The windows stay above the main window and have no maximize button.
        QVERIFY(win->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(win->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void commandsRefusedWithoutUnit_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("unit");
        QTest::newRow("upload, no unit yet") << "Upload1" << 0;
        // Both 0 and -1 count as no unit, so both rows expect the same refusal.
        QTest::newRow("upload, gone off line") << "Upload1" << -1;
        QTest::newRow("download, no unit yet") << "Download1" << 0;
        QTest::newRow("download, gone off line") << "Download1" << -1;
    }
    void commandsRefusedWithoutUnit() {
        QFETCH(QString, command);
        QFETCH(int, unit);
        w->session.currentUnit = unit;
        QAction* action = w->findChild<QAction*>(command);
        // The action is enabled by hand, so the refusal seen comes from the flow's own unit check
        // and not from a disabled menu entry.
        action->setEnabled(true);
        action->trigger();
        // The refusal is the only message, and it comes before any question is asked.
        QCOMPARE(messages, QStringList{QStringLiteral("The device is not online !!")});
        QVERIFY(questions.isEmpty());
        QVERIFY(!w->formupdown->isVisible());
        QVERIFY(w->isEnabled());
    }

    void commandsAskFirst_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("question");
        QTest::newRow("upload") << "Upload1" << "Do you want to upload all presets ? ";
        QTest::newRow("download") << "Download1" << "Do you want to download all presets ? ";
    }
    void commandsAskFirst() {
        QFETCH(QString, command);
        QFETCH(QString, question);
        pretendUnit();
        // Answering No must stop the command before any window opens or any transfer starts.
        answerYes = false;
        w->findChild<QAction*>(command)->trigger();
        QCOMPARE(questions, QStringList{question});
        QVERIFY(!w->formupdown->isVisible());
        QCOMPARE(w->transfers().running(), PresetTransfers::Kind::None);
        QVERIFY(w->isEnabled());
    }

    void uploadShowsItsWindowAndDisablesTheMainWindow() {
        pretendUnit();
        // The upload runs over the silent peer, so it stays at its first step.
        w->Upload1->trigger();
        QVERIFY(w->formupdown->isVisible());
        QCOMPARE(w->formupdown->status()->text(),
                 QStringLiteral("Uploading preset now , please wait.."));
        QVERIFY(!w->isEnabled());
        // The Cancel button stays usable while the main window is disabled.
        QVERIFY(w->formupdown->cancelButton()->isEnabled());
        // While the upload window is up, the session's receive watchdog is disarmed.
        QCOMPARE(w->session.rxWatchdog, int(DeviceSession::WatchdogDisarmed));
    }

    void silentUploadEndsAfterThreeSeconds() {
        pretendUnit();
        w->Upload1->trigger();
        // The fixture clock moves only when advanced, and WatchTick is called by hand, so the
        // silence limit can be probed exactly: still running at 2999 ms.
        clock->advance(2999);
        w->transfers().WatchTick();
        // If the window has already closed, the failure prints every recorded message joined by
        // '|'.
        QVERIFY2(w->formupdown->isVisible(), qPrintable(messages.join(QLatin1Char('|'))));
        // At 3000 ms of silence the next tick ends the upload.
        clock->advance(1);
        w->transfers().WatchTick();
        // No preset is marked stored: none of them is counted (69, then 70..79 are asked).
        QCOMPARE(messages, QStringList{QStringLiteral(
                               "The unit stopped answering: 0 of 0 presets received; nothing "
                               "was saved.")});
        verifyUsable();
    }

    void cancelAndEscEndAnUpload_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelAndEscEndAnUpload() {
        QFETCH(bool, byEsc);
        pretendUnit();
        // A save path is set, so the missing partial.total below shows the cancel skipped the save
        // and not merely the file choice.
        fileToSave = dir->filePath(QStringLiteral("partial"));
        w->Upload1->trigger();
        if (byEsc)
            QTest::keyClick(w->formupdown, Qt::Key_Escape);
        else
            QTest::mouseClick(w->formupdown->cancelButton(), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith(QStringLiteral("The transfer was cancelled")));
        verifyUsable();
        // A partial upload is never saved.
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("partial.total"))));
    }

    void recallWhoseFirstAnswerIsLostLeavesTheEditorUsable() {
        pretendUnit();
        // What the strip does before it asks: the editor stops sending.
        w->fmXover418Form->suppressSend = true;
        // Preset 17 is asked for with the second argument true; the call returns true when the
        // recall starts, which also raises presetTransferActive.
        QVERIFY(w->transfers().RequestRecall(17, true));
        QVERIFY(w->session.presetTransferActive);
        // Three seconds with no first block reaches the same silence limit the upload uses.
        clock->advance(3000);
        w->transfers().WatchTick();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith(QStringLiteral("The unit stopped answering")));
        verifyUsable();
    }

    void recallBlocksShowTheWindowAndDisableTheEditor() {
        pretendUnit();
        QVERIFY(w->transfers().RequestRecall(12, true));
        // A 42-byte recall block: byte 0 is the requested preset number 12, and every other byte
        // is 0.
        std::vector<uint8_t> block = {12, 0};
        block.resize(42, 0);
        // Handing the block over directly makes the flow show fmProcess and disable the editor, as
        // a real answer would.
        w->transfers().OnRecallBlock(block);
        QVERIFY(w->fmProcess->isVisible());
        QCOMPARE(w->fmProcess->status()->text(), QStringLiteral("Waiting...."));
        QVERIFY(!w->fmXover418Form->isEnabled());
        // Esc on the window ends the recall the same way.
        QTest::keyClick(w->fmProcess, Qt::Key_Escape);
        verifyUsable();
    }

    // A store whose blocks do not go out (the unit is current but the link is closed): the
    // operator reads how far it got; the cell, the stored marks and the preset line stay as
    // they were.
    void storeOverAClosedLinkChangesNoMark() {
        // No pretendUnit: the socket was never connected, so the store's blocks cannot go out.
        w->ShowDeviceOnline(1);
        w->session.currentUnit = 1;
        PresetStrip* strip = w->fmXover418Form->strip;
        const QString lineBefore = strip->presetText();
        // Clicking the store panel and then cell 15 opens the name dialog for that slot; cell 15
        // is U05 in the message and presetFlags[5] in the model, so cell n maps to flag index n -
        // 10.
        QTest::mouseClick(strip->storePanel(), Qt::LeftButton);
        QTest::mouseClick(strip->cell(15), Qt::LeftButton);
        TfmStroreName* dialog = w->fmStroreName;
        QVERIFY(dialog->isVisible());
        dialog->nameBox()->clear();
        // The name box is cleared first so the typed name replaces whatever the dialog suggests.
        QTest::keyClicks(dialog->nameBox(), QStringLiteral("Live"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // Zero of the ten blocks of the store went out, and the message says so.
        QCOMPARE(messages, QStringList{QStringLiteral("The link closed after 0 of 10 blocks of "
                                                      "U05; the unit did not store it.")});
        // The cell keeps the plain button face and does not take the stored colour.
        QCOMPARE(strip->cellColour(15), PresetStrip::buttonFace());
        QCOMPARE(int(w->QZM418Device->model().presetFlags[5]), 0);
        QCOMPARE(strip->presetText(), lineBefore);
        QVERIFY(!dialog->isVisible());
    }

    void openRefusesBadSingleFiles_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        // The header plus 501 - 16 = 485 filler bytes makes 501 bytes, one over the 500 upper
        // bound the message quotes.
        QByteArray tooLong("****XOV418File**");
        tooLong.append(QByteArray(501 - 16, 'x'));
        // An all-presets header plus 478 bytes makes 494 bytes, inside the size range, so this row
        // is refused for its header and gets a different message.
        QByteArray totalHeader("***XOV418File***");
        totalHeader.append(QByteArray(478, 1));
        const QString sizes = QStringLiteral(
            " The file can not be loaded as a single preset!! \nThe file has %1 bytes; a "
            "single-preset file has 494 to 500 bytes.");
        // A well-formed single file built from a default model; the rows below cut it to 16, 300
        // and 493 bytes, each under the 494 lower bound.
        const QByteArray whole = PresetFiles::SingleFileBytes(LXover());
        QTest::newRow("501 bytes") << tooLong << sizes.arg(501);
        QTest::newRow("empty") << QByteArray() << sizes.arg(0);
        QTest::newRow("header only") << whole.left(16) << sizes.arg(16);
        QTest::newRow("cut inside the image") << whole.left(300) << sizes.arg(300);
        QTest::newRow("one byte short") << whole.left(493) << sizes.arg(493);
        QTest::newRow("all-presets header") << totalHeader << "The file cannot be opened";
    }
    void openRefusesBadSingleFiles() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        pretendUnit();
        // A copy of the model taken before the open, so the checks below can prove a refused file
        // changed nothing.
        const LXover before = w->QZM418Device->model();
        fileToOpen = writeFile(QStringLiteral("bad.single"), contents);
        w->Open->trigger();
        QCOMPARE(messages, QStringList{message});
        QVERIFY(!w->fmSingleProcess->isVisible());
        QVERIFY(!w->session.presetTransferActive);
        QVERIFY(w->isEnabled() && w->QZM418Device->isEnabled());
        QCOMPARE(w->QZM418Device->model().gain, before.gain);
        QCOMPARE(w->QZM418Device->model().inPeq, before.inPeq);
    }

    void openRefusesValuesTheUnitCannotTake() {
        pretendUnit();
        QByteArray file("****XOV418File**");
        // 16 header bytes + 476 image bytes + "\r\n" = 494 bytes, the smallest accepted size, so
        // the open passes the size check and reaches the value check.
        QByteArray image(476, 0);
        image[120] = char(200); // Input A gain step: 0..104 only
        file.append(image).append("\r\n");
        fileToOpen = writeFile(QStringLiteral("wild.single"), file);
        // Only the gain is compared afterwards, since that is the field the bad byte falls in.
        const auto gainBefore = w->QZM418Device->model().gain;
        w->Open->trigger();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith(QStringLiteral("The file holds values the unit cannot take: ")));
        QVERIFY(messages[0].endsWith(QStringLiteral("; nothing was sent.")));
        QVERIFY(!w->fmSingleProcess->isVisible());
        QVERIFY(!w->session.presetTransferActive);
        QCOMPARE(w->QZM418Device->model().gain, gainBefore);
    }

    // A file that would raise Output 3's gain 20 dB over the unit's asks first; No sends
    // nothing and loads nothing.
    void openAsksBeforeALargeRise_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void openAsksBeforeALargeRise() {
        QFETCH(bool, yes);
        pretendUnit();
        LXover& model = w->QZM418Device->model();
        // Index 4 is the channel the question calls Output 3; steps 40 and 80 are 20 dB apart, so
        // each step here is 0.5 dB.
        model.SetGain(4, 40); // -20 dB
        // The file starts as a copy of the model and differs only in that one gain.
        auto file = std::make_unique<LXover>(model);
        file->SetGain(4, 80); // 0 dB
        fileToOpen = writeFile(QStringLiteral("loud.single"), PresetFiles::SingleFileBytes(*file));
        answerYes = yes;
        w->Open->trigger();
        QCOMPARE(questions, QStringList{QStringLiteral("Raise Output 3 gain by 20 dB?")});
        // The question is not a refusal, so no message is shown on either answer.
        QVERIFY(messages.isEmpty());
        // Yes loads the file into the model and the unit; No leaves both as they were.
        QCOMPARE(model.GetGain(4), yes ? 80 : 40);
        if (!yes) QVERIFY(w->isEnabled() && !w->fmSingleProcess->isVisible());
    }

    // fileToOpen is still empty from init, so the open ends before reading anything or showing a
    // window.
    void openCancelledDoesNothing() {
        pretendUnit();
        w->Open->trigger();
        QVERIFY(messages.isEmpty());
        QVERIFY(!w->fmSingleProcess->isVisible());
        QVERIFY(!w->session.presetTransferActive);
    }

    void downloadRefusesABadFile_data() {
        QTest::addColumn<int>("length");
        // Slot 1 holds file bytes 518..1017, its stored mark at 877.
        QTest::newRow("empty") << 0;
        QTest::newRow("header only") << 16;
        QTest::newRow("499 bytes") << 499;
        QTest::newRow("cut before slot 1's mark") << 700;
        QTest::newRow("cut inside slot 1 past its mark") << 883;
        QTest::newRow("cut after slot 0's line") << 518;
        QTest::newRow("one byte short") << 30133;
        QTest::newRow("one byte long") << 30137;
    }
    // Every row expects the same size message, quoting the length and the 30136 bytes an
    // all-presets file must have.
    void downloadRefusesABadFile() {
        QFETCH(int, length);
        pretendUnit();
        // Every slot holds a stored preset, as an upload of a full unit writes it.
        LXover full;
        const auto img = LXover().BuildStateImage();
        // The 60 slots carry preset numbers k + 10, from 10 to 69; each slot is filled with '0',
        // then the number goes in byte 0 and a default state image follows it.
        for (int k = 0; k < 60; ++k) {
            full.presetImages[std::size_t(k)].fill('0');
            full.presetImages[std::size_t(k)][0] = uint8_t(k + 10);
            std::copy(img.begin(), img.end(), full.presetImages[std::size_t(k)].begin() + 1);
        }
        QByteArray bytes = PresetFiles::AllPresetsFileBytes(full);
        // Lengths up to the full size cut the file; longer ones pad it with '\r' bytes.
        bytes = length <= bytes.size() ? bytes.left(length)
                                       : bytes + QByteArray(length - bytes.size(), '\r');
        fileToOpen = writeFile(QStringLiteral("damaged.total"), bytes);
        // A copy of every slot, compared whole after the refusal to show nothing was loaded.
        const auto slotsBefore = w->QZM418Device->model().presetImages;
        w->Download1->trigger();
        QCOMPARE(messages,
                 QStringList{QStringLiteral(" The file can not be loaded all presets !! \nThe "
                                            "file has %1 bytes; an all-presets file has 30136.")
                                 .arg(length)});
        QVERIFY(!w->formupdown->isVisible());
        QCOMPARE(w->transfers().running(), PresetTransfers::Kind::None);
        // The refused file leaves every slot exactly as it was.
        QVERIFY(w->QZM418Device->model().presetImages == slotsBefore);
        QVERIFY(w->isEnabled());
        // Reception stays on, since the refusal comes before any transfer starts.
        QVERIFY(w->session.rxEnabled);
    }

    void downloadRefusesPresetsTheUnitCannotTake() {
        pretendUnit();
        // Slot 4 (U04) marked as holding a preset, with Output 2 gain step 200: the state image
        // puts Output 2's gain at 153 + 25, one byte after the slot's preset number.
        QByteArray file("***XOV418File***");
        for (int k = 0; k < 60; ++k) {
            QByteArray slot(500, '0');
            if (k == 4) {
                const auto img = LXover().BuildStateImage();
                // Slot 4 carries preset number 14 (k + 10), which the message names U04, then a
                // default state image, then '0' filler.
                slot = QByteArray(1, char(14)) +
                       QByteArray(reinterpret_cast<const char*>(img.data()), int(img.size())) +
                       QByteArray(99, '0');
                slot[1 + 153 + 25] = char(200);
            }
            // Each slot is followed by "\r\n", giving the 502-byte stride the other tests read
            // files by.
            file.append(slot).append("\r\n");
        }
        fileToOpen = writeFile(QStringLiteral("damaged.total"), file);
        const auto slotsBefore = w->QZM418Device->model().presetImages;
        w->Download1->trigger();
        QCOMPARE(messages, QStringList{"The file holds presets with values the unit cannot take: "
                                       "U04 (Output 2 gain step 200); nothing was sent."});
        QVERIFY(!w->formupdown->isVisible());
        QVERIFY(w->QZM418Device->model().presetImages == slotsBefore);
        QVERIFY(w->isEnabled());
    }

    void saveWritesTheSingleFile() {
        pretendUnit();
        // The save takes the editor's state: Output 3's gain bar at step 33.
        w->fmXover418Form->control<TColorTrackBar>(QStringLiteral("Ltrb"), 5)->setValue(80 - 33);
        fileToSave = dir->filePath(QStringLiteral("live"));
        w->Save->trigger();
        QFile f(dir->filePath(QStringLiteral("live.single")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // 494 bytes: the 16-byte header, the image and the closing "\r\n".
        QCOMPARE(bytes.size(), 494);
        QVERIFY(bytes.startsWith("****XOV418File**"));
        QVERIFY(bytes.endsWith("\r\n"));
        // Output 3's gain step: file image byte 126 + 45 * 2 + 30, after the 16-byte header.
        QCOMPARE(int(uint8_t(bytes[16 + 126 + 90 + 30])), 33);
        QVERIFY(messages.isEmpty());
    }

    void saveDialogAddsTheExtensionBeforeItAsks_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("file");
        QTest::newRow("single preset") << "*.single"
                                       << "show.single";
        QTest::newRow("all presets") << "*.total"
                                     << "show.total";
    }
    void saveDialogAddsTheExtensionBeforeItAsks() {
        QFETCH(QString, filter);
        QFETCH(QString, file);
        // "kept" is a 4-byte file under the full name, so the dialog finds it already there.
        writeFile(file, "kept");
        QFileDialog dialog;
        // The dialog must be a save dialog that still asks before overwriting, with the row's
        // filter as its only filter.
        TransferFlows::configureSaveDialog(dialog, filter);
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog.nameFilters(), QStringList{filter});
        dialog.setDirectory(dir->path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // Only the bare name is typed; the dialog must add the filter's extension before it checks
        // for an existing file.
        QTest::keyClicks(name, QStringLiteral("show")); // typed without the extension
        // The dialog's question comes up while accept() runs; it is answered No.
        QString asked;
        // A zero-delay timer runs inside the message box's own event loop, which accept() opens,
        // and answers it No.
        QTimer::singleShot(0, &dialog, [&asked] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked = box->text();
            box->button(QMessageBox::No)->click();
        });
        // QFileDialog declares accept() protected; calling it through a QDialog reference makes it
        // reachable, while virtual dispatch still runs QFileDialog's version.
        static_cast<QDialog&>(dialog).accept(); // the Save button
        QCOMPARE(asked, file + QStringLiteral(" already exists.\nDo you want to replace it?"));
        // Answering No leaves the dialog open and its result Rejected.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isVisible()); // the operator chooses again
    }

    void saveAsksBeforeReplacingTheFileANameBecomes_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("yes");
        // Names with dots in them: the extension is added after the whole typed name, so show.v2
        // becomes show.v2.single and is not treated as having its own extension.
        QTest::newRow("single, kept") << true << "show.v2"
                                      << "show.v2.single" << false;
        QTest::newRow("single, replaced") << true << "show.v2"
                                          << "show.v2.single" << true;
        QTest::newRow("total, kept") << false << "club.2024-06-01"
                                     << "club.2024-06-01.total" << false;
        QTest::newRow("total, replaced") << false << "club.2024-06-01"
                                         << "club.2024-06-01.total" << true;
    }
    void saveAsksBeforeReplacingTheFileANameBecomes() {
        QFETCH(bool, single);
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(bool, yes);
        pretendUnit();
        const QString path = writeFile(file, "kept");
        fileToSave = dir->filePath(typed);
        answerYes = yes;
        if (single)
            w->Save->trigger();
        else
            flows().SaveAllPresetsFile();
        QCOMPARE(questions, QStringList{file + " already exists.\nDo you want to replace it?"});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // 4 bytes means the old "kept" file survived; 494 or 30136 means it was replaced by a
        // single or an all-presets file.
        QCOMPARE(f.readAll().size(), yes ? (single ? 494 : 30136) : 4);
        // The typed name is never written as it stands, only with the extension added.
        QVERIFY(!QFile::exists(dir->filePath(typed)));
        QVERIFY(messages.isEmpty());
    }

    void saveOfANewDottedNameAsksNothing() {
        pretendUnit();
        // A dotted name with no file behind it gets no question at all.
        fileToSave = dir->filePath(QStringLiteral("club.2024-05-01"));
        flows().SaveAllPresetsFile();
        QVERIFY(questions.isEmpty());
        QVERIFY(QFile::exists(dir->filePath(QStringLiteral("club.2024-05-01.total"))));
        // The part after the last dot stays in the name; it is not dropped in favour of the
        // extension.
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("club.total"))));
    }
};

// QTEST_MAIN builds the application object and runs every private slot of this class as a test.
QTEST_MAIN(TestTransferFlows)
#include "test_transfer_flows.moc"
