// The loudspeaker protection in the editor program: the "Protection…" window typed into, saved,
// read back and refusing a cell it cannot read; against the emulator, the present values that
// break a limit said on connecting (and the unit left as it is until the overview's button
// mutes them), the outputs muted after a recalled preset broke a limit, and the panic mute
// from the keyboard going ahead of a waiting change, then restored.
#include "EmulatorState.h"
#include "FProtection.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "PresetStrip.h"
#include "ProgramFixture.h"
#include "ProtectionCommands.h"
#include "ProtectionStore.h"
#include "SwitchPanel.h"
#include "UnitCore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

constexpr uint8_t kVolume = 0x0B, kMute = 0x0F;
const QString kConfigured = QStringLiteral("10.0.0.5:5010");

// The tweeter on Output 1: high-pass at least 1.5 kHz, gain at most 0 dB, boost at most 3 dB,
// limiter threshold at most -6 dB.
OutputProtection tweeterProfile() {
    OutputProtection p;
    OutputLimits& l = p.outputs[0];
    l.kind = QStringLiteral("high");
    l.highpassMinHz = 1500;
    l.gainMaxDb = 0;
    l.boostMaxDb = 3;
    l.thresholdMaxDb = -6;
    return p;
}

// Output 1 of a factory template with its high-pass at 2 kHz (step 200: 1000 × 2^(30/30)),
// its gain at 0 dB (step 80), its bands flat and its threshold at -10 dB (step 160): within the
// tweeter's profile.
LXover withinProfile() {
    LXover m;
    m.LoadFactoryPreset(0);
    XoverParams x = m.GetXover(0);
    x.hpFreqIndex = 200;
    x.hpSlope = 5;
    m.SetXover(0, x);
    m.SetGain(2, 80);
    for (int b = 0; b < LXover::kOutBands; ++b) {
        PeqBand band = m.GetPeq(1, 0, b);
        band.gainIndex = 24;
        m.SetPeq(1, 0, b, band);
    }
    LimiterParams lim = m.GetLimiter(0);
    lim.threshold = 160;
    m.SetLimiter(0, lim);
    for (int o = 0; o < LXover::kOutputs; ++o)
        m.SetMute(o, 0);
    return m;
}

bool writeLiveState(const QString& path, const LXover& live,
                    const std::map<int, LXover>& presets = {}) {
    UnitCore core;
    core.live() = live;
    for (const auto& [n, m] : presets)
        core.storeUserPreset(n, stateImageOf(m));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(core.saveState()) > 0;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProtectionWindow : public QObject, ProgramFixture {
    Q_OBJECT

    TfmProtection* window() const { return w->protection->window(); }
    ProtectionStore store() const { return ProtectionStore(protectionFolder()); }

    // The connection settings name a unit; no link is open.
    void openOffline() {
        QFile ini(dir->filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[config]\r\nServer---IP=10.0.0.5\r\nServer-Port=5010\r\n");
        ini.close();
        openWindow();
    }

    // The emulator with the given live state and stored presets, the window on line with it
    // through the program's own way of opening a link.
    void connectTo(const LXover& live, const std::map<int, LXover>& presets = {},
                   const OutputProtection& limits = tweeterProfile()) {
        QVERIFY(writeLiveState(statePath(), live, presets));
        startEmulator();
        if (QTest::currentTestFailed()) return;
        openWindow();
        const QString address = sim->host() + QLatin1Char(':') + QString::number(sim->port());
        QString error;
        QVERIFY2(store().Save(address, limits, &error), qPrintable(error));
        w->show();
        w->session.openLink(sim->host(), sim->port());
        QTRY_VERIFY_WITH_TIMEOUT(w->session.isOnline, 10000);
        QCOMPARE(w->unit.protection(), limits);
    }

    // Types text into a cell as the operator does: the cell's editor, the keys, Return.
    void type(int row, int column, const QString& text) {
        QTableWidget* grid = window()->table();
        QTableWidgetItem* item = grid->item(row, column);
        grid->setCurrentItem(item);
        grid->editItem(item);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate hands the text to the cell in a queued call.
        QTRY_COMPARE(item->text(), text);
    }

    std::vector<std::vector<uint8_t>> parameterFrames() const {
        return sim->receivedCommands({kVolume, kMute});
    }
    int parameterFramesSeen() const { return int(parameterFrames().size()); }

  private slots:
    void init() { restart(); }
    void cleanup() { close(); }

    // --- the window without a unit: the unit the connection settings name ---------------------

    void typedLimitsAreKeptForTheUnit_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");  // the output's limits as the tool lists them
        QTest::addColumn<QString>("shown"); // the cell read back
        QTest::newRow("a floor in kHz") << 0 << 1 << "1.5k" << "Out1: high-pass at least 1.5 kHz"
                                        << "1500";
        QTest::newRow("a floor with its unit")
            << 0 << 1 << "1500 Hz" << "Out1: high-pass at least 1.5 kHz" << "1500";
        QTest::newRow("a ceiling in kHz with its unit")
            << 1 << 2 << "2.5 kHz" << "Out2: low-pass at most 2.5 kHz" << "2500";
        QTest::newRow("a gain below the one kept")
            << 2 << 3 << "-3" << "Out3: gain at most -3.0 dB" << "-3";
        QTest::newRow("a boost in dB") << 3 << 4 << "+3dB" << "Out4: boost at most +3.0 dB"
                                       << "3";
        QTest::newRow("a threshold") << 4 << 5 << "-6.5"
                                     << "Out5: limiter threshold at most -6.5 dB" << "-6.5";
        QTest::newRow("a kind in capitals") << 5 << 0 << "HIGH" << "Out6 (high): no limits"
                                            << "high";
        QTest::newRow("an emptied cell removes the limit kept")
            << 2 << 3 << "" << "Out3: no limits" << "";
        QTest::newRow("none removes the limit kept") << 2 << 3 << "none" << "Out3: no limits"
                                                     << "";
    }
    void typedLimitsAreKeptForTheUnit() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QString, shown);
        // Kept before: Output 3's gain at most 0 dB for this unit, and another unit's limits.
        OutputProtection before;
        before.outputs[2].gainMaxDb = 0;
        QString error;
        QVERIFY(store().Save(kConfigured, before, &error));
        QVERIFY(store().Save(QStringLiteral("10.0.0.9:5000"), tweeterProfile(), &error));
        openOffline();

        w->protection->protectionAction()->trigger();
        QVERIFY(window()->isVisible());
        QCOMPARE(window()->unitAddress(), kConfigured);
        QCOMPARE(window()->table()->item(2, 3)->text(), QStringLiteral("0"));
        type(row, column, typed);
        QVERIFY(window()->modified());
        QTest::mouseClick(window()->saveButton(), Qt::LeftButton);
        QCOMPARE(window()->messageLine()->text(),
                 QStringLiteral("Saved for the unit at 10.0.0.5:5010."));
        QVERIFY(!window()->modified());

        OutputProtection kept;
        QVERIFY(store().Load(kConfigured, kept, &error));
        QCOMPARE(kept.line(row), line);
        for (int o = 0; o < LXover::kOutputs; ++o)
            if (o != row) QCOMPARE(kept.line(o), before.line(o));
        OutputProtection other;
        QVERIFY(store().Load(QStringLiteral("10.0.0.9:5000"), other, &error));
        QCOMPARE(other, tweeterProfile());

        // Opened again in a new program, the window reads what was kept.
        openWindow();
        w->protection->ShowProtection(row);
        QCOMPARE(window()->table()->item(row, column)->text(), shown);
        QCOMPARE(window()->table()->currentRow(), row);
    }

    void aCellThatCannotBeReadIsNamedAndNothingIsKept_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("a decimal comma")
            << 2 << 3 << "-3,5"
            << "Out3, Gain at most (dB): \"-3,5\" is not a level in dB. Nothing was saved.";
        QTest::newRow("a word for a frequency")
            << 0 << 1 << "abc"
            << "Out1, High-pass at least (Hz): \"abc\" is not a frequency (Hz, or kHz as 1.5k). "
               "Nothing was saved.";
        QTest::newRow("a ceiling below the unit's frequencies")
            << 1 << 2 << "5"
            << "Out2, Low-pass at most (Hz): 5 is out of range (10 .. 24000 Hz). Nothing was "
               "saved.";
        QTest::newRow("a threshold above 0 dB")
            << 4 << 5 << "3"
            << "Out5, Threshold at most (dB): 3 is out of range (-90 .. 0 dB). Nothing was saved.";
        QTest::newRow("a kind that is none of the words")
            << 0 << 0 << "tweeter"
            << "Out1, Kind: \"tweeter\" is none of sub, low, mid, high, full. Nothing was saved.";
    }
    void aCellThatCannotBeReadIsNamedAndNothingIsKept() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QString error;
        QVERIFY(store().Save(kConfigured, tweeterProfile(), &error));
        const QByteArray kept = fileBytes(store().ProtectionPath());
        openOffline();
        w->protection->ShowProtection();

        type(5, 3, QStringLiteral("-1")); // a good cell of the same action
        type(row, column, typed);
        QTableWidgetItem* bad = window()->table()->item(row, column);
        QVERIFY(bad->background().style() != Qt::NoBrush);
        QVERIFY(!window()->Save());
        QCOMPARE(window()->messageLine()->text(), message);
        QCOMPARE(window()->table()->currentRow(), row);
        QCOMPARE(window()->table()->currentColumn(), column);
        QCOMPARE(fileBytes(store().ProtectionPath()), kept);

        // Mended, the cell loses its colour and both cells are kept.
        type(row, column, QStringLiteral("none"));
        QCOMPARE(bad->background().style(), Qt::NoBrush);
        QVERIFY(window()->Save());
        OutputProtection now;
        QVERIFY(store().Load(kConfigured, now, &error));
        QCOMPARE(now.line(5), QStringLiteral("Out6: gain at most -1.0 dB"));
    }

    void aLimitsFileThatCannotBeReadIsNeitherUsedNorReplaced() {
        QVERIFY(QDir().mkpath(protectionFolder()));
        QFile f(store().ProtectionPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"10.0.0.5:5010\": {\"Out1\": ");
        f.close();
        const QByteArray damaged = fileBytes(store().ProtectionPath());
        openOffline();
        w->protection->ShowProtection();
        QVERIFY(window()->messageLine()->text().startsWith(
            QStringLiteral("The limits cannot be read, so none can be saved until the file is "
                           "mended or removed: ")));
        QVERIFY(!window()->saveButton()->isEnabled());
        type(0, 3, QStringLiteral("0"));
        QVERIFY(!window()->Save());
        QCOMPARE(fileBytes(store().ProtectionPath()), damaged);

        // Once the file is removed, what was typed meanwhile is kept.
        QVERIFY(QFile::remove(store().ProtectionPath()));
        QVERIFY(window()->Save());
        OutputProtection kept;
        QString error;
        QVERIFY(store().Load(kConfigured, kept, &error));
        QCOMPARE(kept.line(0), QStringLiteral("Out1: gain at most 0.0 dB"));
    }

    // --- against the emulator --------------------------------------------------------------

    // The unit breaks the tweeter's profile on Output 1 (high-pass BYPASS, gain +3 dB, threshold
    // 0 dB): connecting changes nothing on it; the status line, the overview and the window
    // name what breaks what; the overview's one button mutes Output 1 alone.
    void connectingToAUnitThatBreaksALimitChangesNothingAndSaysWhat() {
        LXover live = withinProfile();
        XoverParams x = live.GetXover(0);
        x.hpSlope = 0; // BYPASS
        live.SetXover(0, x);
        live.SetGain(2, 86); // +3.0 dB
        LimiterParams lim = live.GetLimiter(0);
        lim.threshold = 180; // 0.0 dB
        live.SetLimiter(0, lim);
        connectTo(live);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(parameterFramesSeen(), 0);

        const QStringList breaches = {
            QStringLiteral("Out1: high-pass BYPASS is below this output's protection, 1.5 kHz"),
            QStringLiteral("Out1: gain +3.0 dB is above this output's protection, 0.0 dB"),
            QStringLiteral("Out1: limiter threshold 0.0 dB is above this output's protection, "
                           "-6.0 dB")};
        QVERIFY2(w->panelText(4).endsWith(
                     QStringLiteral(". Present values break the loudspeaker protection (left as "
                                    "they are): ") +
                     breaches.join(QStringLiteral("; "))),
                 qPrintable(w->panelText(4)));
        TQZM418Device* overview = w->QZM418Device;
        QVERIFY(overview->protectionNote()->isVisible());
        QCOMPARE(overview->protectionText()->text(),
                 QStringLiteral("Present values that break the loudspeaker protection:\n") +
                     breaches.join(QLatin1Char('\n')));
        QCOMPARE(overview->muteBreachingButton()->text(), QStringLiteral("Mute Out1"));
        QCOMPARE(overview->outputKind(0)->text(), QStringLiteral("high"));
        QVERIFY(overview->height() > 310);

        w->fmXover418Form->show();
        QTest::mouseClick(w->protection->pageButton(0), Qt::LeftButton);
        QVERIFY(window()->isVisible());
        QCOMPARE(window()->table()->currentRow(), 0);
        QCOMPARE(window()->presentValues()->text(),
                 QStringLiteral("Present values that break a limit:\n  ") +
                     breaches.join(QStringLiteral("\n  ")));
        QCOMPARE(w->protection->pageKind(0)->text(), QStringLiteral("Driver: high"));
        QVERIFY(messages.isEmpty());

        // A threshold limit relaxed to 0 dB and saved: the unit on line no longer breaks it.
        type(0, 5, QStringLiteral("0"));
        QVERIFY(window()->Save());
        QCOMPARE(*w->unit.protection().outputs[0].thresholdMaxDb, 0.0);
        QCOMPARE(overview->protectionText()->text(),
                 QStringLiteral("Present values that break the loudspeaker protection:\n") +
                     breaches.mid(0, 2).join(QLatin1Char('\n')));

        QTest::mouseClick(overview->muteBreachingButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(parameterFramesSeen(), 1, 5000);
        QCOMPARE(parameterFrames().front(), (std::vector<uint8_t>{kMute, 0, 255}));
        QCOMPARE(overview->protectionText()->text(),
                 QStringLiteral("Present values that break the loudspeaker protection:\n") +
                     breaches[0] + QStringLiteral(" (muted)\n") + breaches[1] +
                     QStringLiteral(" (muted)"));
        QVERIFY(!overview->muteBreachingButton()->isVisible());
        QVERIFY(window()->presentValues()->text().endsWith(QStringLiteral(" (muted)")));

        LXover after;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), after, why), qPrintable(why));
        LXover expected = live;
        expected.SetMute(0, 1);
        compareSignalChain(after, expected);
    }

    // Stored preset U00 gives Output 1's high-pass BYPASS; recalled from the strip, the unit's
    // own choice is not refused: Output 1 is muted at once and the window says so.
    void aRecalledPresetThatBreaksALimitMutesItsOutputAndSaysWhy() {
        LXover stored = withinProfile();
        XoverParams x = stored.GetXover(0);
        x.hpSlope = 0;
        stored.SetXover(0, x);
        stored.SetPresetName(QStringLiteral("Wide"));
        connectTo(withinProfile(), {{10, stored}});
        if (QTest::currentTestFailed()) return;
        QVERIFY(!w->QZM418Device->protectionNote()->isVisible());
        w->fmXover418Form->show();
        PresetStrip* strip = w->fmXover418Form->strip;
        QTest::mouseClick(strip->recallPanel(), Qt::LeftButton);
        QTest::mouseClick(strip->cell(10), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 10000);

        const QString reason = QStringLiteral(
            "Out1 muted: high-pass BYPASS is below this output's protection, 1.5 kHz");
        QCOMPARE(messages, QStringList{QStringLiteral("The recalled preset breaks the loudspeaker "
                                                      "protection; these outputs were muted:\n") +
                                       reason});
        QVERIFY2(w->panelText(4).startsWith(
                     QStringLiteral("The recalled preset breaks the loudspeaker protection: ") +
                     reason),
                 qPrintable(w->panelText(4)));
        QCOMPARE(int(w->unit.model().GetMute(0)), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w->session.presetTransferActive, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(sim->receivedCodes().contains(kMute), 5000);
        LXover after;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), after, why), qPrintable(why));
        QCOMPARE(int(after.GetMute(0)), 1);
        for (int o = 1; o < LXover::kOutputs; ++o)
            QCOMPARE(int(after.GetMute(o)), 0);
    }

    // Output 2 muted by the operator. A gain change under way and another waiting; Ctrl+Shift+M
    // in the editor: the six mutes reach the unit before the waiting change. "Restore mutes"
    // then unmutes the five outputs that were playing and leaves Output 2 muted.
    void panicMuteGoesAheadAndRestoreMutesPutsThemBack() {
        LXover live = withinProfile();
        live.SetMute(1, 1);
        connectTo(live, {}, OutputProtection{});
        if (QTest::currentTestFailed()) return;
        TfmXover418Form* editor = w->fmXover418Form;
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));

        QAction* panic = w->protection->muteAllAction();
        QCOMPARE(panic->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
        QCOMPARE(w->protection->editorMuteAll()->accessibleName(),
                 QStringLiteral("Mute all outputs"));
        auto* toolbarPanic = w->ToolBar1->findChild<QToolButton*>(QStringLiteral("bnMuteAll"));
        QVERIFY(toolbarPanic);
        QCOMPARE(toolbarPanic->accessibleName(), QStringLiteral("Mute all outputs"));
        QVERIFY(panic->isEnabled());

        clock->holdTimers(true);
        UnitEdits& edits = w->unit.edits();
        QVERIFY(edits.setGain(4, 70)); // under way: its gates' pauses hold the queue
        QVERIFY(edits.setGain(5, 60)); // waiting
        QTest::keyClick(editor, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->panelText(4), QStringLiteral("Muted Out1 to Out6"));
        clock->runAll();
        QTRY_COMPARE_WITH_TIMEOUT(parameterFramesSeen(), 8, 5000);
        const std::vector<std::vector<uint8_t>> burst = {
            {kVolume, 4, 70}, {kMute, 0, 255}, {kMute, 1, 255}, {kMute, 2, 255},
            {kMute, 3, 255},  {kMute, 4, 255}, {kMute, 5, 255}, {kVolume, 5, 60}};
        QCOMPARE(parameterFrames(), burst);

        clock->holdTimers(false);
        QMenuBar* bar = editor->findChild<QMenuBar*>(QStringLiteral("editorMenu"));
        QVERIFY(bar);
        QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("menuLoudspeakers"));
        QVERIFY(menu);
        QVERIFY(menu->actions().contains(w->protection->restoreMutesAction()));
        w->protection->restoreMutesAction()->trigger();
        QCOMPARE(w->panelText(4), QStringLiteral("Mutes restored; muted now: Out2"));
        QTRY_COMPARE_WITH_TIMEOUT(parameterFramesSeen(), 13, 5000);
        const auto frames = parameterFrames();
        const std::vector<std::vector<uint8_t>> restored(frames.begin() + 8, frames.end());
        const std::vector<std::vector<uint8_t>> unmutes = {
            {kMute, 0, 0}, {kMute, 2, 0}, {kMute, 3, 0}, {kMute, 4, 0}, {kMute, 5, 0}};
        QCOMPARE(restored, unmutes);
        QVERIFY(messages.isEmpty());

        LXover after;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), after, why), qPrintable(why));
        for (int o = 0; o < LXover::kOutputs; ++o)
            QCOMPARE(int(after.GetMute(o)), o == 1 ? 1 : 0);
    }
};

QTEST_MAIN(TestProtectionWindow)
#include "test_protection_window.moc"
