// "Fit to target…" of the channel pages, through the real buttons and window, with a recording
// link and an undo recorder over the editor's edit path: the button follows the measurements
// and says what is missing; a measurement made by applying the inverse of bands the unit can
// hold to a flat driver is fitted back (the fitted bands undo it), without the window waiting
// for the fit; Apply sends the bands as one undo step, the link gets exactly them and undo
// brings the bands back; an output's protection bounds the fit's boosts, and a refusal by the
// protection is shown with nothing sent.
#include "EditRecorder.h"
#include "EditorFixture.h"
#include "BandsLevel.h"
#include "Feq.h"
#include "FitToTarget.h"
#include "MeasuredCurves.h"
#include "OutputProtection.h"
#include "PEQControl.h"
#include "PeqSteps.h"
#include "UnitEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr uint8_t ChgPeq = 0x08;
constexpr int Output3 = 4; // channel number

// Factory preset F00 (flat bands, crossovers "BYPASS"), Output 1 on Input A and the others on
// Input B.
LXover flatUnit() {
    LXover m;
    m.LoadFactoryPreset(0);
    m.mixSource = {0, 1, 1, 1, 1, 1};
    return m;
}

// Three bands of the unit's steps: -5 dB at 315 Hz, +3 dB at 2 kHz, -4 dB at 6.3 kHz.
const std::vector<PeqBand> kKnown = {
    {120, 14, 30, 0, 0}, {200, 30, 25, 0, 0}, {250, 16, 40, 0, 0}};

// A flat driver at 80 dB seen through the inverse of the known bands, at the grid's own
// frequencies from 10 Hz to 22 kHz: "frequency dB phase" lines.
QByteArray inverseMeasurement() {
    const FEQ::Curve level = BandsLevel(kKnown);
    QByteArray text("* a flat driver through the inverse of three bands\n");
    for (int i = 0; i < FEQ::Points; ++i) {
        const double f = FEQ::GridFrequency(i);
        if (f < 10.0 || f > 22000.0) continue;
        text += QByteArray::number(f, 'f', 6) + ' ' +
                QByteArray::number(80.0 - level[size_t(i)], 'f', 6) + " 0\n";
    }
    return text;
}

Bytes bandPayload(int channel, int band, const PeqBand& b) {
    return Bytes{uint8_t(channel),      uint8_t(band),         uint8_t(b.gainIndex),
                 uint8_t(b.freqIndex >> 8), uint8_t(b.freqIndex & 0xFF), uint8_t(b.qIndex),
                 uint8_t(b.type),       uint8_t(b.bypass)};
}

// The band changes the link was given, in order.
std::vector<Bytes> bandSends(const RecordingLink& link) {
    std::vector<Bytes> out;
    for (const RecordingLink::Event& e : link.sends())
        if (e.code == ChgPeq) out.push_back(e.payload);
    return out;
}

// The channel's bands in the model.
std::vector<PeqBand> bandsOf(const LXover& m, int channel) {
    std::vector<PeqBand> out;
    if (channel < 2)
        out.assign(m.inPeq[size_t(channel)].begin(), m.inPeq[size_t(channel)].end());
    else
        out.assign(m.outPeq[size_t(channel - 2)].begin(), m.outPeq[size_t(channel - 2)].end());
    return out;
}

// The editor with an undo recorder over its edit path and a measurement file to load.
struct FitFixture : EditorFixture {
    QTemporaryDir dir;
    EditRecorder recorder{model, [this](const std::vector<SettingChange>& changes) {
                              return editor.edits().apply(changes);
                          }};
    FitToTarget& fit = *editor.fitting;

    FitFixture() {
        model = flatUnit();
        recorder.Follow(editor.edits());
        QFile f(dir.filePath(QStringLiteral("driver.txt")));
        if (f.open(QIODevice::WriteOnly)) f.write(inverseMeasurement());
    }

    bool load(int output) {
        QString error;
        const bool ok =
            editor.measured->Load(output, dir.filePath(QStringLiteral("driver.txt")), &error);
        if (!ok) qWarning("%s", qPrintable(error));
        return ok;
    }

    QPushButton* button(int channel) { return get<QPushButton>("btFit", channel + 1); }
    template <class T> T* inWindow(const char* name) {
        return fit.Window() ? fit.Window()->findChild<T*>(QLatin1String(name)) : nullptr;
    }
};

} // namespace

class TestFit : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // The measurements are remembered in the user's configuration: this test's own.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }

    // The button is enabled once the channel has what a fit needs; otherwise its tooltip says
    // what is missing.
    void buttonSaysWhatIsMissing_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("measured"); // output with a measurement; -1 none
        QTest::addColumn<bool>("muteOutput1");
        QTest::addColumn<QString>("missing"); // empty: enabled
        QTest::newRow("output without its measurement")
            << Output3 << -1 << false
            << QStringLiteral("Load a measurement of Output 3 first (\"Load measurement…\" "
                              "above its plot)");
        QTest::newRow("output with its measurement") << Output3 << 2 << false << QString();
        QTest::newRow("output with another's measurement")
            << Output3 << 0 << false
            << QStringLiteral("Load a measurement of Output 3 first (\"Load measurement…\" "
                              "above its plot)");
        QTest::newRow("input with a measured output it feeds") << 0 << 0 << false << QString();
        QTest::newRow("input whose outputs have no measurement")
            << 0 << 2 << false
            << QStringLiteral("Load a measurement of an output Input A feeds first (\"Load "
                              "measurement…\" on an output page)");
        QTest::newRow("input whose only output is muted")
            << 0 << 0 << true << QStringLiteral("Input A feeds no unmuted output: nothing to fit");
        QTest::newRow("the other input") << 1 << 2 << false << QString();
    }

    void buttonSaysWhatIsMissing() {
        QFETCH(int, channel);
        QFETCH(int, measured);
        QFETCH(bool, muteOutput1);
        QFETCH(QString, missing);
        FitFixture f;
        if (muteOutput1) f.model.mute[0] = 1;
        if (measured >= 0) QVERIFY(f.load(measured));
        f.editor.measured->Refresh();
        QPushButton* b = f.button(channel);
        QVERIFY(b != nullptr);
        QCOMPARE(b->isEnabled(), missing.isEmpty());
        if (!missing.isEmpty()) QCOMPARE(b->toolTip(), missing);
        QCOMPARE(f.fit.MissingFor(channel), missing);
    }

    // The known answer on an output and on an input (through the sum of the one measured
    // output it feeds): the fit runs while the window goes on, finds bands that undo the
    // measurement within 0.05 dB RMS, Apply sends exactly those bands as one undo step named
    // after the channel, the page shows them, and undo puts the bands back on the unit.
    void knownAnswerAppliedAsOneStepAndUndone_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("measured");
        QTest::addColumn<QString>("label");
        QTest::newRow("Output 3") << Output3 << 2 << QStringLiteral("Fit Output 3 to target");
        QTest::newRow("Input A") << 0 << 0 << QStringLiteral("Fit Input A to target");
    }

    void knownAnswerAppliedAsOneStepAndUndone() {
        QFETCH(int, channel);
        QFETCH(int, measured);
        QFETCH(QString, label);
        FitFixture f;
        QVERIFY(f.load(measured));
        const std::vector<PeqBand> before = bandsOf(f.model, channel);
        QTest::mouseClick(f.button(channel), Qt::LeftButton);
        QVERIFY(f.fit.Window() != nullptr && f.fit.Window()->isVisible());
        QCOMPARE(f.fit.Window()->windowTitle(), label);
        // The fit runs on its own: the window has returned, with nothing to apply yet.
        QVERIFY(f.fit.Fitting());
        auto* apply = f.inWindow<QPushButton>("btFitApply");
        QVERIFY(apply != nullptr);
        QVERIFY(!apply->isEnabled());
        QCOMPARE(f.fit.StatusText(), QStringLiteral("Fitting…"));
        f.fit.WaitForFit();
        QVERIFY(f.fit.Shown() && f.fit.Shown()->ok && f.fit.Shown()->changed);
        QVERIFY(apply->isEnabled());
        const std::vector<PeqBand> fitted = f.fit.Shown()->bands;

        // The fitted bands undo the measurement: measurement plus bands is flat.
        const FEQ::Curve known = BandsLevel(kKnown), found = BandsLevel(fitted);
        double sum = 0, sumSq = 0;
        int n = 0;
        for (int i = f.fit.Shown()->first; i <= f.fit.Shown()->last; ++i) {
            const double e = found[size_t(i)] - known[size_t(i)];
            sum += e;
            sumSq += e * e;
            ++n;
        }
        QVERIFY(n > 100);
        QVERIFY2(std::sqrt(sumSq / n - (sum / n) * (sum / n)) < 0.05,
                 qPrintable(QString::number(std::sqrt(sumSq / n - (sum / n) * (sum / n)))));
        const double rmsAfter =
            f.inWindow<QLabel>("lbFitRmsAfter")->text().section(QLatin1Char(' '), 0, 0).toDouble();
        QVERIFY(rmsAfter < 0.05);
        QVERIFY(f.inWindow<QLabel>("lbFitRmsBefore")->text().section(QLatin1Char(' '), 0, 0)
                    .toDouble() > 1.0);

        f.link.clear();
        const int undoBefore = f.recorder.History().UndoCount();
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(f.recorder.History().UndoCount(), undoBefore + 1);
        QCOMPARE(f.recorder.History().UndoLabel(), label);
        QCOMPARE(bandsOf(f.model, channel), fitted);
        std::vector<Bytes> expected;
        for (size_t b = 0; b < fitted.size(); ++b)
            if (fitted[b] != before[b]) expected.push_back(bandPayload(channel, int(b), fitted[b]));
        QVERIFY(!expected.empty());
        QCOMPARE(bandSends(f.link), expected);
        QVERIFY(bracketed(f.link.events));
        QVERIFY(!apply->isEnabled());
        // The page shows the bands the unit now holds.
        const LMyPeq* peq = f.get<LMyPeq>("LMyPeq", channel + 1);
        for (size_t b = 0; b < fitted.size(); ++b)
            if (!fitted[b].bypass)
                QCOMPARE(peq->GetGainValue(int(b)), StepGainDb(fitted[b].gainIndex));

        // Undo: the bands as they were, on the model and on the link.
        f.link.clear();
        QVERIFY(f.recorder.Undo());
        QCOMPARE(bandsOf(f.model, channel), before);
        // The undo step goes out value by value, as the history hands it to the edit path: the
        // last command of each band the fit changed carries the band as it was, and no other
        // band is sent.
        std::map<int, Bytes> last;
        for (const Bytes& p : bandSends(f.link)) {
            QCOMPARE(int(p[0]), channel);
            last[p[1]] = p;
        }
        std::map<int, Bytes> restored;
        for (size_t b = 0; b < fitted.size(); ++b)
            if (fitted[b] != before[b]) restored[int(b)] = bandPayload(channel, int(b), before[b]);
        QCOMPARE(last, restored);
        // Back where the fit was made: it can be applied again. Another change of the
        // processing makes it again.
        QVERIFY(!f.fit.Fitting());
        QVERIFY(apply->isEnabled());
        QVERIFY(f.editor.edits().setGain(measured + 2, 70));
        QVERIFY(f.fit.Fitting());
        QVERIFY(!apply->isEnabled());
        f.fit.WaitForFit();
        QVERIFY(apply->isEnabled());
    }

    // Options changed while a fit runs: the fit on show is made with the last options. Cuts
    // only: no free band boosts, and the +3 dB band of the answer is out of reach.
    void theLastOptionsWin() {
        FitFixture f;
        QVERIFY(f.load(2));
        f.fit.Open(Output3);
        QVERIFY(f.fit.Fitting());
        f.inWindow<QCheckBox>("ckFitCutsOnly")->setChecked(true);
        f.inWindow<QCheckBox>("ckFitBand5")->setChecked(false);
        f.fit.WaitForFit();
        QVERIFY(f.fit.Shown() && f.fit.Shown()->ok);
        const FitResult& r = *f.fit.Shown();
        QVERIFY(!r.free[4]);
        QCOMPARE(r.bands[4], f.model.outPeq[2][4]);
        for (size_t b = 0; b < 4; ++b)
            QVERIFY(r.bands[b].bypass || r.bands[b].gainIndex <= 24);
        QVERIFY(r.after.rmsDb < r.before.rmsDb);
        QVERIFY(r.after.rmsDb > 0.05);
    }

    // A flat driver on Output 1 fitted to a tilt of -1.5 dB/oct from 30 Hz to 15 kHz, set
    // through the window's controls: with "Shelves at the ends" ticked the fit stands shelves
    // at the ends; without, it uses peaking bands alone.
    void shelvesFollowTheirBox_data() {
        QTest::addColumn<bool>("shelves");
        QTest::newRow("shelves at the ends") << true;
        QTest::newRow("peaks only") << false;
    }

    void shelvesFollowTheirBox() {
        QFETCH(bool, shelves);
        FitFixture f;
        const QString flat = f.dir.filePath(QStringLiteral("flat.txt"));
        QFile file(flat);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("20 80 0\n20000 80 0\n");
        file.close();
        QVERIFY(f.editor.measured->Load(0, flat));
        f.fit.Open(2);
        f.inWindow<QComboBox>("cbFitTarget")->setCurrentIndex(1); // Tilt
        f.inWindow<QDoubleSpinBox>("sbFitTilt")->setValue(-1.5);
        f.inWindow<QCheckBox>("ckFitRange")->setChecked(true);
        f.inWindow<QDoubleSpinBox>("sbFitFrom")->setValue(30.0);
        f.inWindow<QDoubleSpinBox>("sbFitTo")->setValue(15000.0);
        f.inWindow<QCheckBox>("ckFitShelves")->setChecked(shelves);
        f.fit.WaitForFit();
        QVERIFY(f.fit.Shown() && f.fit.Shown()->changed);
        const FitResult& r = *f.fit.Shown();
        QVERIFY(r.loHz >= 30.0 && r.hiHz <= 15000.0);
        int shelf = 0;
        for (const PeqBand& b : r.bands)
            shelf += b.type != 0 && b.gainIndex != 24 && !b.bypass ? 1 : 0;
        QCOMPARE(shelf > 0, shelves);
        QVERIFY(r.after.rmsDb < 0.6 * r.before.rmsDb);
    }

    // Output 3's protection allows boosts of at most +1 dB: the fit keeps below it (the answer's
    // +3 dB band is out of reach), the window says why, and Apply goes through.
    void protectionBoundsTheBoost() {
        FitFixture f;
        OutputProtection limits;
        limits.outputs[2].boostMaxDb = 1.0;
        f.editor.edits().setProtection(&limits);
        QVERIFY(f.load(2));
        f.fit.Open(Output3);
        f.fit.WaitForFit();
        QVERIFY(f.fit.Shown() && f.fit.Shown()->changed);
        for (const PeqBand& b : f.fit.Shown()->bands)
            QVERIFY(b.bypass || StepGainDb(b.gainIndex) <= 1.0);
        QCOMPARE(f.inWindow<QLabel>("lbFitBoostNote")->text(),
                 QStringLiteral("Output 3's protection: boosts of at most +1.0 dB"));
        f.link.clear();
        QVERIFY(f.fit.Apply());
        QVERIFY(!bandSends(f.link).empty());
        QCOMPARE(bandsOf(f.model, Output3), f.fit.Shown()->bands);
    }

    // The protection is set while the fit is on show: Apply is refused by the edit path, the
    // window shows the refusal, and nothing is sent, stored or recorded; a step that could be
    // redone before still can.
    void aRefusalIsShownAndNothingSent() {
        FitFixture f;
        QVERIFY(f.editor.edits().setGain(6, 70)); // Output 5's gain, then undone
        QVERIFY(f.recorder.Undo());
        QVERIFY(f.recorder.History().CanRedo());
        QVERIFY(f.load(2));
        f.fit.Open(Output3);
        f.fit.WaitForFit();
        QVERIFY(f.fit.Shown() && f.fit.Shown()->changed);
        OutputProtection limits;
        limits.outputs[2].boostMaxDb = 1.0;
        f.editor.edits().setProtection(&limits);
        const std::vector<PeqBand> before = bandsOf(f.model, Output3);
        const int undoBefore = f.recorder.History().UndoCount();
        f.link.clear();
        QVERIFY(!f.fit.Apply());
        QVERIFY(f.link.sends().empty());
        QCOMPARE(bandsOf(f.model, Output3), before);
        QCOMPARE(f.recorder.History().UndoCount(), undoBefore);
        QVERIFY(f.recorder.History().CanRedo());
        const QString status = f.fit.StatusText();
        QVERIFY2(status.startsWith(QStringLiteral("Nothing was sent: Out3: band ")),
                 qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("is above this output's protection, +1.0 dB")),
                 qPrintable(status));
    }

    // The editor goes while a fit is under way (the program ends with the window open): the
    // worker ends first and its news reaches nothing (the sanitizer build sees a use after
    // free otherwise).
    void theEditorMayGoWhileAFitRuns() {
        auto f = std::make_unique<FitFixture>();
        QVERIFY(f->load(2));
        f->fit.Open(Output3);
        QVERIFY(f->fit.Fitting());
        f.reset();
    }

  private:
    QTemporaryDir config;
};

QTEST_MAIN(TestFit)
#include "test_fit.moc"
