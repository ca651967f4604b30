// The channel pages against the unit emulator: one equaliser change, one crossover stepper
// step, one slope choice and one marker drag, each through the real widgets, reach the
// unit's live state, and nothing else there changes.
#include "ChannelEditor.h"
#include "EmulatorRun.h"
#include "FFTDraw.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Feq.h"
#include "LoopbackPeer.h"
#include "PEQControl.h"
#include "PeqSteps.h"
#include "PlotMouse.h"
#include "ProgramFixture.h"
#include "UpDown.h"

#include <QComboBox>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The band as an equaliser control shows it, in the unit's steps.
PeqBand bandShown(const LMyPeq* peq, int band) {
    PeqBand b;
    b.freqIndex = frequencyStep(peq->GetFreqValue(band));
    b.gainIndex = int(std::lround(2 * peq->GetGainValue(band) + 24));
    b.qIndex = LMyPeq::QToIndex(peq->GetQValue(band));
    b.type = uint8_t(peq->GetTypeIndex(band) - 1);
    b.bypass = peq->GetBypassValue(band) ? 1 : 0;
    return b;
}

} // namespace

class TestEqE2E : public QObject, ProgramFixture {
    Q_OBJECT

  private slots:
    void init() { restart(); }
    void cleanup() { close(); }

    void changesReachTheUnitAndNothingElse() {
        startAndConnect({}, Messages::Record, Via::Dialog);
        if (QTest::currentTestFailed()) return;

        TfmXover418Form* editor = w->fmXover418Form;
        editor->setManualTicks(true);
        editor->show();
        QVERIFY(!editor->firstFillPending);
        const size_t before = sim->receivedFrames().size();

        UnitCore start; // the emulator's state when it started
        start.seedDemoPresets();
        LXover want = start.live();

        // 1. Output 1, band 2: the gain one step up with its stepper.
        auto* peq3 = editor->control<LMyPeq>(QStringLiteral("LMyPeq"), 3);
        QVERIFY(peq3);
        const double gainBefore = peq3->GetGainValue(1);
        QTest::mouseClick(peq3->Stepper(1, 2)->UpButton(), Qt::LeftButton);
        QCOMPARE(peq3->GetGainValue(1), std::min(gainBefore + 0.5, 12.0));
        want.SetPeq(1, 0, 1, bandShown(peq3, 1));

        // 2. Output 2's high-pass one step up.
        auto* hp2 = editor->control<LUpDown>(QStringLiteral("OutUDHP"), 2);
        QVERIFY(hp2);
        const int hpBefore = hp2->Position();
        QTest::mouseClick(hp2->UpButton(), Qt::LeftButton);
        QCOMPARE(hp2->Position(), hpBefore + 1);
        want.xover[1].hpFreqIndex = hp2->Position() + 170;

        // 3. Output 3's low-pass slope: the next one in the list.
        auto* lp3 = editor->control<QComboBox>(QStringLiteral("cbLPSlop"), 3);
        QVERIFY(lp3);
        const int slopeBefore = lp3->currentIndex();
        QTest::keyClick(lp3, slopeBefore < 20 ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(lp3->currentIndex() != slopeBefore);
        want.xover[2].lpSlope = uint8_t(lp3->currentIndex());

        // 4. Input A, band 5: its marker dragged to 2.01 kHz, about +6 dB.
        editor->selectPage(TfmXover418Form::channelPage(0));
        auto* plot = editor->control<LFFt>(QStringLiteral("LFFt"), 1);
        QVERIFY(plot);
        QCoreApplication::processEvents(); // the page lays itself out
        plot->repaint();
        const FEQParams& slot = editor->channels[0]->curves().Section(4).params();
        const QPoint on = pixelOf(plot, plot->GetBlockPos(4).x(), std::trunc(slot.gain));
        const QPoint to = pixelOf(plot, FEQ::PlotX(2010.0), 6.0);
        // The pointer's row gives 6 dB; one less for a marker that was below 0 dB.
        const double dragged = slot.gain < 0 ? 5.0 : 6.0;
        plotMouse(plot, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(editor->grabbedBand, 4);
        plotMouse(plot, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        plotMouse(plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        auto* peq1 = editor->control<LMyPeq>(QStringLiteral("LMyPeq"), 1);
        QCOMPARE(peq1->GetGainValue(4), dragged);
        QCOMPARE(peq1->GetFreqValue(4), 2010.0);
        want.SetPeq(0, 0, 4, bandShown(peq1, 4));

        // Each change is one the unit did not hold before.
        const LXover& was = start.live();
        QVERIFY(want.outPeq[0][1] != was.outPeq[0][1]);
        QVERIFY(want.xover[1] != was.xover[1]);
        QVERIFY(want.xover[2] != was.xover[2]);
        QVERIFY(want.inPeq[0][4] != was.inPeq[0][4]);

        // Four commands, one per change, in order.
        QVERIFY(waitReceived(before + 4));
        // The unit's saved live state holds exactly the four changes.
        LXover got;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), got, why), qPrintable(why));
        const auto frames = sim->receivedFrames();
        QCOMPARE(frames.size(), before + 4);
        const uint8_t codes[4] = {0x08, 0x0D, 0x11, 0x08};
        for (size_t i = 0; i < 4; ++i)
            QCOMPARE(frames[before + i][5], codes[i]);
        compareSignalChain(got, want);
    }
};

QTEST_MAIN(TestEqE2E)
#include "test_eq_e2e.moc"
