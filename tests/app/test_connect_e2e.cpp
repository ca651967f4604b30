// The program against the unit emulator on a free loopback port: the operator connects
// through the connection dialog, the connect sequence fills the model, the OnLine button
// goes off and on line, a silent unit is dropped by the watchdog, and closing the main
// window releases the unit.
#include "ColorTrackBar.h"
#include "EmulatorRun.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "Ipinput.h"
#include "LimitersEditor.h"
#include "LoopbackPeer.h"
#include "PresetStrip.h"
#include "ProgramFixture.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

using Frames = std::vector<Bytes>;

// The requests of one whole connect sequence, in order.
Frames connectSequence() {
    Frames f = {frameOf(1, 0x05), frameOf(1, 0x12), frameOf(1, 0x13, {0x00}),
                frameOf(1, 0x13, {0x01}), frameOf(1, 0x03)};
    for (uint8_t block = 0; block <= 9; ++block)
        f.push_back(frameOf(1, 0x0E, {block}));
    return f;
}

Frames tail(const Frames& all, size_t from) {
    return from >= all.size() ? Frames{} : Frames(all.begin() + static_cast<long>(from), all.end());
}

} // namespace

class TestConnectE2E : public QObject, ProgramFixture {
    Q_OBJECT

  private:
    // The emulator (with any further arguments) and the window shown, not yet connected.
    void startAll(const QStringList& simArgs = {}) {
        startEmulator(simArgs);
        if (QTest::currentTestFailed()) return;
        openWindow();
        w->show();
    }

    void connectThroughDialog() { ::connectThroughDialog(*w, *sim); }

  private slots:
    void init() { restart(); }
    void cleanup() { close(); }

    void connectRunsTheWholeSequenceAndFillsTheModel() {
        startAll();
        connectThroughDialog();
        QCOMPARE(sim->receivedFrames(), connectSequence());

        // The online look.
        QCOMPARE(w->panelText(3), QStringLiteral("OnLine"));
        QCOMPARE(w->statusBarColour(), QColor(Qt::red));
        QVERIFY(w->QZM418Device->isVisible());
        // The load at the end of the sequence names the unit's current preset (U00, the
        // emulator's "Club Main") in the caption.
        QCOMPARE(w->QZM418Device->windowTitle(),
                 QStringLiteral("<1> Device1   Current Preset: U00 :Club Main   "));
        QVERIFY(w->QZM418Device->onlinePicture());
        QVERIFY(w->Upload1->isVisible() && w->Download1->isVisible());
        QVERIFY(w->bnOpen->isEnabled() && w->bnSave->isEnabled());
        QVERIFY(!w->bnNew->isEnabled());
        QVERIFY(!w->Fremote->isVisible()); // the dialog closed itself on connecting
        QVERIFY(w->session.pollActive && w->session.rxEnabled);
        QCOMPARE(w->session.currentUnit, 1);

        // The log of the sequence.
        const QStringList log = w->logLines();
        QVERIFY(log.contains(QStringLiteral("connect port is ") + QString::number(sim->port())));
        QVERIFY(log.contains(QStringLiteral("saveflag cmd send over")));
        QVERIFY(log.contains(QStringLiteral("send save flag 01 over")));
        QCOMPARE(log.count(QStringLiteral("send MCS_PRESET_NUMBER")), 2);
        QVERIFY(log.contains(QStringLiteral("send mcs nowpreset 0")));
        QVERIFY(log.contains(QStringLiteral("receive iSegment is 9")));
        QVERIFY(log.contains(QStringLiteral("send nowerprest segment is :8")));
        QCOMPARE(log.last(), QStringLiteral("finish over to read from device"));

        // The model now equals the emulator's live state and preset list.
        UnitCore unit;
        unit.seedDemoPresets();
        const LXover& want = unit.live();
        const LXover& got = w->QZM418Device->model();
        QCOMPARE(got.presetNumber, want.presetNumber);
        QVERIFY(got.gain == want.gain);
        QVERIFY(got.mute == want.mute);
        QVERIFY(got.polarity == want.polarity);
        QVERIFY(got.mixSource == want.mixSource);
        QVERIFY(got.inPeq == want.inPeq);
        QVERIFY(got.outPeq == want.outPeq);
        QVERIFY(got.limiter == want.limiter);
        QVERIFY(got.inDelay == want.inDelay);
        QVERIFY(got.outDelay == want.outDelay);
        QVERIFY(got.xover == want.xover);
        QCOMPARE(got.GetPresetName(), want.GetPresetName());
        int stored = 0;
        for (int n = 10; n <= 69; ++n) {
            QCOMPARE(got.presetFlags[static_cast<size_t>(n - 10)] != 0, unit.isStored(n));
            stored += unit.isStored(n) ? 1 : 0;
        }
        QVERIFY(stored > 0);
        QCOMPARE(got.storedCount, stored);

        // The editor shows the unit's state: gains, sources, stored cells and the preset.
        TfmXover418Form* editor = w->fmXover418Form;
        for (int N = 1; N <= 8; ++N)
            QCOMPARE(editor->control<TColorTrackBar>(QStringLiteral("Ltrb"), N)->value(),
                     80 - want.gain[size_t(N - 1)]);
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(editor->control<QComboBox>(QStringLiteral("cbMix"), n)->currentIndex(),
                     int(want.mixSource[size_t(n - 1)]));
        for (int n = 10; n <= 69; ++n)
            QCOMPARE(editor->strip->cellColour(n) == QColor(0x00, 0xFF, 0x00), unit.isStored(n));
        QCOMPARE(editor->strip->presetText(), QStringLiteral("U00 :Club Main   "));
        QVERIFY(!editor->suppressSend);
        QVERIFY(!w->session.presetTransferActive);

        // The settings file holds the address and port that worked.
        QSettings ini(dir->path() + QStringLiteral("/config.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("config/Server---IP")).toString(), sim->host());
        QCOMPARE(ini.value(QStringLiteral("config/Server-Port")).toInt(), int(sim->port()));
    }

    void unitValuesOutOfRangeAreClampedAndLogged() {
        // An emulator whose live state holds Input A band 1 Q index 255, an input delay unit of
        // 200 and Output 2 band 1 at frequency step 0xFFFF (state image bytes 27, 373, 154-155).
        UnitCore unit;
        unit.seedDemoPresets();
        QByteArray state = unit.saveState();
        const int live = state.size() - 60 * 401 - 400; // the live image follows magic and number
        state[live + 27] = char(255);
        state[live + 373] = char(200);
        state[live + 154] = char(0xFF);
        state[live + 155] = char(0xFF);
        QFile f(statePath());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(state) == state.size());
        f.close();

        startAll();
        connectThroughDialog();
        const LXover& got = w->QZM418Device->model();
        QCOMPARE(got.inPeq[0][0].qIndex, 100);
        QCOMPARE(got.GetDelayUnit(0), 2);
        QCOMPARE(got.outPeq[1][0].freqIndex, 300);
        QCOMPARE(got.outPeq[1][0].gainIndex, unit.live().outPeq[1][0].gainIndex);
        const QStringList log = w->logLines();
        for (const char* line :
             {"value from the unit out of range: Input A band 1 Q index 255, taken as 100",
              "value from the unit out of range: Output 2 band 1 frequency step 65535, taken as 300",
              "value from the unit out of range: Input delay unit 200, taken as 2"})
            QVERIFY2(log.contains(QString::fromLatin1(line)), line);
    }

    void onLineButtonGoesOfflineKeepingTheSocketAndBackOnline() {
        startAll();
        connectThroughDialog();
        const size_t before = sim->receivedFrames().size();

        w->btnOnLine->trigger(); // the OnLine menu command
        QVERIFY(!w->session.isOnline);
        QVERIFY(w->session.isConnected());
        QVERIFY(w->session.pollSuspended);
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QVERIFY(!w->QZM418Device->isVisible());
        QCOMPARE(w->session.currentUnit, 1);
        // Suspended polling: a tick sends nothing.
        w->session.TimerPollingTimer();
        w->session.TimerPollingTimer();

        w->btnOnLine->trigger(); // the OnLine menu command
        QTRY_VERIFY_WITH_TIMEOUT(w->session.isOnline, 10000);
        QCOMPARE(tail(sim->receivedFrames(), before), connectSequence());
        QCOMPARE(w->panelText(3), QStringLiteral("OnLine"));
        QVERIFY(w->QZM418Device->isVisible());
        QVERIFY(messages.isEmpty());
    }

    void pollWhileOnlineAndSilentUnitDroppedOnFourteenthTick() {
        // The emulator answers the fifteen requests of the connect sequence and one poll,
        // then goes silent.
        startAll({QStringLiteral("--silent-after"), QStringLiteral("16")});
        connectThroughDialog();
        const size_t before = sim->receivedFrames().size();
        w->session.TimerPollingTimer(); // answered: the count starts again at 14
        QVERIFY(waitReceived(before + 1));
        QTRY_COMPARE(w->session.rxWatchdog, DeviceSession::WatchdogTicks);
        QCOMPARE(tail(sim->receivedFrames(), before), Frames{frameOf(1, 0x06)});

        for (int tick = 1; tick <= 13; ++tick)
            w->session.TimerPollingTimer();
        QVERIFY(w->session.isOnline);
        QVERIFY(!w->logLines().contains(QStringLiteral("gooff now..")));
        w->session.TimerPollingTimer();
        QCOMPARE(w->logLines().last(), QStringLiteral("gooff now.."));
        QVERIFY(!w->session.isOnline);
        QVERIFY(!w->session.isConnected());
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QVERIFY(waitReceived(before + 16));
        QCOMPARE(sim->receivedFrames().back(), frameOf(0xFF, 0x19));
        QTRY_VERIFY(!w->QZM418Device->isVisible()); // closed with the link
        QVERIFY(w->bnNew->isEnabled());
    }

    void unitClosingTheLinkTakesTheProgramOffline() {
        // The emulator answers the connect sequence and one poll, then closes the link.
        startAll({QStringLiteral("--close-after"), QStringLiteral("16")});
        connectThroughDialog();
        w->session.TimerPollingTimer();
        QTRY_VERIFY_WITH_TIMEOUT(!w->session.isConnected(), 10000);
        QTRY_VERIFY(!w->QZM418Device->isVisible()); // closed with the link, no question
        QCOMPARE(w->Fremote->findChild<QLabel*>(QStringLiteral("stbPanel3"))->text().trimmed(),
                 QStringLiteral("Off"));
        QVERIFY(w->session.isOnline); // the look changes on the next tick
        w->session.TimerPollingTimer();
        QVERIFY(!w->session.isOnline);
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QCOMPARE(w->session.currentUnit, -1);
        QCOMPARE(w->session.rxWatchdog, DeviceSession::WatchdogDisarmed);
        QVERIFY(w->config1->isEnabled() && w->bnNew->isEnabled());
    }

    void limitersPageAsksForMetersAndShowsTheReply() {
        startAll();
        connectThroughDialog();
        TfmXover418Form* editor = w->fmXover418Form;
        editor->setManualTicks(true);
        editor->show();
        editor->selectPage(TfmXover418Form::LimitersPage);
        const size_t before = sim->receivedFrames().size();
        editor->soundTimerTimer();
        QVERIFY(waitReceived(before + 1));
        QCOMPARE(tail(sim->receivedFrames(), before), Frames{frameOf(1, 0x17)});
        QTRY_COMPARE(editor->limiters->lastMeters().size(), size_t(7));
        const Bytes answer = sim->sentFrames().back(); // the unit's meter reply
        QCOMPARE(answer[5], uint8_t(0x17));
        QCOMPARE(editor->limiters->lastMeters(), Bytes(answer.begin() + 6, answer.end() - 3));
        QVERIFY(w->session.pollActive); // resumed after the request
    }

    void configAfterConnectingReconnectsWithoutTheDialog() {
        startAll();
        connectThroughDialog();
        QVERIFY(!w->config1->isEnabled()); // disabled while connected
        w->session.GoOffline();            // as the watchdog would
        QVERIFY(w->config1->isEnabled());
        QVERIFY(waitReceived(connectSequence().size() + 1)); // the release
        const size_t before = sim->receivedFrames().size();
        w->config1->trigger();
        QVERIFY(!w->Fremote->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w->session.isOnline, 10000);
        QVERIFY(waitReceived(before + connectSequence().size()));
        QCOMPARE(tail(sim->receivedFrames(), before), connectSequence());
    }

    void failedConnectionEmptiesThePortAndShowsWhy() {
        openWindow();
        w->show();
        quint16 closedPort = 0;
        {
            QTcpServer probe; // a port that was free a moment ago, now with no listener
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        w->config1->trigger();
        auto* ip = w->Fremote->findChild<TIPInput*>();
        ip->SetAddress(QStringLiteral("127.0.0.1"));
        auto* edport = w->Fremote->findChild<QLineEdit*>(QStringLiteral("edport"));
        edport->clear();
        QTest::keyClicks(edport, QString::number(closedPort));
        QTest::mouseClick(w->Fremote->findChild<QPushButton*>(QStringLiteral("btncon")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(edport->text().isEmpty(), 10000);
        QVERIFY(w->Fremote->isVisible());
        QVERIFY(!w->session.isConnected());
        QVERIFY(!w->session.hasConnected);
        auto* panel4 = w->Fremote->findChild<QLabel*>(QStringLiteral("stbPanel4"));
        QVERIFY(panel4);
        QVERIFY(!panel4->text().isEmpty());
    }

    void overviewCloseAsksAndClosesTheDevice() {
        startAll();
        connectThroughDialog();
        const size_t before = sim->receivedFrames().size();
        QStringList asked;
        bool answer = false;
        w->QZM418Device->setConfirm([&asked, &answer](const QString& q) {
            asked << q;
            return answer;
        });
        w->fmXover418Form->show();

        w->QZM418Device->close(); // answered No: connection and window stay
        QCOMPARE(asked, QStringList{QStringLiteral("Are you sure to close the Device<1> ?")});
        QVERIFY(w->QZM418Device->isVisible());
        QVERIFY(w->session.isConnected() && w->session.isOnline);

        answer = true;
        w->QZM418Device->close(); // Yes: the unit is released and the link closed
        QVERIFY(!w->QZM418Device->isVisible());
        QVERIFY(!w->fmXover418Form->isVisible());
        QVERIFY(!w->session.isConnected());
        QVERIFY(waitReceived(before + 1));
        QCOMPARE(tail(sim->receivedFrames(), before), Frames{frameOf(0xFF, 0x19)});
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QVERIFY(w->bnNew->isEnabled() && w->config1->isEnabled() && w->bnOnLine->isEnabled());
    }

    void closingTheMainWindowReleasesTheUnit_data() {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("close box") << false;
        QTest::newRow("Exit command") << true;
    }
    void closingTheMainWindowReleasesTheUnit() {
        QFETCH(bool, byExit);
        startAll();
        connectThroughDialog();
        const size_t before = sim->receivedFrames().size();
        if (byExit)
            w->Exit1->trigger();
        else
            w->close();
        QVERIFY(waitReceived(before + 1));
        QCOMPARE(tail(sim->receivedFrames(), before), Frames{frameOf(0xFF, 0x19)});
        QVERIFY(!w->session.isConnected());
        QVERIFY(!w->isVisible());
        QVERIFY(!w->QZM418Device->isVisible());
    }
};

QTEST_MAIN(TestConnectE2E)
#include "test_connect_e2e.moc"
