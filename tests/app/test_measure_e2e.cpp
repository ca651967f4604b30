// Measured responses in the editor against the unit emulator: a measurement loaded on an
// output page draws its curve and the prediction, a band step moves the prediction, Clear
// removes both; on the Global page the sum of two measured ways follows a delay change, and
// an alignment reaches the unit only when applied.
#include "ColorTrackBar.h"
#include "EmulatorRun.h"
#include "FFTDraw.h"
#include "FXoverM418.h"
#include "GlobalResponse.h"
#include "MeasuredCurves.h"
#include "PEQControl.h"
#include "ProgramFixture.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A null plot yields an empty vector; otherwise GetPlotY fills the y values of curve id.
std::vector<double> curveY(const LFFt* plot, int id) {
    std::vector<double> y;
    if (plot != nullptr) plot->GetPlotY(y, id);
    return y;
}

// A curve counts only when the plot exists, the point count can be read, and it is above zero.
bool hasCurve(const LFFt* plot, int id) {
    int n = 0;
    return plot != nullptr && plot->GetPlotNumPoints(id, n) && n > 0;
}

// A Room EQ Wizard style export: level changing dbPerOctave from startDb at 20 Hz, phase
// turning slowly, log-spaced from 20 Hz to 20 kHz.
QByteArray rewText(double startDb, double dbPerOctave) {
    // There are 600 points with f = 20·1000^(k/599): k = 0 gives 20 Hz and k = 599 gives 20 kHz.
    // Level at 40 Hz, one octave up, is startDb + dbPerOctave. Phase at 20 Hz is -0.2 degrees.
    // Values have three decimals after two '*' header lines.
    QByteArray text("* Measurement data measured by REW V5.20.13\n* Freq(Hz), SPL(dB), "
                    "Phase(degrees)\n");
    for (int k = 0; k < 600; ++k) {
        const double f = 20.0 * std::pow(1000.0, k / 599.0);
        text += QByteArray::number(f, 'f', 3) + ", " +
                QByteArray::number(startDb + dbPerOctave * std::log2(f / 20.0), 'f', 3) + ", " +
                QByteArray::number(-std::fmod(0.01 * f, 360.0), 'f', 3) + '\n';
    }
    return text;
}

} // namespace

class TestMeasureE2E : public QObject, ProgramFixture {
    Q_OBJECT
  private:
    // The folder lives as long as the test object, so the configuration path set in initTestCase
    // stays valid for every case.
    QTemporaryDir config;

    // The file is written into the fixture's folder. If it cannot be opened, an empty path is
    // returned, and loading it then fails.
    QString writeMeasurement(const QString& name, double startDb, double dbPerOctave) {
        const QString path = dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write(rewText(startDb, dbPerOctave));
        return path;
    }

  private slots:
    void initTestCase() {
        // The user's configuration goes to a folder of this test.
        QVERIFY(config.isValid());
        // This is set before any case runs, so the QSettings read below in UserScope looks under
        // this folder where XDG_CONFIG_HOME is honoured.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    void init() { restart(); }
    void cleanup() { close(); }

    void curvesFollowTheProcessing() {
        startAndConnect({}, Messages::Record, Via::Dialog);
        // Every later step needs the connected editor, so a failed start ends the case here.
        if (QTest::currentTestFailed()) return;
        TfmXover418Form* editor = w->fmXover418Form;
        editor->setManualTicks(true);
        editor->show();
        QVERIFY(!editor->firstFillPending);
        MeasuredCurves* measured = editor->measured;
        QVERIFY(measured);

        // 1. Output 1: the measurement and its prediction appear on its plot.
        auto* plot3 = editor->control<LFFt>(QStringLiteral("LFFt"), 3);
        QVERIFY(plot3);
        QVERIFY(!hasCurve(plot3, MeasuredCurves::MeasurementCurve));
        const QString woofer = writeMeasurement(QStringLiteral("woofer.txt"), 80.0, 1.0);
        QString error;
        // Load takes the output index, 0 for Output 1, and fills error when it fails.
        QVERIFY2(measured->Load(0, woofer, &error), qPrintable(error));
        QVERIFY(hasCurve(plot3, MeasuredCurves::MeasurementCurve));
        QVERIFY(hasCurve(plot3, MeasuredCurves::PredictionCurve));
        QVERIFY2(measured->NoteText(0).startsWith(QStringLiteral("0 dB = ")),
                 qPrintable(measured->NoteText(0)));
        // The loaded file is remembered per link address and output, as its absolute path.
        QSettings remembered(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zendrio"),
                             QStringLiteral("measurements"));
        QCOMPARE(
            remembered.value(MeasuredCurves::SettingsKey(w->session.linkAddress(), 0)).toString(),
            QFileInfo(woofer).absoluteFilePath());

        // 2. A band step of Output 1 moves the prediction, not the measurement.
        const std::vector<double> measuredBefore = curveY(plot3, MeasuredCurves::MeasurementCurve);
        const std::vector<double> predictedBefore = curveY(plot3, MeasuredCurves::PredictionCurve);
        auto* peq3 = editor->control<LMyPeq>(QStringLiteral("LMyPeq"), 3);
        QVERIFY(peq3);
        // The first band that is not bypassed is used. The check after the loop covers the case
        // where all four are bypassed.
        int band = 0;
        while (band < 4 && peq3->GetBypassValue(band))
            ++band;
        QVERIFY(!peq3->GetBypassValue(band));
        const double gainBefore = peq3->GetGainValue(band);
        // The step goes up below 12 dB and down otherwise. Either way the gain changes by one
        // step.
        QToolButton* step = gainBefore < 12.0 ? peq3->Stepper(band, 2)->UpButton()
                                              : peq3->Stepper(band, 2)->DownButton();
        QTest::mouseClick(step, Qt::LeftButton);
        QVERIFY(peq3->GetGainValue(band) != gainBefore);
        QCOMPARE(curveY(plot3, MeasuredCurves::MeasurementCurve), measuredBefore);
        const std::vector<double> predictedAfter = curveY(plot3, MeasuredCurves::PredictionCurve);
        QCOMPARE(predictedAfter.size(), predictedBefore.size());
        // The prediction must move by about 0.5 dB at its largest point difference, which is the
        // size of one gain step. The measurement must not move at all.
        double moved = 0;
        for (size_t i = 0; i < predictedAfter.size(); ++i)
            moved = std::max(moved, std::fabs(predictedAfter[i] - predictedBefore[i]));
        QVERIFY2(moved > 0.4 && moved < 0.6, qPrintable(QString::number(moved))); // 0.5 dB

        // 3. Clear removes both curves and forgets the file.
        auto* clear = editor->findChild<QPushButton*>(QStringLiteral("btClearMeasurement1"));
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(!hasCurve(plot3, MeasuredCurves::MeasurementCurve));
        QVERIFY(!hasCurve(plot3, MeasuredCurves::PredictionCurve));
        // sync rereads the file so that the program's removal of the key is seen.
        remembered.sync();
        QVERIFY(!remembered.contains(MeasuredCurves::SettingsKey(w->session.linkAddress(), 0)));

        // 4. Two measured outputs on one input: their sum on the Global page follows a delay.
        const LXover& model = *editor->model();
        // The outputs are those fed from input 0 (Input A) and not muted. The first two carry the
        // woofer and tweeter files.
        std::vector<int> onA;
        for (int o = 0; o < 6; ++o)
            if (ElectricalPath::Feeds(model, o, 0) && model.mute[size_t(o)] == 0) onA.push_back(o);
        QVERIFY2(onA.size() >= 2, "two unmuted outputs carry Input A");
        const int first = onA[0], second = onA[1];
        QVERIFY(measured->Load(first, woofer));
        QVERIFY(
            measured->Load(second, writeMeasurement(QStringLiteral("tweeter.frd"), 90.0, -1.0)));
        LFFt* global = editor->global->plot();
        // Each output has its own global prediction curve at GlobalPredictionCurve plus its index,
        // and the sum for Input A sits at GlobalSumCurve + 0.
        QVERIFY(hasCurve(global, MeasuredCurves::GlobalPredictionCurve + first));
        QVERIFY(hasCurve(global, MeasuredCurves::GlobalPredictionCurve + second));
        QVERIFY(hasCurve(global, MeasuredCurves::GlobalSumCurve + 0));
        const std::vector<double> sumBefore = curveY(global, MeasuredCurves::GlobalSumCurve);
        // This is the delay bar of the second output. Lowering its value by 24 must change the
        // summed curve at the same point count.
        auto* bar = editor->control<TColorTrackBar>(QStringLiteral("ldbar"), second + 3);
        QVERIFY(bar);
        const size_t framesBefore = sim->receivedFrames().size();
        bar->setValue(bar->value() - 24); // half a millisecond more
        const std::vector<double> sumAfter = curveY(global, MeasuredCurves::GlobalSumCurve);
        QCOMPARE(sumAfter.size(), sumBefore.size());
        QVERIFY(sumAfter != sumBefore);

        // 5. Alignment through "Align…": found and shown first, sent only when applied.
        QVERIFY(waitReceived(framesBefore + 1));
        const size_t beforeAlign = sim->receivedFrames().size();
        // The result is computed directly, so the dialog's text and the applied values can be
        // compared with it.
        const TimeAlignment::Result r = measured->FindAlignment(first, second);
        QVERIFY2(r.ok, qPrintable(r.message));
        auto* alignButton = editor->findChild<QPushButton*>(QStringLiteral("btAlign"));
        QVERIFY(alignButton);
        QTest::mouseClick(alignButton, Qt::LeftButton);
        QDialog* dialog = measured->AlignDialog();
        QVERIFY(dialog->isVisible());
        // The combo indices equal output indices.
        dialog->findChild<QComboBox*>(QStringLiteral("cbAlignFirst"))->setCurrentIndex(first);
        dialog->findChild<QComboBox*>(QStringLiteral("cbAlignSecond"))->setCurrentIndex(second);
        auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("btAlignApply"));
        // Apply stays disabled until Find has produced a result, which also draws the aligned sum
        // curve.
        QVERIFY(!apply->isEnabled());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btAlignFind")),
                          Qt::LeftButton);
        QVERIFY(hasCurve(global, MeasuredCurves::AlignedSumCurve));
        const QString shown = dialog->findChild<QLabel*>(QStringLiteral("lbAlignResult"))->text();
        QVERIFY2(shown.contains(QStringLiteral("delay %1 samples").arg(r.delay)),
                 qPrintable(shown));
        QVERIFY(apply->isEnabled());
        QTest::qWait(200); // time for a frame to reach the emulator, were one sent
        // Finding alone must send nothing to the unit.
        QCOMPARE(sim->receivedFrames().size(), beforeAlign);
        // Apply closes the dialog and removes the aligned curve. It then writes the found delay
        // and polarity of the second output into the model.
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!hasCurve(global, MeasuredCurves::AlignedSumCurve));
        QCOMPARE(editor->model()->outDelay[size_t(second)], r.delay);
        QCOMPARE(editor->model()->polarity[size_t(second)] != 0, r.inverted);
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestMeasureE2E)
#include "test_measure_e2e.moc"
