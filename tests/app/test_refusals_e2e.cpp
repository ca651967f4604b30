// The editor against the unit emulator with a compression driver on Output 1 (high-pass at
// least 1.5 kHz): its high-pass marker dragged and stepped by key past the floor stops there,
// and no frame that reaches the unit takes Output 1 below it; a gain raised more than 6 dB at
// once by an undo is asked about first, and answered No it sends nothing.
#include "EditActions.h"
#include "EditCommands.h"
#include "EmulatorRun.h"
#include "FFTDraw.h"
#include "FXoverM418.h"
#include "Feq.h"
#include "Frmain.h"
#include "OutputProtection.h"
#include "PlotMouse.h"
#include "ProgramFixture.h"
#include "UnitCore.h"
#include "UnitEdits.h"
#include "UnitOwner.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

namespace {

OutputProtection tweeter() {
    OutputProtection p;
    p.outputs[0].kind = QStringLiteral("high");
    p.outputs[0].highpassMinHz = 1500;
    return p;
}

} // namespace

class TestRefusalsE2E : public QObject, ProgramFixture {
    Q_OBJECT

  private:
    TfmXover418Form* openEditor() {
        startAndConnect();
        if (QTest::currentTestFailed()) return nullptr;
        TfmXover418Form* editor = w->fmXover418Form;
        editor->setManualTicks(true);
        editor->show();
        return editor;
    }

  private slots:
    void init() { restart(); }
    void cleanup() { close(); }

    // The floor is step 188 (1.52 kHz); the step below it, 187, is 1.49 kHz.
    void markerAndKeyStopAtTheFloor() {
        TfmXover418Form* editor = openEditor();
        QVERIFY(editor != nullptr);
        // Output 1 high-passed at 2.52 kHz (step 210) before the protection is set.
        size_t before = sim->receivedFrames().size();
        QVERIFY(unit->edits().setCrossover(0, true, 210, 9,
                                           UnitEdits::PageRoute(SettingKind::HighPassFreq)));
        QVERIFY(waitReceived(before + 1));
        const OutputProtection profile = tweeter();
        unit->setProtection(profile);
        UnitCore played; // the unit as the frames from here on leave it
        played.live() = unit->model();

        editor->selectPage(TfmXover418Form::channelPage(2));
        auto* plot = editor->control<LFFt>(QStringLiteral("LFFt"), 3);
        QVERIFY(plot);
        plot->repaint(); // the plot lays its pages out at its size
        QVERIFY(plot->GetPlotWidth() > 0);
        before = sim->receivedFrames().size();
        const QPoint on = pixelOf(plot, plot->GetBlockPos(0).x(), 0);
        const QPoint to = pixelOf(plot, FEQ::PlotX(500.0), 0);
        plotMouse(plot, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(editor->grabbedBand, 0);
        plotMouse(plot, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        plotMouse(plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(unit->model().GetXover(0).hpFreqIndex, 188);

        // The marker keeps the keyboard: one step further down is no step at all.
        plot->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plot, Qt::Key_H);
        QTest::keyClick(plot, Qt::Key_Left);
        QCOMPARE(unit->model().GetXover(0).hpFreqIndex, 188);

        QVERIFY(messages.isEmpty());
        QCOMPARE(editor->statusLine()->text(), QString());
        QVERIFY(waitReceived(before + 1));
        for (size_t i = before; i < sim->receivedFrames().size(); ++i) {
            played.handleFrame(sim->receivedFrames()[i]);
            const auto broken = profile.breaches(played.live());
            QVERIFY2(broken.empty(), qPrintable(broken.empty() ? QString() : broken[0].text));
        }
        LXover live;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), live, why), qPrintable(why));
        QCOMPARE(live.GetXover(0).hpFreqIndex, 188);
    }

    // Output 3's gain taken 20 dB down, then the undo that raises it again.
    void largeRiseIsAskedFirst() {
        TfmXover418Form* editor = openEditor();
        QVERIFY(editor != nullptr);
        const int was = unit->model().GetGain(4);
        const int lower = was - 40;
        QVERIFY(lower >= 0);
        size_t before = sim->receivedFrames().size();
        QVERIFY(unit->edits().setGain(4, lower));
        QVERIFY(waitReceived(before + 1));
        QVERIFY(questions.isEmpty()); // a fall is not asked about
        QAction* undo = w->editCommands->actions().Undo();
        const QString question = QStringLiteral("Raise Output 3 gain by 20 dB?");

        before = sim->receivedFrames().size();
        answer = false;
        undo->trigger();
        QCOMPARE(questions, QStringList{question});
        QCOMPARE(unit->model().GetGain(4), lower);
        QVERIFY(undo->isEnabled()); // the step stays to be undone

        answer = true;
        undo->trigger();
        QCOMPARE(questions, (QStringList{question, question}));
        QCOMPARE(unit->model().GetGain(4), was);
        QVERIFY(waitReceived(before + 1));
        QVERIFY(messages.isEmpty());
        LXover live;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), live, why), qPrintable(why));
        QCOMPARE(live.GetGain(4), was);
        // The emulator has ended: the one frame it took since the No is the Yes's own.
        QCOMPARE(sim->receivedFrames().size(), before + 1);
    }
};

QTEST_MAIN(TestRefusalsE2E)
#include "test_refusals_e2e.moc"
