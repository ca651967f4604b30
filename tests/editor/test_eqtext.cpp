// "Import EQ…" and "Export EQ…" of the channel pages, through the real buttons, report dialog
// and equaliser control, with a recording link: the report comes before anything changes,
// Cancel changes nothing, Apply sends each band once as an ordinary band change, a refused
// text can be taken in part, a text with several channel sections waits for the choice of
// one, files in other encodings and line ends read the same, a file over the size limit is
// not read, and an exported channel, bypassed bands included, reads back as the same bands.
#include "ChannelEditor.h"
#include "EditorFixture.h"
#include "EqImportDialog.h"
#include "EqTextImport.h"
#include "FFTDraw.h"
#include "PEQControl.h"
#include "PeqSteps.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr uint8_t ChgPeq = 0x08;
constexpr int Output3 = 4; // channel number; its page's controls carry the number 5

// A Room EQ Wizard filter settings file for an output: two peaking filters, two shelves and
// two empty slots.
const char* const RewFile = "Filter Settings file\n"
                            "\n"
                            "Room EQ V5.20\n"
                            "Dated: 12-Dec-2026 21:14:03\n"
                            "\n"
                            "Notes:Main left\n"
                            "\n"
                            "Equaliser: Generic\n"
                            "Average 1\n"
                            "Filter  1: ON  PK       Fc   63.5 Hz  Gain  -5.0 dB  Q  4.00\n"
                            "Filter  2: ON  PK       Fc    125 Hz  Gain  -3.2 dB  Q  2.10\n"
                            "Filter  3: ON  LS       Fc   80.0 Hz  Gain   4.0 dB\n"
                            "Filter  4: ON  HS       Fc   8000 Hz  Gain  -2.5 dB\n"
                            "Filter  5: ON  None\n"
                            "Filter  6: ON  None\n";

// Six peaking filters: one more than an output has bands.
const char* const SixFilters = "Filter 1: ON PK Fc 100 Hz Gain -3.0 dB Q 1.41\n"
                               "Filter 2: ON PK Fc 250 Hz Gain -2.0 dB Q 2\n"
                               "Filter 3: ON PK Fc 1000 Hz Gain 1.5 dB Q 3\n"
                               "Filter 4: ON PK Fc 2000 Hz Gain -1.0 dB Q 4\n"
                               "Filter 5: ON PK Fc 4000 Hz Gain 2.0 dB Q 5\n"
                               "Filter 6: ON PK Fc 8000 Hz Gain -4.0 dB Q 6\n";

struct Band {
    int gainIndex, freqIndex, qIndex, type, bypass;
};

// The payload of a band change of channel c.
Bytes bandPayload(int c, int band, const Band& b) {
    return Bytes{uint8_t(c),
                 uint8_t(band),
                 uint8_t(b.gainIndex),
                 uint8_t(b.freqIndex >> 8),
                 uint8_t(b.freqIndex & 0xFF),
                 uint8_t(b.qIndex),
                 uint8_t(b.type),
                 uint8_t(b.bypass)};
}

// The band control's band k in the unit's steps, read through its own value getters.
Band shown(const LMyPeq* peq, int k) {
    return Band{GainToIndex(peq->GetGainValue(k)), frequencyStep(peq->GetFreqValue(k)),
                QToIndex(peq->GetQValue(k)), peq->GetTypeIndex(k) - 1,
                peq->GetBypassValue(k) ? 1 : 0};
}

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return QString();
    return path;
}

// Equalizer APO sections: one filter for L, two for R.
const char* const ApoChannels = "Channel: L\n"
                                "Filter: ON PK Fc 500 Hz Gain 6 dB Q 4\n"
                                "Channel: R\n"
                                "Filter: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
                                "Filter: OFF PK Fc 250 Hz Gain 2 dB Q 1\n";

// The same two filters as R's, in a file as Windows editors save it.
QByteArray utf16LittleEndian(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace

class TestEqText : public QObject {
    Q_OBJECT

  private:
    // The import helper of a channel page with its file question answered with path and its
    // messages collected; the report dialog is answered by onReview.
    EqTextImport* importerOf(EditorFixture& f, int channel, const QString& path,
                             std::function<int(EqImportDialog&)> onReview) {
        EqTextImport* t = f.editor.channels[std::size_t(channel)]->findChild<EqTextImport*>();
        if (t == nullptr) return nullptr;
        t->chooseOpenFile = [path](const QString&) { return path; };
        t->review = std::move(onReview);
        t->showMessage = [this](const QString& text) { messages << text; };
        return t;
    }

    // The page after importing "ON PK 100 Hz -3 dB Q 2" and "OFF PK 250 Hz +2 dB Q 1" into
    // Output 3: 100 Hz is step 70, -3 dB gain step 18, Q 2 entry 28; 250 Hz step 110, +2 dB
    // gain step 28, Q 1 entry 16. The disabled filter's band is bypassed with its settings on
    // show, and goes out at 0 dB (gain step 24), as the page sends every bypassed band.
    template <typename Sends> void expectTheTwoBands(EditorFixture& f, const Sends& sent) {
        QCOMPARE(sent[0].payload, bandPayload(Output3, 0, Band{18, 70, 28, 0, 0}));
        QCOMPARE(sent[1].payload, bandPayload(Output3, 1, Band{24, 110, 16, 0, 1}));
        const Band b = shown(f.get<LMyPeq>("LMyPeq", Output3 + 1), 1);
        QCOMPARE(b.gainIndex, 28);
        QCOMPARE(b.freqIndex, 110);
        QCOMPARE(b.bypass, 1);
    }

    QStringList messages;
    QTemporaryDir dir;

  private slots:
    void init() { messages.clear(); }

    void pagesCarryBothButtons_data();
    void pagesCarryBothButtons();
    void reportShownBeforeAnythingChanges();
    void cancelChangesNothing();
    void applySendsEachBandOnceWithSnappedValues();
    void offlineApplyStoresAndShowsButSendsNothing();
    void refusedTextAcceptedInPart_data();
    void refusedTextAcceptedInPart();
    void nothingToTakeOffersNoPartialImport();
    void unreadableFileReportedAndNothingChanges();
    void oversizedFileNotRead();
    void channelSectionsWaitForAChoice_data();
    void channelSectionsWaitForAChoice();
    void encodingsAndLineEndsReadTheSame_data();
    void encodingsAndLineEndsReadTheSame();
    void exportThenImportGivesBackTheSameBands();
    void exportIntoUnwritablePathReportsTheReason();
};

void TestEqText::pagesCarryBothButtons_data() {
    QTest::addColumn<int>("channel");
    QTest::newRow("Input A") << 0;
    QTest::newRow("Output 6") << 7;
}

// Both buttons are on the page, within its panel, and neither overlaps the plot's curves,
// its frequency labels or the equaliser, at the editor's size: they sit in the plot's empty
// bottom strip.
void TestEqText::pagesCarryBothButtons() {
    QFETCH(int, channel);
    EditorFixture f;
    f.editor.resize(1100, 700);
    f.editor.show();
    f.editor.selectPage(TfmXover418Form::channelPage(channel));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    auto* importEq = f.get<QPushButton>("btImportEq", channel + 1);
    auto* exportEq = f.get<QPushButton>("btExportEq", channel + 1);
    QVERIFY(importEq && exportEq);
    QCOMPARE(importEq->text(), QStringLiteral("Import EQ…"));
    QCOMPARE(exportEq->text(), QStringLiteral("Export EQ…"));
    QWidget* page = f.editor.page(TfmXover418Form::channelPage(channel));
    const auto rectOn = [page](QWidget* w) { return QRect(w->mapTo(page, QPoint()), w->size()); };
    auto* plot = f.get<LFFt>("LFFt", channel + 1);
    QWidget* peq = f.get<QWidget>("LMyPeq", channel + 1);
    plot->repaint(); // the plot lays its pages out at its size
    const auto onPlot = [page, plot](const QRect& r) {
        return QRect(plot->mapTo(page, r.topLeft()), r.size());
    };
    for (QPushButton* b : {importEq, exportEq}) {
        QVERIFY(b->isVisible());
        QVERIFY(page->rect().contains(rectOn(b)));
        QVERIFY(b->width() >= b->sizeHint().width());
        QVERIFY(!rectOn(b).intersects(onPlot(plot->PlotRect())));
        QVERIFY(!rectOn(b).intersects(onPlot(plot->XLabelRect())));
        QVERIFY(!rectOn(b).intersects(rectOn(peq)));
    }
    QVERIFY(peq->height() >= peq->minimumSizeHint().height());
}

// The report is on show while nothing has been sent and neither the model nor the control
// has changed; it says what each band gets.
void TestEqText::reportShownBeforeAnythingChanges() {
    EditorFixture f;
    const QString path = writeFile(dir, "rew.txt", RewFile);
    const LXover before = f.model;
    const Band band1Before = shown(f.get<LMyPeq>("LMyPeq", Output3 + 1), 0);
    bool reviewed = false;
    EqTextImport* t = importerOf(f, Output3, path, [&](EqImportDialog& d) {
        reviewed = true;
        [&] {
            QVERIFY(f.link.sends().empty());
            QVERIFY(f.model.outPeq == before.outPeq);
            const Band now = shown(f.get<LMyPeq>("LMyPeq", Output3 + 1), 0);
            QCOMPARE(now.freqIndex, band1Before.freqIndex);
            QCOMPARE(now.gainIndex, band1Before.gainIndex);
            QVERIFY(d.plan().ok);
            QVERIFY(d.applyButton()->isEnabled());
            QVERIFY(!d.partialButton()->isVisibleTo(&d));
            QVERIFY(!d.fileChannelBox()->isVisibleTo(&d)); // one section: nothing to choose
            const QString report = d.reportBox()->toPlainText();
            // 63.5 Hz lies nearest the step of 64.0 Hz; Q 4 is a Q step.
            QVERIFY2(report.contains(QStringLiteral("band 1: Peak 64 Hz -5.0 dB Q 4")),
                     qPrintable(report));
            // 8 kHz is step 260, whose table entry is 8010 Hz.
            QVERIFY2(report.contains(QStringLiteral("band 4: High Shelf 8010 Hz -2.5 dB")),
                     qPrintable(report));
        }();
        return int(QDialog::Rejected);
    });
    QVERIFY(t);
    f.get<QPushButton>("btImportEq", Output3 + 1)->click();
    QVERIFY(reviewed);
}

void TestEqText::cancelChangesNothing() {
    EditorFixture f;
    const QString path = writeFile(dir, "rew.txt", RewFile);
    const LXover before = f.model;
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", Output3 + 1);
    std::vector<double> gains, freqs;
    for (int k = 0; k < 5; ++k) {
        gains.push_back(peq->GetGainValue(k));
        freqs.push_back(peq->GetFreqValue(k));
    }
    EqTextImport* t = importerOf(f, Output3, path, [](EqImportDialog& d) {
        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        return d.result();
    });
    QVERIFY(t);
    QVERIFY(!t->ImportFile(path));
    QVERIFY(f.link.events.empty());
    QVERIFY(f.model.outPeq == before.outPeq);
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(peq->GetGainValue(k), gains[std::size_t(k)]);
        QCOMPARE(peq->GetFreqValue(k), freqs[std::size_t(k)]);
    }
    QVERIFY(messages.isEmpty());
}

// What each band gets, from the step tables: 63.5 Hz is nearest step 51 (64.0 Hz), 125 Hz is
// step 80, 80 Hz step 61 (80.6 Hz), 8 kHz step 260; gains -5, -3.2 (nearest half dB -3), +4
// and -2.5 dB are gain steps 14, 18, 32 and 19; Q 4 and 2.1 are Q steps 40 and 29. The
// shelves keep the band's Q; band 5, left without a filter, keeps its frequency, Q and type
// at 0 dB (step 24).
void TestEqText::applySendsEachBandOnceWithSnappedValues() {
    EditorFixture f;
    const QString path = writeFile(dir, "rew.txt", RewFile);
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", Output3 + 1);
    QVERIFY(peq);
    const Band band3 = shown(peq, 2), band4 = shown(peq, 3), band5 = shown(peq, 4);
    std::vector<double> before;
    f.get<LFFt>("LFFt", Output3 + 1)->GetPlotY(before, 0);
    const bool flatBefore =
        !before.empty() &&
        std::all_of(before.begin(), before.end(), [](double v) { return std::fabs(v) < 0.01; });
    f.link.clear();
    EqTextImport* t = importerOf(f, Output3, path, [](EqImportDialog& d) {
        QTest::mouseClick(d.applyButton(), Qt::LeftButton);
        return d.result();
    });
    QVERIFY(t);
    f.get<QPushButton>("btImportEq", Output3 + 1)->click();
    QVERIFY(messages.isEmpty());

    const std::vector<Band> expected = {
        {14, 51, 40, 0, 0},
        {18, 80, 29, 0, 0},
        {32, 61, band3.qIndex, 1, 0},
        {19, 260, band4.qIndex, 2, 0},
        {24, band5.freqIndex, band5.qIndex, band5.type, band5.bypass},
    };
    QVERIFY(bracketed(f.link.events));
    const auto sent = f.link.sends();
    QCOMPARE(sent.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        QCOMPARE(sent[k].code, ChgPeq);
        QCOMPARE(sent[k].kind, RecordingLink::Event::SendPaced);
        QCOMPARE(sent[k].pauseMs, ChannelEditor::BandPauseMs);
        QCOMPARE(sent[k].deviceId, uint8_t(1));
        QCOMPARE(sent[k].payload, bandPayload(Output3, int(k), expected[k]));
        const Band s = shown(peq, int(k));
        QCOMPARE(s.gainIndex, expected[k].gainIndex);
        QCOMPARE(s.freqIndex, expected[k].freqIndex);
        QCOMPARE(s.qIndex, expected[k].qIndex);
        QCOMPARE(s.type, expected[k].type);
        const PeqBand& m = f.model.outPeq[Output3 - 2][k];
        QCOMPARE(m.gainIndex, expected[k].gainIndex);
        QCOMPARE(m.freqIndex, expected[k].freqIndex);
        QCOMPARE(m.qIndex, expected[k].qIndex);
        QCOMPARE(int(m.type), expected[k].type);
    }
    QCOMPARE(peq->GetFreqValue(0), PeqFreqTable[51]);
    QCOMPARE(peq->GetGainValue(0), -5.0);
    QCOMPARE(peq->GetQValue(0), 4.0);

    // The plot, flat before, redrew with the new bands: the +4 dB low shelf lifts the low
    // end, the -2.5 dB high shelf lowers the top.
    QVERIFY(flatBefore);
    std::vector<double> y;
    f.get<LFFt>("LFFt", Output3 + 1)->GetPlotY(y, 0);
    QVERIFY(y.size() > 2);
    QVERIFY2(y.front() > 3.0 && y.front() < 4.5, qPrintable(QString::number(y.front())));
    QVERIFY2(y.back() < -2.0 && y.back() > -3.0, qPrintable(QString::number(y.back())));
    // And the channel's curve on the "Global" page is the same sum.
    std::vector<double> global;
    f.editor.findChild<LFFt*>(QStringLiteral("LFFt9"))->GetPlotY(global, Output3);
    QCOMPARE(global.size(), y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        QVERIFY(std::fabs(global[i] - y[i]) < 1e-9);
}

// Offline the bands still reach the model and the control; nothing goes out.
void TestEqText::offlineApplyStoresAndShowsButSendsNothing() {
    EditorFixture f;
    f.link.unitNumber = 0;
    const QString path = writeFile(dir, "rew.txt", RewFile);
    EqTextImport* t = importerOf(f, Output3, path, [](EqImportDialog& d) {
        QTest::mouseClick(d.applyButton(), Qt::LeftButton);
        return d.result();
    });
    QVERIFY(t && t->ImportFile(path));
    QVERIFY(f.link.events.empty());
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", Output3 + 1);
    QCOMPARE(shown(peq, 1).freqIndex, 80);
    QCOMPARE(shown(peq, 1).gainIndex, 18);
    QCOMPARE(f.model.outPeq[Output3 - 2][1].freqIndex, 80);
    QCOMPARE(f.model.outPeq[Output3 - 2][1].gainIndex, 18);
}

void TestEqText::refusedTextAcceptedInPart_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("firstGainIndex"); // band 1 after the partial import
    QTest::addColumn<int>("firstFreqIndex");
    // Six filters into five bands: the first five are taken; 100 Hz -3 dB is step 70, 18.
    QTest::newRow("six filters") << QByteArray(SixFilters) << 18 << 70;
    // A notch is passed over; the peaking filter after it takes band 1 (250 Hz: step 110,
    // -2 dB: step 20).
    QTest::newRow("notch") << QByteArray("Filter 1: ON NO Fc 60 Hz\n"
                                         "Filter 2: ON PK Fc 250 Hz Gain -2.0 dB Q 2\n")
                           << 20 << 110;
    // +15 dB lies outside the unit's range: clamped to +12 dB (step 48); 2 kHz is step 200.
    QTest::newRow("out of range") << QByteArray("Filter 1: ON PK Fc 2000 Hz Gain 15.0 dB Q 2\n")
                                  << 48 << 200;
}

// A refused text offers only Cancel and the partial import; the partial import shows a new
// report before anything is sent, and Apply then sends every band once.
void TestEqText::refusedTextAcceptedInPart() {
    QFETCH(QByteArray, text);
    QFETCH(int, firstGainIndex);
    QFETCH(int, firstFreqIndex);
    EditorFixture f;
    const QString path = writeFile(dir, "refused.txt", text.constData());
    const LXover before = f.model;
    QString firstReport, secondReport;
    EqTextImport* t = importerOf(f, Output3, path, [&](EqImportDialog& d) {
        [&] {
            QVERIFY(!d.plan().ok);
            QVERIFY(!d.applyButton()->isEnabled());
            QVERIFY(d.partialButton()->isVisibleTo(&d));
            firstReport = d.reportBox()->toPlainText();
            // Apply does nothing while the plan is refused.
            QTest::mouseClick(d.applyButton(), Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QTest::mouseClick(d.partialButton(), Qt::LeftButton);
            QVERIFY(d.plan().ok);
            QVERIFY(d.partialImport());
            QVERIFY(d.applyButton()->isEnabled());
            QVERIFY(!d.partialButton()->isVisibleTo(&d));
            secondReport = d.reportBox()->toPlainText();
            QVERIFY(f.link.events.empty());
            QVERIFY(f.model.outPeq == before.outPeq);
            QTest::mouseClick(d.applyButton(), Qt::LeftButton);
        }();
        return d.result();
    });
    QVERIFY(t && t->ImportFile(path));
    QVERIFY(firstReport.contains(QStringLiteral("cannot be imported")));
    QVERIFY(!secondReport.contains(QStringLiteral("cannot be imported")));
    QVERIFY(firstReport != secondReport);
    const auto sent = f.link.sends();
    QCOMPARE(sent.size(), std::size_t(5));
    QCOMPARE(int(sent[0].payload[2]), firstGainIndex);
    QCOMPARE(sent[0].payload[3] * 256 + sent[0].payload[4], firstFreqIndex);
    QCOMPARE(f.model.outPeq[Output3 - 2][0].gainIndex, firstGainIndex);
    QCOMPARE(f.model.outPeq[Output3 - 2][0].freqIndex, firstFreqIndex);
}

// A text with no filter the unit can take is refused with nothing to offer but Cancel.
void TestEqText::nothingToTakeOffersNoPartialImport() {
    EditorFixture f;
    const QString path =
        writeFile(dir, "empty.txt", "Filter 1: ON None\nFilter 2: ON AP Fc 100 Hz Q 0.7\n");
    bool reviewed = false;
    EqTextImport* t = importerOf(f, 0, path, [&](EqImportDialog& d) {
        reviewed = true;
        [&] {
            QVERIFY(!d.applyButton()->isEnabled());
            QVERIFY(!d.partialButton()->isVisibleTo(&d));
            QVERIFY(d.cancelButton()->isEnabled());
        }();
        return int(QDialog::Rejected);
    });
    QVERIFY(t && !t->ImportFile(path));
    QVERIFY(reviewed);
    QVERIFY(f.link.events.empty());
}

void TestEqText::unreadableFileReportedAndNothingChanges() {
    EditorFixture f;
    const QString path = dir.filePath(QStringLiteral("no-such-file.txt"));
    bool reviewed = false;
    EqTextImport* t = importerOf(f, 1, path, [&](EqImportDialog&) {
        reviewed = true;
        return int(QDialog::Accepted);
    });
    QVERIFY(t);
    f.get<QPushButton>("btImportEq", 2)->click();
    QVERIFY(!reviewed);
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].contains(QStringLiteral("no-such-file.txt")));
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QVERIFY2(messages[0].contains(probe.errorString()), qPrintable(messages[0]));
    QVERIFY(f.link.events.empty());
}

// A file far larger than any filter text (a wrong file chosen) is not read: the message
// says why and nothing is planned or sent.
void TestEqText::oversizedFileNotRead() {
    EditorFixture f;
    const QString path = dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray line("Filter 1: ON PK Fc 100 Hz Gain -3.0 dB Q 1.41\n");
        while (out.size() <= EqTextImport::MaxTextBytes)
            QVERIFY(out.write(line) == line.size());
    }
    bool reviewed = false;
    EqTextImport* t = importerOf(f, Output3, path, [&](EqImportDialog&) {
        reviewed = true;
        return int(QDialog::Accepted);
    });
    QVERIFY(t && !t->ImportFile(path));
    QVERIFY(!reviewed);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(QStringLiteral("too large")), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(QStringLiteral("%1 bytes").arg(QFileInfo(path).size())),
             qPrintable(messages[0]));
    QVERIFY(f.link.events.empty());
}

void TestEqText::channelSectionsWaitForAChoice_data() {
    QTest::addColumn<QString>("choice"); // "" leaves the choice alone and cancels
    QTest::newRow("none chosen") << "";
    QTest::newRow("R chosen") << "R";
}

// The report of a text with filters for L and R offers the text's channels and neither Apply
// nor the partial import until one is chosen; choosing R plans R's filters only, the disabled
// one as a bypassed band.
void TestEqText::channelSectionsWaitForAChoice() {
    QFETCH(QString, choice);
    EditorFixture f;
    const QString path = writeFile(dir, "apo.txt", ApoChannels);
    f.link.clear();
    QString firstReport;
    EqTextImport* t = importerOf(f, Output3, path, [&](EqImportDialog& d) {
        [&] {
            QComboBox* box = d.fileChannelBox();
            QVERIFY(box->isVisibleTo(&d));
            QCOMPARE(box->accessibleName(), QStringLiteral("Channel of the file"));
            QCOMPARE(box->count(), 3);
            QCOMPARE(box->itemText(1), QStringLiteral("L"));
            QCOMPARE(box->itemText(2), QStringLiteral("R"));
            QVERIFY(!d.plan().ok);
            QVERIFY(!d.applyButton()->isEnabled());
            QVERIFY(!d.partialButton()->isVisibleTo(&d));
            firstReport = d.reportBox()->toPlainText();
            if (choice.isEmpty()) {
                QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
                return;
            }
            box->setCurrentIndex(box->findText(choice));
            QVERIFY2(d.plan().ok, qPrintable(d.plan().refusal));
            QVERIFY(d.applyButton()->isEnabled());
            QVERIFY(f.link.events.empty());
            QTest::mouseClick(d.applyButton(), Qt::LeftButton);
        }();
        return d.result();
    });
    QVERIFY(t);
    QCOMPARE(t->ImportFile(path), !choice.isEmpty());
    QVERIFY2(firstReport.contains(QStringLiteral("several channels (L, R)")),
             qPrintable(firstReport));
    const auto sent = f.link.sends();
    if (choice.isEmpty()) {
        QVERIFY(sent.empty());
        return;
    }
    QCOMPARE(sent.size(), std::size_t(5));
    expectTheTwoBands(f, sent);
}

void TestEqText::encodingsAndLineEndsReadTheSame_data() {
    QTest::addColumn<QByteArray>("file");
    const QString r = QStringLiteral("Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
                                     "Filter 2: OFF PK Fc 250 Hz Gain 2 dB Q 1\n");
    QTest::newRow("UTF-16 LE with its mark, CR LF")
        << utf16LittleEndian(QString(r).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    QTest::newRow("CR only") << QString(r).replace(QLatin1Char('\n'), QLatin1Char('\r')).toLatin1();
    QTest::newRow("UTF-8 with its mark, no units")
        << QByteArray("\xEF\xBB\xBF"
                      "Filter 1: ON PK Fc 100 Gain -3 Q 2\n"
                      "Filter 2: OFF PK Fc 250 Gain 2 Q 1");
}

void TestEqText::encodingsAndLineEndsReadTheSame() {
    QFETCH(QByteArray, file);
    EditorFixture f;
    const QString path = writeFile(dir, "windows.txt", file);
    f.link.clear();
    EqTextImport* t = importerOf(f, Output3, path, [](EqImportDialog& d) {
        QTest::mouseClick(d.applyButton(), Qt::LeftButton);
        return d.result();
    });
    QVERIFY(t && t->ImportFile(path));
    QVERIFY(messages.isEmpty());
    const auto sent = f.link.sends();
    QCOMPARE(sent.size(), std::size_t(5));
    expectTheTwoBands(f, sent);
}

// Input B's bands set through its control (peaks with their own Q, both shelves) are written
// out, the bands are then changed, and the import of the file gives back the first bands.
void TestEqText::exportThenImportGivesBackTheSameBands() {
    EditorFixture f;
    const int channel = 1;
    LMyPeq* peq = f.get<LMyPeq>("LMyPeq", channel + 1);
    QVERIFY(peq);
    // Band 6 bypassed: it keeps its place and settings, and bands 7 and 8 stay where they are.
    const std::vector<Band> set = {
        {14, 51, 40, 0, 0}, {30, 75, 12, 0, 0},   {40, 61, 35, 1, 0},  {20, 260, 35, 2, 0},
        {0, 0, 0, 0, 0},    {48, 300, 100, 0, 1}, {25, 170, 20, 0, 0}, {23, 199, 60, 0, 0},
    };
    for (int k = 0; k < 8; ++k) {
        const Band& b = set[std::size_t(k)];
        peq->SetFreqValue(k, PeqFreqTable[std::size_t(b.freqIndex)]);
        peq->SetQValue(k, PeqQTable[std::size_t(b.qIndex)]);
        peq->SetGainValue(k, PeqGainTable[std::size_t(b.gainIndex)]);
        peq->setTypeValue(k, b.type);
        peq->SetBypassValue(k, b.bypass != 0);
    }
    EqTextImport* t = f.editor.channels[channel]->findChild<EqTextImport*>();
    QVERIFY(t);
    const QString path = dir.filePath(QStringLiteral("input-b.txt"));
    t->chooseSaveFile = [path](const QString&, const QString&) { return path; };
    t->showMessage = [this](const QString& text) { messages << text; };
    f.link.clear();
    f.get<QPushButton>("btExportEq", channel + 1)->click();
    QVERIFY(messages.isEmpty());
    QVERIFY(f.link.events.empty());
    QVERIFY(QFile::exists(path));

    // Every band somewhere else and in play; the shelves keep their Q, which the text does not
    // carry.
    for (int k = 0; k < 8; ++k) {
        peq->SetFreqValue(k, 1000.0);
        peq->SetGainValue(k, 0.0);
        peq->SetBypassValue(k, false);
        if (set[std::size_t(k)].type == 0) peq->SetQValue(k, 1.0);
    }
    f.link.clear();
    t->chooseOpenFile = [path](const QString&) { return path; };
    t->review = [](EqImportDialog& d) {
        QTest::mouseClick(d.applyButton(), Qt::LeftButton);
        return d.result();
    };
    f.get<QPushButton>("btImportEq", channel + 1)->click();
    QVERIFY(messages.isEmpty());
    const auto sent = f.link.sends();
    QCOMPARE(sent.size(), set.size());
    for (int k = 0; k < 8; ++k) {
        const Band& b = set[std::size_t(k)];
        const Band s = shown(peq, k);
        QCOMPARE(s.freqIndex, b.freqIndex);
        QCOMPARE(s.gainIndex, b.gainIndex);
        QCOMPARE(s.qIndex, b.qIndex);
        QCOMPARE(s.type, b.type);
        QCOMPARE(s.bypass, b.bypass);
        // The bypassed band goes out at 0 dB (gain step 24), as the page sends it.
        Band out = b;
        if (b.bypass) out.gainIndex = 24;
        QCOMPARE(sent[std::size_t(k)].payload, bandPayload(channel, k, out));
        QCOMPARE(f.model.inPeq[channel][std::size_t(k)].freqIndex, b.freqIndex);
    }
}

void TestEqText::exportIntoUnwritablePathReportsTheReason() {
    EditorFixture f;
    EqTextImport* t = f.editor.channels[Output3]->findChild<EqTextImport*>();
    QVERIFY(t);
    t->showMessage = [this](const QString& text) { messages << text; };
    const QString path = dir.filePath(QStringLiteral("no-such-folder/out.txt"));
    QVERIFY(!t->ExportFile(path));
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].contains(QStringLiteral("Output 3")));
    QVERIFY(messages[0].contains(QStringLiteral("no-such-folder")));
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    QVERIFY2(messages[0].contains(probe.errorString()), qPrintable(messages[0]));
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestEqText)
#include "test_eqtext.moc"
