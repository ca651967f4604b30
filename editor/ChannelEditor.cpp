#include "ChannelEditor.h"

#include "ChannelPlot.h"
#include "EqTextImport.h"
#include "FFTDraw.h"
#include "FXoverM418.h"
#include "FitToTarget.h"
#include "Feq.h"
#include "GainsEditor.h"
#include "Lxover.h"
#include "Mroutine.h"
#include "PEQControl.h"
#include "PeqSteps.h"
#include "UnitEdits.h"
#include "UnitLink.h"
#include "UnitWords.h"
#include "UpDown.h"
#include "ValueRanges.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int StepperMin = -170;
constexpr int StepperMax = 130;
constexpr double DragMinHz = 19.7;
constexpr double DragMaxHz = 20160.0;
constexpr int DragGainLimit = 12;
constexpr int EqualiserHeightInput = 230;
constexpr int EqualiserHeightOutput = 177;
constexpr int SlopeListWidth = 118;
constexpr int TextButtonHeight = 22;

// The corner frequency of a crossover stepper position (position = frequency step - 170).
double stepperHz(int position) {
    return StepHz(position + PeqFreqOneKhzIndex);
}

// The slope lists, item index = slope code.
constexpr const auto& slopeTexts = UnitWords::SlopeTexts;
static_assert(UnitWords::kSlopeCount == SlopeCodeCount);

// Where each slot starts before the first load: a flat peaking band at these frequencies.
constexpr std::array<double, 8> inputSlotHz = {19.7, 45.2, 150.4, 90.5, 870.6, 1260, 20160, 406.1};
constexpr std::array<double, 7> outputSlotHz = {19.7, 45.2, 203.1, 1000, 1960, 5040, 20160};
// And the equaliser controls' bands.
constexpr std::array<double, 8> inputBandHz = {32, 101.5, 203.1, 1000, 1960, 5040, 8980, 11060};
constexpr std::array<double, 5> outputBandHz = {103.9, 203.1, 1000, 1960, 5040};
constexpr double StartQ = 3.0;

// Marker colours by slot; an empty colour stands for the system's info-background colour.
const QColor Lime(0x00, 0xFF, 0x00), Fuchsia(0xFF, 0x00, 0xFF), SkyBlue(0xA6, 0xCA, 0xF0),
    Aqua(0x00, 0xFF, 0xFF), MoneyGreen(0xC0, 0xDC, 0xC0), Red(0xFF, 0x00, 0x00),
    Yellow(0xFF, 0xFF, 0x00);
QColor infoBackground() {
    return QApplication::palette().color(QPalette::ToolTipBase);
}

} // namespace

ChannelEditor::ChannelEditor(TfmXover418Form& form, QWidget* page, int channel)
    : QObject(&form), form(form), page(page), channel(channel),
      channelCurves(channel >= 2 ? 7 : 8, 255) {
    buildPage();
    startBands();
}

QString ChannelEditor::channelName() const {
    return UnitWords::ChannelWords(std::clamp(channel, 0, 7));
}

QColor ChannelEditor::SlotColour(int channel, int slot) {
    if (channel < 2) {
        const QColor input[8] = {Lime, QColor(), Fuchsia, SkyBlue, Aqua, MoneyGreen, Red, Yellow};
        const QColor c = input[std::clamp(slot, 0, 7)];
        return c.isValid() ? c : infoBackground();
    }
    const QColor output[7] = {MoneyGreen, Red, Yellow, Fuchsia, Aqua, Lime, QColor()};
    const QColor c = output[std::clamp(slot, 0, 6)];
    return c.isValid() ? c : infoBackground();
}

LFFt* ChannelEditor::plot() const {
    return form.control<LFFt>(QStringLiteral("LFFt"), channel + 1);
}

LMyPeq* ChannelEditor::equaliser() const {
    if (equaliserFound.isNull())
        equaliserFound = form.control<LMyPeq>(QStringLiteral("LMyPeq"), channel + 1);
    return equaliserFound.data();
}

// --- construction ------------------------------------------------------------------------------

void ChannelEditor::buildPage() {
    const int N = channel + 1;
    // The controls live on a panel that leaves the gain strip's column at the page's right
    // edge free; the panel follows the page's size.
    area = new QWidget(page);
    area->setObjectName(channel == 0   ? QStringLiteral("InAPanel")
                        : channel == 1 ? QStringLiteral("InBPanel")
                                       : QStringLiteral("OutPanel%1").arg(channel - 1));
    page->installEventFilter(this);

    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    auto* lfft = new LFFt(area);
    lfft->setObjectName(QStringLiteral("LFFt%1").arg(N));
    lfft->setAccessibleName(channelName() + QStringLiteral(" response plot"));
    lfft->setMinimumSize(300, 150);
    ConfigureChannelPlot(*lfft);
    lfft->installEventFilter(this);
    nameMarkers(*lfft);
    plotWidget = lfft;
    plotObject = lfft;
    column->addWidget(lfft, 1);

    // Filter text of room-measurement programs into and out of the channel's equaliser. The
    // two buttons sit in the plot's empty bottom-right corner (its x title strip), so the
    // plot keeps the page's height.
    auto* eqText = new EqTextImport(form, *this);
    textBar = new QWidget(lfft);
    textBar->setObjectName(QStringLiteral("eqTextBar%1").arg(N));
    auto* textRow = new QHBoxLayout(textBar);
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->setSpacing(4);
    auto* importEq = new QPushButton(QStringLiteral("Import EQ…"), textBar);
    importEq->setObjectName(QStringLiteral("btImportEq%1").arg(N));
    importEq->setAccessibleName(importEq->text() + QStringLiteral(" into ") + channelName());
    connect(importEq, &QPushButton::clicked, eqText, &EqTextImport::ImportEq);
    textRow->addWidget(importEq);
    auto* exportEq = new QPushButton(QStringLiteral("Export EQ…"), textBar);
    exportEq->setObjectName(QStringLiteral("btExportEq%1").arg(N));
    exportEq->setAccessibleName(exportEq->text() + QStringLiteral(" from ") + channelName());
    connect(exportEq, &QPushButton::clicked, eqText, &EqTextImport::ExportEq);
    textRow->addWidget(exportEq);
    // The channel's bands fitted to a target from the measurements (FitToTarget keeps the
    // button enabled only while the channel has what a fit needs, and says what is missing).
    auto* fit = new QPushButton(QStringLiteral("Fit to target…"), textBar);
    fit->setObjectName(QStringLiteral("btFit%1").arg(N));
    fit->setAccessibleName(fit->text() + QStringLiteral(" for ") + channelName());
    connect(fit, &QPushButton::clicked, this, [this] {
        if (form.fitting != nullptr) form.fitting->Open(channel);
    });
    textRow->addWidget(fit);
    fit->setFixedHeight(TextButtonHeight);
    importEq->setFixedHeight(TextButtonHeight);
    exportEq->setFixedHeight(TextButtonHeight);
    textBar->adjustSize();

    auto* peq = new LMyPeq(area);
    peq->setObjectName(QStringLiteral("LMyPeq%1").arg(N));
    peq->setAccessibleName(channelName() + QStringLiteral(" equaliser"));
    peq->SetChannelName(channelName());
    peq->SetCH_NUMBER(bandCount());
    peq->Loaded();
    if (!isOutput())
        for (int k = 0; k < bandCount(); ++k)
            peq->setLabelColor(k, SlotColour(channel, k));
    peq->setFixedHeight(isOutput() ? EqualiserHeightOutput : EqualiserHeightInput);
    connect(peq, &LMyPeq::OnChange, this, [this] { LMyPeq1Change(); });

    if (!isOutput()) {
        column->addWidget(peq);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(peq, 1);
    auto* groups = new QVBoxLayout;
    groups->setSpacing(2);
    groups->addWidget(buildCrossoverGroup(area, true));
    groups->addWidget(buildCrossoverGroup(area, false));
    row->addLayout(groups);
    column->addLayout(row);
}

// The markers as the keyboard and assistive technology reach them: Tab stops at the plot,
// a band's number (H, L: the crossovers) chooses a marker and the arrows move it as a drag
// does.
void ChannelEditor::nameMarkers(LFFt& lfft) {
    lfft.setFocusPolicy(Qt::StrongFocus);
    for (int k = 0; k < bandCount(); ++k)
        lfft.SetBlockName(bandSlot(k), channelName() + QStringLiteral(" band %1 marker").arg(k + 1),
                          QChar(u'1' + k));
    if (isOutput()) {
        lfft.SetBlockName(0, channelName() + QStringLiteral(" high-pass marker"), QChar(u'H'));
        lfft.SetBlockName(6, channelName() + QStringLiteral(" low-pass marker"), QChar(u'L'));
    }
    lfft.SetFocusedBlock(bandSlot(0));
    lfft.SetBlockValueText([this](int slot) { return MarkerValueText(slot); });
    connect(&lfft, &LFFt::StepBlockRequested, this,
            [this](int slot, int across, int up) { StepMarker(slot, across, up); });
}

QString ChannelEditor::MarkerValueText(int slot) const {
    if (!channelCurves.HasSection(slot)) return {};
    const FEQParams& s = channelCurves.Section(slot).params();
    const QString hz = s.freq >= 1000.0
                           ? QString::number(s.freq / 1000.0, 'f', 2) + QStringLiteral(" kHz")
                           : QString::number(s.freq, 'f', 1) + QStringLiteral(" Hz");
    if (isOutput() && (slot == 0 || slot == 6)) return hz;
    const QString sign = s.gain > 0 ? QStringLiteral("+") : QString();
    return hz + QStringLiteral(", ") + sign + QString::number(s.gain, 'f', 1) +
           QStringLiteral(" dB");
}

QWidget* ChannelEditor::buildCrossoverGroup(QWidget* parent, bool highPass) {
    const int n = channel - 1;
    const QString side = highPass ? QStringLiteral(" high-pass") : QStringLiteral(" low-pass");
    const QString what = channelName() + side;

    auto* group = new QGroupBox(
        highPass ? QStringLiteral("HighPassFilter") : QStringLiteral("LowPassFilter"), parent);
    group->setObjectName((highPass ? QStringLiteral("gbHighPass") : QStringLiteral("gbLowPass")) +
                         QString::number(n));
    group->setAccessibleName(what + QStringLiteral(" filter"));
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* box = new QLineEdit(group);
    box->setObjectName((highPass ? QStringLiteral("edHpOut") : QStringLiteral("edLpOut")) +
                       QString::number(n));
    box->setAccessibleName(what + QStringLiteral(" frequency"));
    box->setReadOnly(true);
    box->setText(highPass ? QStringLiteral("19.7 Hz") : QStringLiteral("20.16 KHz"));

    auto* stepper = new LUpDown(group);
    stepper->setObjectName((highPass ? QStringLiteral("OutUDHP") : QStringLiteral("OutUDLP")) +
                           QString::number(n));
    stepper->setAccessibleName(what + QStringLiteral(" frequency stepper"));
    stepper->UpButton()->setAccessibleName(what + QStringLiteral(" frequency up"));
    stepper->DownButton()->setAccessibleName(what + QStringLiteral(" frequency down"));
    stepper->SetRange(StepperMin, StepperMax);
    stepper->SetPosition(highPass ? StepperMin : StepperMax);
    stepper->setFixedSize(18, 24);
    stepper->setBuddy(box); // the box's arrows and Page Up / Down step the frequency
    stepper->valueText = [box](int) { return box->text(); };
    stepper->Changing = [this, highPass](int position) {
        return highPass ? OutUDHP1ChangingEx(position) : OutUDLP1ChangingEx(position);
    };

    auto* slopes = new QComboBox(group);
    slopes->setObjectName((highPass ? QStringLiteral("cbHPSlop") : QStringLiteral("cbLPSlop")) +
                          QString::number(n));
    slopes->setAccessibleName(what + QStringLiteral(" slope"));
    for (const char* text : slopeTexts)
        slopes->addItem(QString::fromLatin1(text));
    slopes->setCurrentIndex(0);
    // 118 pixels at least; wider where this system's font needs it to show every slope whole.
    slopes->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    slopes->setMinimumWidth(SlopeListWidth);
    slopes->installEventFilter(this); // typed characters are discarded
    connect(slopes, &QComboBox::activated, this, [this, highPass] {
        if (highPass)
            cbHPSlop1Select();
        else
            cbLPSlop1Select();
    });

    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(4);
    grid->addWidget(box, 0, 0);
    grid->addWidget(stepper, 0, 1);
    grid->addWidget(slopes, 1, 0, 1, 2);
    return group;
}

// Every slot starts as a flat peaking band (Q 3) with its marker; the equaliser's bands start
// at their own frequencies, all at 0 dB. The first load replaces all of this.
void ChannelEditor::startBands() {
    for (int slot = 0; slot < slotCount(); ++slot) {
        const double hz = isOutput() ? outputSlotHz[size_t(slot)] : inputSlotHz[size_t(slot)];
        channelCurves.Section(slot).SetFilter(FEQ_PEAK, 0.0, hz, StartQ, 0.0, 0.0);
        drawMarker(slot);
    }
    if (LFFt* p = plot()) SumAndDraw(channelCurves, *p);
    if (LMyPeq* peq = equaliser())
        for (int k = 0; k < bandCount(); ++k)
            peq->SetFreqValue(k, isOutput() ? outputBandHz[size_t(k)] : inputBandHz[size_t(k)]);
}

bool ChannelEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page && event->type() == QEvent::Resize) {
        if (area)
            area->setGeometry(0, 0, std::max(0, page->width() - GainsEditor::StripWidth),
                              page->height());
    } else if (watched == plotObject) {
        // Compared as a plain object: the plot may be part-way through its destruction here,
        // and its events are cast only once their type is known.
        auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
        switch (event->type()) {
        case QEvent::Resize:
            if (textBar)
                textBar->move(plotWidget->width() - textBar->width() - 12,
                              plotWidget->height() - textBar->height() - 2);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            LFFt1MouseDown(mouse()->button(), mouse()->position().toPoint());
            return true;
        case QEvent::MouseMove:
            LFFt1MouseMove(mouse()->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            LFFt1MouseUp();
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(watched)) {
        // A slope is picked from the list only: typed characters do not select one.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint()) return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- drawing -------------------------------------------------------------------------------------

void ChannelEditor::drawMarker(int slot) {
    LFFt* p = plot();
    if (p == nullptr || !channelCurves.HasSection(slot)) return;
    DrawMarker(channelCurves.Section(slot), *p, SlotColour(channel, slot), Qt::black, Qt::white,
               slot, 0);
}

void ChannelEditor::RedrawBand(int slot) {
    LFFt* p = plot();
    if (p == nullptr || !channelCurves.HasSection(slot)) return;
    FEQ& section = channelCurves.Section(slot);
    const FEQParams s = section.params();
    section.SetFilter(s.type, s.gain, s.freq, s.q, s.alpha, s.beta);
    drawMarker(slot);
    SumAndDraw(channelCurves, *p);
}

void ChannelEditor::designCrossover(bool highPass, int slopeCode, double hz) {
    const int slot = highPass ? 0 : 6;
    LFFt* p = plot();
    if (p == nullptr ||
        !DesignCrossover(highPass, slopeCode, hz, slot, channelCurves, &form.crossoverScratch()))
        return;
    drawMarker(slot);
    SumAndDraw(channelCurves, *p);
}

void ChannelEditor::RedrawChannel() {
    LMyPeq* peq = equaliser();
    if (peq == nullptr || plot() == nullptr) return;
    for (int k = 0; k < bandCount(); ++k) {
        FEQParams& s = channelCurves.Section(bandSlot(k)).params();
        s.freq = peq->GetFreqValue(k);
        s.gain = peq->GetGainValue(k);
        s.q = peq->GetQValue(k);
        s.type = std::clamp(peq->GetTypeIndex(k), 1, 3);
        s.alpha = s.beta = 0.0;
        RedrawBand(bandSlot(k));
    }
    const LXover* model = form.model();
    if (isOutput() && model != nullptr) {
        const XoverParams rec = model->GetXover(channel - 2);
        const bool raised =
            UnitWords::FactorySlopesRaised(!form.firstFillPending, model->presetNumber);
        const int hpSlope = UnitWords::ShownSlope(rec.hpSlope, raised);
        const int lpSlope = UnitWords::ShownSlope(rec.lpSlope, raised);
        const int hpStep = std::clamp<int>(rec.hpFreqIndex, 0, 300);
        const int lpStep = std::clamp<int>(rec.lpFreqIndex, 0, 300);
        designCrossover(true, hpSlope, TfmXover418Form::SnapXoverFreq(stepperHz(hpStep - 170)));
        designCrossover(false, lpSlope, TfmXover418Form::SnapXoverFreq(stepperHz(lpStep - 170)));
    }
    form.DrawGlobalCurve(channel);
}

// --- changing through the edit path --------------------------------------------------------------

// A band or a crossover side the page itself changes: the page shows it already, so the edit
// path's notification of it is not shown again.
// A change the edit path refused is shown as the model holds it (the page had shown it first).
bool ChannelEditor::changeBand(int band, const PeqBand& v, bool send) {
    {
        const QScopedValueRollback<bool> own(reporting, true);
        if (form.edits().setBand(channel, band, v, UnitEdits::PageRoute(SettingKind::BandGain),
                                 send) ||
            form.edits().lastError().isEmpty())
            return true;
    }
    ShowPlace(UnitSettings::Place(SettingKind::BandGain, channel, band));
    return false;
}

bool ChannelEditor::changeCrossover(bool highPass, int freqIndex, int slope, int pauseMs,
                                    bool send) {
    {
        const QScopedValueRollback<bool> own(reporting, true);
        if (form.edits().setCrossover(channel - 2, highPass, freqIndex, slope,
                                      {UnitEdits::Gates::Both, pauseMs}, send) ||
            form.edits().lastError().isEmpty())
            return true;
    }
    ShowPlace(UnitSettings::Place(
        highPass ? SettingKind::HighPassFreq : SettingKind::LowPassFreq, channel));
    return false;
}

OutputProtection::StepRange ChannelEditor::allowedSteps(SettingKind kind, int band) const {
    const int place = UnitSettings::Place(kind, channel, band);
    const OutputProtection* guard = form.edits().protection();
    const LXover* model = form.model();
    if (guard == nullptr || model == nullptr) {
        const FieldRange r = ValueRanges::Range(UnitSettings::RangeKind(kind));
        return {r.low, r.high};
    }
    return guard->allowedSteps(*model, place);
}

void ChannelEditor::ShowPlace(int place) {
    const LXover* model = form.model();
    if (reporting || model == nullptr || place < 0 ||
        place >= int(UnitSettings::Paths().size()))
        return;
    const SettingPath& p = UnitSettings::Paths()[std::size_t(place)];
    if (p.channel != channel) return;
    switch (p.kind) {
    case SettingKind::BandType:
    case SettingKind::BandFreq:
    case SettingKind::BandGain:
    case SettingKind::BandQ:
    case SettingKind::BandBypass: {
        LMyPeq* peq = equaliser();
        if (peq == nullptr) return;
        {
            const QSignalBlocker quiet(peq);
            LoadBand(*model, p.band);
        }
        RedrawChannel();
        break;
    }
    case SettingKind::HighPassSlope:
    case SettingKind::HighPassFreq:
    case SettingKind::LowPassSlope:
    case SettingKind::LowPassFreq:
        LoadCrossovers(*model);
        RedrawChannel();
        break;
    default:
        break;
    }
}

bool ChannelEditor::ApplyBands(const std::vector<PeqBand>& bands) {
    LMyPeq* peq = equaliser();
    if (peq == nullptr || bands.size() != std::size_t(bandCount())) return false;
    std::vector<UnitSettings::Change> changes;
    for (int k = 0; k < bandCount(); ++k) {
        const PeqBand& b = bands[std::size_t(k)];
        {
            // The control reports each value it takes; the bands are reported once, together.
            const QSignalBlocker quiet(peq);
            peq->SetFreqValue(k, StepFrequency(b.freqIndex));
            peq->SetQValue(k, StepQ(b.qIndex));
            peq->SetGainValue(k, StepGainDb(b.gainIndex));
            peq->setTypeValue(k, std::clamp<int>(b.type, 0, 2));
            peq->SetBypassValue(k, b.bypass != 0);
            peq->SetPeqIndex(k);
        }
        // As the page sends any band: a by-passed band at 0 dB.
        const PeqBand v = bandForUnit(k, peq->GetFreqValue(k),
                                      peq->GetBypassValue(k) ? 0.0 : peq->GetGainValue(k));
        const std::vector<UnitSettings::Change> band = UnitSettings::BandChanges(channel, k, v);
        changes.insert(changes.end(), band.begin(), band.end());
    }
    bool taken = true;
    {
        const QScopedValueRollback<bool> own(reporting, true);
        // Every band of the channel goes out, as the import has always sent them.
        taken = form.edits().apply(changes,
                                   {UnitEdits::Routing::Page, form.canSend(), true, true}) >= 0;
        if (!taken) { // refused whole: the equaliser shows the model's bands again
            const LXover* model = form.model();
            const QSignalBlocker quiet(peq);
            for (int k = 0; model != nullptr && k < bandCount(); ++k)
                LoadBand(*model, k);
        }
    }
    RedrawChannel();
    return taken;
}

PeqBand ChannelEditor::ShownBand(int band) const {
    const LMyPeq* peq = equaliser();
    if (peq == nullptr || band < 0 || band >= bandCount()) return PeqBand{};
    return bandForUnit(band, peq->GetFreqValue(band), peq->GetGainValue(band));
}

// The band values the unit stores for band k at hz and gainDb, with the control's Q, type
// and by-pass.
PeqBand ChannelEditor::bandForUnit(int band, double hz, double gainDb) const {
    PeqBand v;
    const LMyPeq* peq = equaliser();
    if (peq == nullptr) return v;
    v.freqIndex = frequencyStep(hz);
    v.gainIndex = BandGainIndex(gainDb);
    v.qIndex = LMyPeq::QToIndex(peq->GetQValue(band));
    v.type = uint8_t(std::clamp(peq->GetTypeIndex(band), 1, 3) - 1);
    v.bypass = peq->GetBypassValue(band) ? 1 : 0;
    return v;
}

// --- equaliser -----------------------------------------------------------------------------------

void ChannelEditor::LMyPeq1Change() {
    if (form.suppressSend) return;
    LMyPeq* peq = equaliser();
    if (peq == nullptr) return;
    const int k = std::max(peq->GetNowIndex(), 0);
    if (k >= bandCount()) return;
    const int slot = bandSlot(k);
    const bool bypassed = peq->GetBypassValue(k);
    const double gain = bypassed ? 0.0 : peq->GetGainValue(k);

    // A by-passed band is drawn flat and sent at 0 dB.
    FEQParams& s = channelCurves.Section(slot).params();
    s.freq = peq->GetFreqValue(k);
    s.q = peq->GetQValue(k);
    s.gain = gain;
    s.type = std::clamp(peq->GetTypeIndex(k), 1, 3);
    s.alpha = s.beta = 0.0;
    RedrawBand(slot);
    form.DrawGlobalCurve(channel);

    changeBand(k, bandForUnit(k, s.freq, gain), form.canSend());
}

// --- crossovers ----------------------------------------------------------------------------------

bool ChannelEditor::findCrossover(bool highPass, Crossover& out) const {
    if (!isOutput()) return false;
    const int n = channel - 1;
    const QString hp = highPass ? QStringLiteral("HP") : QStringLiteral("LP");
    const QString other = highPass ? QStringLiteral("LP") : QStringLiteral("HP");
    out.stepper = form.control<LUpDown>(QStringLiteral("OutUD") + hp, n);
    out.otherStepper = form.control<LUpDown>(QStringLiteral("OutUD") + other, n);
    out.box = form.control<QLineEdit>(
        highPass ? QStringLiteral("edHpOut") : QStringLiteral("edLpOut"), n);
    out.slopes = form.control<QComboBox>(QStringLiteral("cb") + hp + QStringLiteral("Slop"), n);
    out.otherSlopes =
        form.control<QComboBox>(QStringLiteral("cb") + other + QStringLiteral("Slop"), n);
    return out.stepper && out.otherStepper && out.box && out.slopes && out.otherSlopes;
}

bool ChannelEditor::OutUDHP1ChangingEx(int newPosition) {
    return stepperChanging(true, newPosition);
}

bool ChannelEditor::OutUDLP1ChangingEx(int newPosition) {
    return stepperChanging(false, newPosition);
}

bool ChannelEditor::stepperChanging(bool highPass, int newPosition) {
    if (form.suppressSend) return true;
    Crossover x;
    if (!findCrossover(highPass, x)) return true;
    const LXover* model = form.model();
    const XoverParams rec = model != nullptr ? model->GetXover(channel - 2) : XoverParams{};

    const int b = std::clamp(newPosition, StepperMin, StepperMax);
    const int p = x.otherStepper->Position();
    double hz = stepperHz(b);
    const double otherHz = stepperHz(p);
    // A high-pass never lies above the low-pass of its output, nor a low-pass below the
    // high-pass; equal is allowed.
    if (highPass ? hz > otherHz : hz < otherHz) return false;

    hz = TfmXover418Form::SnapXoverFreq(hz);
    TfmXover418Form::WriteXoverFreq(x.box, hz);
    if (!highPass)
        x.box->setText(QString::number(FormatDoublePre(1, hz) * 0.001, 'f', 2) +
                       QStringLiteral("KHZ"));

    // Refused: the page shows the model's crossover again and the stepper stays there.
    if (!changeCrossover(highPass, b + 170, highPass ? rec.hpSlope : rec.lpSlope, 0,
                         form.canSend()))
        return false;

    designCrossover(highPass, x.slopes->currentIndex(), hz);
    form.DrawGlobalCurve(channel);
    return true;
}

void ChannelEditor::cbHPSlop1Select() {
    slopeSelected(true);
}

void ChannelEditor::cbLPSlop1Select() {
    slopeSelected(false);
}

void ChannelEditor::slopeSelected(bool highPass) {
    if (form.suppressSend) return;
    Crossover x;
    if (!findCrossover(highPass, x)) return;
    QComboBox* hpList = highPass ? x.slopes : x.otherSlopes;
    QComboBox* lpList = highPass ? x.otherSlopes : x.slopes;
    if (hpList->currentIndex() < 0 || lpList->currentIndex() < 0) return;
    const int o = channel - 2;
    const LXover* model = form.model();
    const XoverParams rec = model != nullptr ? model->GetXover(o) : XoverParams{};
    const double hz = form.GetXoverFreq(o, highPass ? 0 : 1);

    {
        const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Action);
        if (!changeCrossover(highPass, highPass ? rec.hpFreqIndex : rec.lpFreqIndex,
                             x.slopes->currentIndex(), 0, form.canSend()))
            return;
    }

    designCrossover(highPass, x.slopes->currentIndex(), hz);
    form.DrawGlobalCurve(channel);
}

// --- marker drag ---------------------------------------------------------------------------------

// The pointer's horizontal plot value: XMin at the plot area's left edge, XMax at its right.
double ChannelEditor::plotU(QPoint pos) const {
    const LFFt* p = plot();
    if (p == nullptr || p->GetPlotWidth() <= 0) return 0.0;
    return p->XMin() +
           double(pos.x() - p->PlotRect().left()) / p->GetPlotWidth() * (p->XMax() - p->XMin());
}

// The pointer's vertical plot value in whole dB, counted downwards (YMin at the top edge):
// the negative of the gain under it. For a slot of negative gain one is added, so that the
// truncation toward zero rounds the same way on both sides of the 0 dB line.
int ChannelEditor::plotV(QPoint pos, double gain) const {
    const LFFt* p = plot();
    if (p == nullptr || p->GetPlotHeight() <= 0) return 0;
    const double rows = double(pos.y() - p->PlotRect().top()) / p->GetPlotHeight();
    int v = int(std::trunc(rows * (p->YMax() - p->YMin()))) + int(p->YMin());
    if (gain < 0) ++v;
    return v;
}

int ChannelEditor::MarkerAt(QPoint pos) const {
    const LFFt* p = plot();
    if (p == nullptr) return -1;
    const double u = plotU(pos);
    for (int slot = slotCount() - 1; slot >= 0; --slot) {
        const double gain = channelCurves.Section(slot).params().gain;
        const int bx = p->GetBlockPos(slot).x();
        if (std::fabs(u - bx) < 5 && std::fabs(-gain - plotV(pos, gain)) < 2) return slot;
    }
    return -1;
}

void ChannelEditor::LFFt1MouseDown(Qt::MouseButton button, QPoint pos) {
    // From the press to the release only the drag sends.
    form.suppressSend = true;
    form.grabbedBand = -1;
    LFFt* p = plot();
    if (p == nullptr) return;
    p->setCursor(Qt::ArrowCursor);
    if (button != Qt::LeftButton) return;
    const int slot = MarkerAt(pos);
    if (slot < 0) return;
    form.grabbedBand = slot;
    p->setCursor(Qt::CrossCursor);
    p->SetFocusedBlock(slot); // the keys go on with the marker the pointer took
}

void ChannelEditor::LFFt1MouseMove(QPoint pos) {
    if (!form.suppressSend) return;
    LFFt* p = plot();
    if (p == nullptr) return;
    const int slot = form.grabbedBand;
    if (slot < 0) {
        p->setCursor(MarkerAt(pos) >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    if (!channelCurves.HasSection(slot)) return;
    const double oldGain = channelCurves.Section(slot).params().gain;
    const int gain = -plotV(pos, oldGain);
    const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Drag);
    DragMarker(slot, std::pow(10.0, std::log10(FEQ::Nyquist) * plotU(pos) / FEQ::Points), gain);
}

void ChannelEditor::DragMarker(int slot, double hz, double gainDb) {
    if (!channelCurves.HasSection(slot)) return;
    hz = TfmXover418Form::SnapXoverFreq(std::clamp(hz, DragMinHz, DragMaxHz));
    gainDb = std::clamp(gainDb, double(-DragGainLimit), double(DragGainLimit));
    if (isOutput() && (slot == 0 || slot == 6))
        dragCrossover(slot == 0, hz);
    else
        dragBand(slot, hz, gainDb);
}

// A key step is a drag of the marker by whole steps: across in steps of the frequency table
// (1/30 octave), up to the next whole dB in that direction and on by whole dB. A crossover
// marker moves across only. Only the drag sends while it lasts, as for the pointer.
void ChannelEditor::StepMarker(int slot, int across, int up) {
    if (form.grabbedBand >= 0 || slot < 0 || slot >= slotCount()) return;
    const bool crossover = isOutput() && (slot == 0 || slot == 6);
    int step = frequencyStep(channelCurves.Section(slot).params().freq);
    if (crossover) {
        Crossover x;
        if (!findCrossover(slot == 0, x)) return;
        step = x.stepper->Position() + 170;
    }
    const int toStep = std::clamp(step + across, 0, 300);
    const double gain = channelCurves.Section(slot).params().gain;
    double toGain = gain;
    if (up > 0) toGain = std::floor(gain) + up;
    if (up < 0) toGain = std::ceil(gain) + up;
    toGain = std::clamp(toGain, double(-DragGainLimit), double(DragGainLimit));
    if (toStep == step && (crossover || toGain == gain)) return; // at the end of its range
    const bool suppressed = form.suppressSend;
    form.suppressSend = true;
    const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Drag);
    DragMarker(slot, PeqFreqTable[size_t(toStep)], crossover ? 0.0 : toGain);
    form.suppressSend = suppressed;
}

bool ChannelEditor::dragMaySend() const {
    return form.link() != nullptr && form.link()->unit() > 0 && !form.firstFillPending;
}

void ChannelEditor::dragBand(int slot, double hz, double gainDb) {
    LMyPeq* peq = equaliser();
    if (peq == nullptr) return;
    const int k = isOutput() ? slot - 1 : slot;
    // The gain stops at this output's highest boost.
    gainDb = std::min(gainDb, StepGainDb(allowedSteps(SettingKind::BandGain, k).high));
    FEQParams& s = channelCurves.Section(slot).params();
    s.freq = hz;
    s.gain = gainDb;
    s.q = peq->GetQValue(k);
    s.type = std::clamp(peq->GetTypeIndex(k), 1, 3);
    s.alpha = s.beta = 0.0;
    RedrawBand(slot);
    peq->SetGainFreq(k, hz, gainDb); // its change is ignored while sending is suppressed
    changeBand(k, bandForUnit(k, hz, gainDb), dragMaySend());
    form.DrawGlobalCurve(channel);
}

// A crossover marker follows the pointer's frequency only, at 0 dB, and stops at the other
// crossover of its output and at the output's protection.
void ChannelEditor::dragCrossover(bool highPass, double hz) {
    Crossover x;
    if (!findCrossover(highPass, x)) return;
    const LXover* model = form.model();
    const XoverParams rec = model != nullptr ? model->GetXover(channel - 2) : XoverParams{};
    const int otherPosition = x.otherStepper->Position();
    const double otherHz = stepperHz(otherPosition);
    const bool stopped = highPass ? otherHz <= hz : otherHz >= hz;
    double corner = hz;
    int position = int(std::lround(30.0 * std::log2(hz / 1000.0)));
    const OutputProtection::StepRange allowed =
        allowedSteps(highPass ? SettingKind::HighPassFreq : SettingKind::LowPassFreq);
    const int held = std::clamp(position + PeqFreqOneKhzIndex, allowed.low, allowed.high);
    if (held != position + PeqFreqOneKhzIndex) {
        position = held - PeqFreqOneKhzIndex;
        corner = StepFrequency(held);
    }
    if (stopped) {
        corner = TfmXover418Form::SnapXoverFreq(otherHz);
        position = otherPosition;
    }
    form.ApplyXoverFreq(x.stepper, x.box, highPass ? 0 : 1, position, corner);
    corner = TfmXover418Form::SnapXoverFreq(corner);
    const int step = x.stepper->Position() + 170;
    changeCrossover(highPass, step, highPass ? rec.hpSlope : rec.lpSlope, DragPauseMs,
                    dragMaySend());
    designCrossover(highPass, x.slopes->currentIndex(), corner);
    form.DrawGlobalCurve(channel);
}

void ChannelEditor::LFFt1MouseUp() {
    form.grabbedBand = -1;
    form.suppressSend = false;
}

// --- loading from the model and reporting to it ------------------------------------------------

bool ChannelEditor::LoadBand(const LXover& model, int band) {
    LMyPeq* peq = equaliser();
    if (peq == nullptr) return false;
    const PeqBand b = model.GetPeq(isOutput() ? 1 : 0, isOutput() ? channel - 2 : channel, band);
    peq->SetGainValue(band, b.bypass != 0 ? 0.0 : StepGainDb(b.gainIndex));
    peq->SetFreqValue(band, StepFrequency(b.freqIndex));
    peq->SetQValue(band, StepQ(b.qIndex));
    peq->setTypeValue(band, b.type);
    peq->SetBypassValue(band, b.bypass != 0);
    return true;
}

bool ChannelEditor::LoadCrossovers(const LXover& model) {
    if (!isOutput()) return true;
    Crossover hp, lp;
    if (!findCrossover(true, hp) || !findCrossover(false, lp)) return false;
    const int o = channel - 2;
    const XoverParams x = model.GetXover(o);
    const bool raised = UnitWords::FactorySlopesRaised(!form.firstFillPending, model.presetNumber);
    hp.slopes->setCurrentIndex(UnitWords::ShownSlope(x.hpSlope, raised));
    lp.slopes->setCurrentIndex(UnitWords::ShownSlope(x.lpSlope, raised));
    const int hpStep = std::clamp(x.hpFreqIndex, 0, 300),
              lpStep = std::clamp(x.lpFreqIndex, 0, 300);
    form.ApplyXoverFreq(hp.stepper, hp.box, 0, hpStep - PeqFreqOneKhzIndex, StepFrequency(hpStep));
    form.ApplyXoverFreq(lp.stepper, lp.box, 1, lpStep - PeqFreqOneKhzIndex, StepFrequency(lpStep));
    return true;
}

