// The editor against the unit emulator: one control of every family of the Gains, Delays and
// Limiters pages is changed through its widget, and the emulator's saved live state shows
// each change and nothing else; on the Limiters page the meters follow the emulator's
// replies, and leaving the page stops the requests.
#include "ColorTrackBar.h"
#include "EmulatorRun.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "Ipinput.h"
#include "LedBar.h"
#include "LimitersEditor.h"
#include "LoopbackPeer.h"
#include "ProgramFixture.h"
#include "RadioGroup.h"
#include "SimProcess.h"
#include "SwitchPanel.h"
#include "UnitCore.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestEditorE2E : public QObject, ProgramFixture {
    Q_OBJECT

  private:
    void startAll() { startAndConnect({}, Messages::Record, Via::Dialog); }

    template <class T> T* control(const char* stem, int number) {
        return w->fmXover418Form->control<T>(QLatin1String(stem), number);
    }

    static void clickBox(QWidget* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }

    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

  private slots:
    void init() { restart(); }
    void cleanup() { close(); }

    void everyFamilyReachesTheUnitAndNothingElse() {
        startAll();
        TfmXover418Form* editor = w->fmXover418Form;
        editor->show();
        LXover want = w->QZM418Device->model(); // the unit's state as read on connecting
        const size_t before = sim->receivedFrames().size();

        // Gains page: Output 1 gain, Output 2 mute, Output 3 polarity, Output 4 source.
        auto* gain = control<TColorTrackBar>("Ltrb", 3);
        const int position = gain->value() == -12 ? -11 : -12;
        gain->setValue(position);
        want.SetGain(2, 80 - position);
        auto* mute = control<SwitchPanel>("mute", 2);
        const bool muting = !mute->isLowered();
        QTest::mouseClick(mute, Qt::LeftButton);
        want.SetMute(1, muting ? 1 : 0);
        auto* polarity = control<QCheckBox>("cbPola", 3);
        clickBox(polarity);
        want.SetPolarity(2, polarity->isChecked() ? 1 : 0);
        auto* source = control<QComboBox>("cbMix", 4);
        source->setCurrentIndex(0);
        QTest::keyClick(source, Qt::Key_End); // "Sum2"
        want.SetMixSource(3, 3);

        // Delays page: Output 5 delay, the outputs' unit.
        editor->selectPage(TfmXover418Form::DelaysPage);
        auto* delay = control<TColorTrackBar>("ldbar", 7);
        const int samples = delay->value() == -4800 ? 4801 : 4800;
        delay->setValue(-samples);
        want.SetDelay(1, 4, samples);
        auto* units = control<LRadioGroup>("rdInOuUnit", 1);
        const int unit = units->itemIndex() == 1 ? 2 : 1;
        clickBox(units->button(unit));
        want.SetDelayUnit(1, unit);

        // Limiters page: a stepper and a typed value of each kind.
        editor->selectPage(TfmXover418Form::LimitersPage);
        auto* threshold = control<LUpDown>("udthreshold", 1);
        threshold->SetPosition(100);
        QTest::mouseClick(threshold->UpButton(), Qt::LeftButton);
        LimiterParams l1 = want.GetLimiter(0);
        l1.threshold = 101;
        want.SetLimiter(0, l1);
        type(control<QLineEdit>("edRatio", 2), QStringLiteral("1:4"));
        LimiterParams l2 = want.GetLimiter(1);
        l2.ratio = 3;
        want.SetLimiter(1, l2);
        auto* attack = control<LUpDown>("udAttach", 3);
        attack->SetPosition(20);
        QTest::mouseClick(attack->UpButton(), Qt::LeftButton);
        LimiterParams l3 = want.GetLimiter(2);
        l3.attack = 21;
        want.SetLimiter(2, l3);
        type(control<QLineEdit>("edRelease", 4), QStringLiteral("700ms"));
        LimiterParams l4 = want.GetLimiter(3);
        l4.release = 700;
        want.SetLimiter(3, l4);
        type(control<QLineEdit>("edthreshold", 5), QStringLiteral("-10.7"));
        LimiterParams l5 = want.GetLimiter(4);
        l5.threshold = 159; // -10.5 dB
        want.SetLimiter(4, l5);
        editor->selectPage(TfmXover418Form::GainsPage); // no meter requests among the edits

        // One command per change, in order.
        const QList<int> codes = {0x0B, 0x0F, 0x10, 0x14, 0x0C, 0x15, 0x09, 0x09, 0x09, 0x09, 0x09};
        QVERIFY(waitReceived(before + size_t(codes.size())));
        QCOMPARE(sim->receivedCodes().mid(int(before)), codes);

        // The emulator's live state, saved when it stops.
        LXover got;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), got, why), qPrintable(why));
        compareSignalChain(got, want);
    }

    void metersFollowTheUnitWhileTheLimitersPageShows() {
        startAll();
        TfmXover418Form* editor = w->fmXover418Form;
        editor->setManualTicks(true);
        editor->show();
        editor->selectPage(TfmXover418Form::LimitersPage);
        for (int round = 0; round < 3; ++round) {
            const size_t sent = sim->sentFrames().size();
            editor->soundTimerTimer();
            for (int i = 0; i < 200 && sim->sentFrames().size() <= sent; ++i)
                QTest::qWait(20);
            const Bytes answer = sim->sentFrames().back();
            QCOMPARE(answer[5], uint8_t(0x17));
            const Bytes meters(answer.begin() + 6, answer.end() - 3);
            QCOMPARE(meters.size(), size_t(7));
            QTRY_COMPARE(editor->limiters->lastMeters(), meters);
            QCOMPARE(editor->findChild<LedBar*>(QStringLiteral("InALed"))->position(),
                     std::min(meters[0] >> 4, 8));
            QCOMPARE(editor->findChild<LedBar*>(QStringLiteral("InBLed"))->position(),
                     std::min(meters[0] & 0x0F, 8));
            for (int k = 1; k <= 6; ++k) {
                const int level = meters[size_t(k)] & 0x7F;
                QCOMPARE(control<LedBar>("faultLed", k)->position(), level > 5 ? 6 : level);
                QCOMPARE(control<LedBar>("clipLed", k)->position(), level > 5 ? 1 : 0);
                QCOMPARE(control<LedBar>("limLed", k)->position(), meters[size_t(k)] >> 7);
            }
        }
        // Leaving the page stops the requests at once: the real timer is off, and a tick
        // asks for nothing.
        editor->setManualTicks(false);
        QVERIFY(editor->soundTimer.isActive());
        editor->selectPage(TfmXover418Form::DelaysPage);
        QVERIFY(!editor->soundTimer.isActive());
        const size_t received = sim->receivedFrames().size();
        editor->soundTimerTimer();
        w->session.TimerPollingTimer(); // a poll, so the next frame is known to have come
        QVERIFY(waitReceived(received + 1));
        QCOMPARE(sim->receivedCodes().mid(int(received)), QList<int>{0x06});
    }
};

QTEST_MAIN(TestEditorE2E)
#include "test_editor_e2e.moc"
