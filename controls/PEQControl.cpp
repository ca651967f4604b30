/*
 * A parametric-equaliser panel of up to MaxBands rows. Each row has a coloured band number,
 * read-only frequency, Q and gain boxes driven by steppers, a filter-type list and a bypass box.
 * Stepper positions index fixed step tables; UpDown1Click turns a position into a value, stores it
 * in bandFreq, bandQ or bandGain, shows it and calls Change, which emits OnChange. The
 * programmatic setters take the same path, so they notify too, and each notifier sets PeqIndex to
 * the band first. RePaint places the controls from the widget size and chNumber, and type lists
 * stay hidden until loaded.
 */
#include "PEQControl.h"

#include "PeqSteps.h"
#include "UnitWords.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// Background colours of the band-number labels 1..8.
const std::array<QColor, LMyPeq::MaxBands> PeqBandColors = {
    QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x00, 0xFF),
    QColor(0x00, 0xFF, 0xFF), QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x00, 0xFF),
    QColor(0xA6, 0xCA, 0xF0), QColor(0x80, 0x00, 0x80)};

// The band types 0..2 as the type lists show them.
const QStringList& typeNames() {
    // Built once on the first call and reused for every type list.
    static const QStringList names = {UnitWords::BandTypeText(0), UnitWords::BandTypeText(1),
                                      UnitWords::BandTypeText(2)};
    return names;
}

const std::array<const char*, 5> headerTexts = {"EQ", "Frequency", "Q", "Gain", "Type"};
const std::array<const char*, LMyPeq::Kinds> kindWords = {"frequency", "Q", "gain"};
const std::array<const char*, LMyPeq::Kinds> kindStems = {"peqFreq", "peqQ", "peqGain"};

// Step count of each kind's table.
int stepCount(int kind) {
    // Kind 0 is frequency, 1 is Q, and any other kind is gain.
    switch (kind) {
    case 0:
        return static_cast<int>(PeqFreqTable.size());
    case 1:
        return static_cast<int>(PeqQTable.size());
    default:
        return static_cast<int>(PeqGainTable.size());
    }
}

double stepTable(int kind, int index) {
    // No bounds check here: the callers clamp index into 0 .. stepCount(kind) - 1 first.
    const auto i = static_cast<std::size_t>(index);
    switch (kind) {
    case 0:
        return PeqFreqTable[i];
    case 1:
        return PeqQTable[i];
    default:
        return PeqGainTable[i];
    }
}

QString boxText(int kind, double v) {
    switch (kind) {
    case 0:
        return Covert_freQ_to_EQFreqs(v);
    case 1:
        return QValueText(v);
    default:
        return GainValueText(v);
    }
}

QFont arial() {
    return QFont(QStringLiteral("Arial"));
}

} // namespace

LMyPeq::LMyPeq(QWidget* parent) : QGroupBox(parent) {
    setTitle(QString());
    for (std::size_t j = 0; j < headers.size(); ++j) {
        // The headers head the columns in order: band number, the three value columns, then the
        // type list.
        headers[j] = new QLabel(QString::fromLatin1(headerTexts[j]), this);
        headers[j]->setObjectName(QStringLiteral("peqHeader") + QString::number(j));
    }
    for (int r = 0; r < MaxBands; ++r) {
        Row& row = rows[static_cast<std::size_t>(r)];
        row.label = new QLabel(QString::number(r + 1), this);
        row.label->setAlignment(Qt::AlignCenter);
        row.label->setAutoFillBackground(true);
        setLabelColor(r, PeqBandColors[static_cast<std::size_t>(r)]);
        for (int k = 0; k < Kinds; ++k) {
            QLineEdit* box = new QLineEdit(this);
            box->setReadOnly(true);
            box->setFont(arial());
            box->installEventFilter(this);
            LUpDown* step = new LUpDown(this);
            // The tag encodes band and kind; UpDown1Click recovers them as tag / Kinds and tag %
            // Kinds.
            step->tag = r * Kinds + k;
            // The range reaches one past each table end, -1 and stepCount, so a step can leave the
            // table until UpDown1Click clamps it.
            step->SetRange(-1, stepCount(k));
            connect(step, &LUpDown::Click, this, [this, step](bool) { UpDown1Click(step->tag); });
            // The box's arrows and Page Up / Down step its value.
            step->setBuddy(box);
            // An out-of-table position is clamped here as well, so it still shows an end value.
            step->valueText = [k](int position) {
                return boxText(k, stepTable(k, std::clamp(position, 0, stepCount(k) - 1)));
            };
            row.box[static_cast<std::size_t>(k)] = box;
            row.step[static_cast<std::size_t>(k)] = step;
        }
        row.type = new QComboBox(this);
        row.type->setFont(arial());
        row.type->addItems(typeNames());
        row.type->setCurrentIndex(0);
        row.type->installEventFilter(this);
        // RePaint shows the type list only once loaded is true.
        row.type->hide();
        // activated fires only for the operator's choice, not for setCurrentIndex, so setTypeValue
        // notifies by hand.
        connect(row.type, &QComboBox::activated, this, [this, r](int) {
            PeqIndex = r;
            Change();
        });
        row.bypass = new QCheckBox(QStringLiteral("ByPass"), this);
        connect(row.bypass, &QCheckBox::clicked, this, [this, r](bool) { bypassClicked(r); });

        // Every band starts at 19.7 Hz, Q 3 and 0 dB, without notifying anyone.
        bandFreq[static_cast<std::size_t>(r)] = PeqFreqTable[0];
        bandQ[static_cast<std::size_t>(r)] = PeqQTable[PeqInitialQIndex];
        bandGain[static_cast<std::size_t>(r)] = PeqGainTable[PeqZeroGainIndex];
        // Stepper positions must match the stored values, since the next click steps from here.
        row.step[0]->SetPosition(0);
        row.step[1]->SetPosition(PeqInitialQIndex);
        row.step[2]->SetPosition(PeqZeroGainIndex);
        row.box[0]->setText(boxText(0, bandFreq[static_cast<std::size_t>(r)]));
        row.box[1]->setText(boxText(1, bandQ[static_cast<std::size_t>(r)]));
        row.box[2]->setText(boxText(2, bandGain[static_cast<std::size_t>(r)]));
    }
    nameControls();
    resize(540, 133);
    RePaint();
}

void LMyPeq::nameControls() {
    // With no channel name, band 3's gain box reads "Band 3 gain"; with channel Left it reads
    // "Left band 3 gain". Object names do not depend on the channel.
    const QString prefix = channelName.isEmpty() ? QString() : channelName + QLatin1Char(' ');
    const QString band = channelName.isEmpty() ? QStringLiteral("Band ") : QStringLiteral("band ");
    for (int r = 0; r < MaxBands; ++r) {
        Row& row = rows[static_cast<std::size_t>(r)];
        const QString n = QString::number(r + 1);
        const QString stem = prefix + band + n;
        row.label->setObjectName(QStringLiteral("peqBand") + n);
        row.label->setAccessibleName(n + QStringLiteral(": ") + stem);
        for (int k = 0; k < Kinds; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            const QString what = stem + QLatin1Char(' ') + QLatin1String(kindWords[kk]);
            row.box[kk]->setObjectName(QLatin1String(kindStems[kk]) + n);
            row.box[kk]->setAccessibleName(what);
            row.step[kk]->setObjectName(QLatin1String(kindStems[kk]) + QStringLiteral("Step") + n);
            row.step[kk]->setAccessibleName(what + QStringLiteral(" stepper"));
            row.step[kk]->UpButton()->setAccessibleName(what + QStringLiteral(" up"));
            row.step[kk]->DownButton()->setAccessibleName(what + QStringLiteral(" down"));
        }
        row.type->setObjectName(QStringLiteral("peqType") + n);
        row.type->setAccessibleName(stem + QStringLiteral(" type"));
        row.bypass->setObjectName(QStringLiteral("peqBypass") + n);
        // Example: "ByPass: Left band 3 by-pass".
        row.bypass->setAccessibleName(row.bypass->text() + QStringLiteral(": ") + stem +
                                      QStringLiteral(" by-pass"));
    }
}

void LMyPeq::SetChannelName(const QString& name) {
    channelName = name;
    nameControls();
}

// Unlike showEvent, this refills every type list and selects the first type, discarding any type
// set before.
void LMyPeq::Loaded() {
    loaded = true;
    for (int r = 0; r < MaxBands; ++r) {
        QComboBox* type = rows[static_cast<std::size_t>(r)].type;
        type->clear();
        type->addItems(typeNames());
        type->setCurrentIndex(0);
    }
    RePaint();
}

void LMyPeq::showEvent(QShowEvent* e) {
    // Shown before the host called Loaded(): the lists (filled at construction) are revealed
    // as they are, so a type set meanwhile is kept.
    if (!loaded) {
        loaded = true;
        RePaint();
    }
    QGroupBox::showEvent(e);
}

void LMyPeq::Change() {
    emit OnChange();
}

// ---------------------------------------------------------------------------------------------
// Stepping

void LMyPeq::UpDown1Click(int k) {
    if (k < 0 || k >= MaxBands * Kinds) return;
    // lastStep and PeqIndex are set before Change, so they name the stepper and band when OnChange
    // fires.
    lastStep = k;
    PeqIndex = k / Kinds;
    const int kind = k % Kinds;
    const auto band = static_cast<std::size_t>(PeqIndex);
    LUpDown* step = rows[band].step[static_cast<std::size_t>(kind)];
    // A step past either end is pulled back to the end.
    step->SetPosition(std::clamp(step->Position(), 0, stepCount(kind) - 1));
    const double v = stepTable(kind, step->Position());
    (kind == 0 ? bandFreq : kind == 1 ? bandQ : bandGain)[band] = v;
    rows[band].box[static_cast<std::size_t>(kind)]->setText(boxText(kind, v));
    Change();
}

void LMyPeq::moveStepper(int band, int kind, int position) {
    LUpDown* step = rows[static_cast<std::size_t>(band)].step[static_cast<std::size_t>(kind)];
    // Going through UpDown1Click applies the same clamping, box text and OnChange as an operator's
    // click.
    step->SetPosition(position);
    UpDown1Click(step->tag);
}

void LMyPeq::SetFreqValue(int band, double hz) {
    if (!validBand(band)) return;
    moveStepper(band, 0, SnapFrequencyIndex(hz));
}

void LMyPeq::SetQValue(int band, double q) {
    // Here an out-of-range band is clamped rather than ignored, so band -1 sets band 0.
    moveStepper(std::clamp(band, 0, MaxBands - 1), 1, QToIndex(q));
}

void LMyPeq::SetGainValue(int band, double dB) {
    if (!validBand(band)) return;
    moveStepper(band, 2, GainToIndex(dB));
}

void LMyPeq::SetGainFreq(int band, double hz, double dB) {
    // Two separate changes, so OnChange fires once for each.
    SetFreqValue(band, hz);
    SetGainValue(band, dB);
}

void LMyPeq::setTypeValue(int band, int type) {
    // Type must be 0..2, the three entries that typeNames fills.
    if (!validBand(band) || type < 0 || type > 2) return;
    rows[static_cast<std::size_t>(band)].type->setCurrentIndex(type);
    PeqIndex = band;
    Change();
}

void LMyPeq::bypassClicked(int band) {
    PeqIndex = band;
    Change();
}

void LMyPeq::SetBypassValue(int band, bool on) {
    if (!validBand(band)) return;
    QCheckBox* box = rows[static_cast<std::size_t>(band)].bypass;
    if (box->isChecked() != on) {
        // setChecked does not emit clicked, so bypassClicked is called by hand. Change then runs
        // again, and it also runs when the box already matched.
        box->setChecked(on);
        bypassClicked(band);
    }
    Change();
}

double LMyPeq::GetFreqValue(int band) const {
    return validBand(band) ? bandFreq[static_cast<std::size_t>(band)] : 0.0;
}

double LMyPeq::GetQValue(int band) const {
    return validBand(band) ? bandQ[static_cast<std::size_t>(band)] : 0.0;
}

double LMyPeq::GetGainValue(int band) const {
    return validBand(band) ? bandGain[static_cast<std::size_t>(band)] : 0.0;
}

double LMyPeq::StepValue(int k) const {
    if (k < 0 || k >= MaxBands * Kinds) return 0.0;
    const int band = k / Kinds, kind = k % Kinds;
    // Reads the value behind a stepper tag: tag 1, band 0's Q stepper, gives bandQ[0].
    return kind == 0 ? GetFreqValue(band) : kind == 1 ? GetQValue(band) : GetGainValue(band);
}

int LMyPeq::GetTypeIndex(int band) const {
    // One-based, so the first type reads 1 and an invalid band reads 0.
    return validBand(band) ? rows[static_cast<std::size_t>(band)].type->currentIndex() + 1 : 0;
}

bool LMyPeq::GetBypassValue(int band) const {
    return validBand(band) && rows[static_cast<std::size_t>(band)].bypass->isChecked();
}

int LMyPeq::QToIndex(double q) {
    // Qualified with :: to reach the free function, which the member of the same name would
    // otherwise hide.
    return ::QToIndex(q);
}
int LMyPeq::GainToIndex(double dB) {
    return ::GainToIndex(dB);
}

void LMyPeq::setLabelColor(int band, const QColor& c) {
    if (!validBand(band)) return;
    QLabel* label = rows[static_cast<std::size_t>(band)].label;
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, c);
    // Dark backgrounds get white text: purple 0x800080 has lightness 64 and gets white, while blue
    // 0x0000FF has 127 and gets black.
    pal.setColor(QPalette::WindowText, c.lightness() < 110 ? Qt::white : Qt::black);
    label->setPalette(pal);
}

void LMyPeq::SetCH_NUMBER(int n) {
    // Rows from this count on are hidden by RePaint.
    chNumber = std::clamp(n, 1, MaxBands);
    RePaint();
    Change();
}

// ---------------------------------------------------------------------------------------------
// Layout

void LMyPeq::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    RePaint();
}

void LMyPeq::RePaint() {
    const int W = width(), H = height(), N = chNumber;
    // The header row and N band rows share the height. Example at 540 × 133 with N = 1: h = (133 -
    // 5 - 20) / 2 = 54 and w = (540 - 164) / 4 + 8 = 102.
    const int h = (H - 5 * N - 20) / (N + 1);
    const int w = (W - 164) / 4 + 8;
    auto place = [](QWidget* c, int left, int top, int width, int height) {
        // A small panel can make h or w negative, so sizes are floored at 0.
        c->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    };
    place(headers[0], 8, 15, 20, h);
    for (int j = 1; j <= 4; ++j)
        place(headers[static_cast<std::size_t>(j)], 28 + 5 * j + w * (j - 1), 15, w, h);
    for (int r = 0; r < MaxBands; ++r) {
        Row& row = rows[static_cast<std::size_t>(r)];
        const bool shown = r < N;
        QList<QWidget*> controls{row.label, row.type, row.bypass};
        for (int k = 0; k < Kinds; ++k)
            controls << row.box[static_cast<std::size_t>(k)]
                     << row.step[static_cast<std::size_t>(k)];
        if (!shown) {
            for (QWidget* c : controls) {
                c->hide();
                // Hidden rows are also moved far below the panel.
                c->move(c->x(), 10000);
            }
            continue;
        }
        // With h = 54, row 0 starts at 70 and row 1 at 2 × 54 + 6 + 16 = 130.
        const int labelTop = (r + 1) * h + 6 * r + 16;
        place(row.label, 8, labelTop, 20, h - 2);
        for (int k = 0; k < Kinds; ++k) {
            const int boxLeft = 33 + k * (w + 5);
            place(row.box[static_cast<std::size_t>(k)], boxLeft, labelTop - 1, w, h);
            // Each stepper covers the right 21 pixels of its box, hence the raise calls below that
            // keep it on top.
            place(row.step[static_cast<std::size_t>(k)], boxLeft + w - 21, labelTop - 3, 20, h);
        }
        const int typeLeft = 33 + 2 * (w + 5) + w + 7;
        place(row.type, typeLeft, labelTop - 1, w - 5, h - 4);
        place(row.bypass, typeLeft + (w - 5) + 8, labelTop - 1, 68, h - 2);
        for (QWidget* c : controls)
            c->setVisible(c != row.type || loaded);
        row.step[0]->raise();
        row.step[1]->raise();
        row.step[2]->raise();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys: the arrow keys step a value box; a type list takes no typed keys, only the keys that
// open its list.

bool LMyPeq::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    for (const Row& row : rows) {
        if (watched == row.type) {
            const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_F4 ||
                               ((key->modifiers() & Qt::AltModifier) &&
                                (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
            // Returning true swallows the key, so a type list gets only the keys that open it plus
            // Tab and Backtab, and typing cannot change its selection.
            return !opens && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
        }
    }
    // Value boxes are watched too, but their keys pass on unfiltered here.
    return QGroupBox::eventFilter(watched, event);
}

QLineEdit* LMyPeq::ValueBox(int band, int kind) const {
    // This and the accessors below return nullptr for a band, kind or column out of range.
    if (!validBand(band) || kind < 0 || kind >= Kinds) return nullptr;
    return rows[static_cast<std::size_t>(band)].box[static_cast<std::size_t>(kind)];
}

LUpDown* LMyPeq::Stepper(int band, int kind) const {
    if (!validBand(band) || kind < 0 || kind >= Kinds) return nullptr;
    return rows[static_cast<std::size_t>(band)].step[static_cast<std::size_t>(kind)];
}

QComboBox* LMyPeq::TypeList(int band) const {
    return validBand(band) ? rows[static_cast<std::size_t>(band)].type : nullptr;
}

QCheckBox* LMyPeq::BypassBox(int band) const {
    return validBand(band) ? rows[static_cast<std::size_t>(band)].bypass : nullptr;
}

QLabel* LMyPeq::BandLabel(int band) const {
    return validBand(band) ? rows[static_cast<std::size_t>(band)].label : nullptr;
}

QLabel* LMyPeq::HeaderLabel(int column) const {
    return column >= 0 && column < 5 ? headers[static_cast<std::size_t>(column)] : nullptr;
}
