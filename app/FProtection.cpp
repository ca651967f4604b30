/*
 * Implements a non-modal window that edits the per-output loudspeaker limits of one unit address
 * in a six-column table and saves them through the unit owner's protection store. load reads the
 * store into kept, and fill writes each cell's text and records it in shown; comparing cell texts
 * with shown tells which cells were changed. collect rebuilds an OutputProtection from kept plus
 * the changed cells only, and is shared by live cell checking, Save and the present-values report.
 * The filling flag must be set around every programmatic cell change, because each such change
 * fires itemChanged back into cellEdited.
 */
#include "FProtection.h"

#include "UnitOwner.h"
#include "UnitWords.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// What each column holds, in the order of OutputProtection::Keys().
struct ColumnText {
    const char* heading;
    const char* hint;
};
// Entry c describes column c, and column c is also read and written through
// OutputProtection::Keys()[c] and cellText's case c, so these three orders must match.
constexpr ColumnText kColumns[TfmProtection::Columns] = {
    {"Kind", "The driver: sub, low, mid, high or full"},
    {"High-pass at least (Hz)",
     "The high-pass may not be BYPASS nor lower than this (Hz, or kHz as 1.5k)"},
    {"Low-pass at most (Hz)",
     "The low-pass may not be BYPASS nor higher than this (Hz, or kHz as 2.5k)"},
    {"Gain at most (dB)", "The output's gain may not exceed this"},
    {"EQ boost at most (dB)", "No band of the output's equaliser may boost more than this"},
    {"Threshold at most (dB)", "The limiter's threshold may not exceed this"},
};

const QColor kRefusedCell(255, 200, 200);

// The text a cell shows for a limit: the number as it was typed, in Hz or dB.
QString limitText(const std::optional<double>& value) {
    // An unset limit shows as an empty cell; a set one is written with up to ten significant
    // digits, so 1500.0 shows as "1500".
    return value ? QString::number(*value, 'g', 10) : QString();
}

// Column 5 and any index past it fall through to the threshold limit.
QString cellText(const OutputLimits& l, int column) {
    switch (column) {
    case 0:
        return l.kind;
    case 1:
        return limitText(l.highpassMinHz);
    case 2:
        return limitText(l.lowpassMaxHz);
    case 3:
        return limitText(l.gainMaxDb);
    case 4:
        return limitText(l.boostMaxDb);
    default:
        return limitText(l.thresholdMaxDb);
    }
}

QString outputTag(int output) {
    // Channel tags number the inputs first, so output o takes the tag of channel kInputs + o.
    return UnitWords::ChannelTag(LXover::kInputs + output);
}

} // namespace

TfmProtection::TfmProtection(UnitOwner& owner, std::function<QString()> configuredAddress,
                             QWidget* parent)
    : QDialog(parent), unit(owner), configured(std::move(configuredAddress)) {
    setObjectName(QStringLiteral("fmProtection"));
    setWindowTitle(QStringLiteral("Protection"));
    setAccessibleName(QStringLiteral("Loudspeaker protection"));
    setModal(false);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("lbProtectionUnit"));
    heading->setWordWrap(true);

    grid = new QTableWidget(LXover::kOutputs, Columns, this);
    grid->setObjectName(QStringLiteral("tbProtection"));
    grid->setAccessibleName(QStringLiteral("Limits of the six outputs"));
    QStringList rows;
    for (int o = 0; o < LXover::kOutputs; ++o)
        rows << outputTag(o);
    grid->setVerticalHeaderLabels(rows);
    for (int c = 0; c < Columns; ++c) {
        auto* head = new QTableWidgetItem(columnHeading(c));
        // The key as the file and zendrio-cli protect name it.
        head->setToolTip(QStringLiteral("%1 (%2)").arg(QLatin1String(kColumns[c].hint),
                                                       OutputProtection::Keys()[c]));
        grid->setHorizontalHeaderItem(c, head);
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setTabKeyNavigation(true);
    for (int o = 0; o < LXover::kOutputs; ++o)
        for (int c = 0; c < Columns; ++c) {
            // Every cell gets an item here, so fill, modified and collect can call grid->item(o,
            // c)->text() without null checks.
            auto* item = new QTableWidgetItem;
            item->setToolTip(QLatin1String(kColumns[c].hint));
            grid->setItem(o, c, item);
        }
    grid->resizeColumnsToContents();
    grid->setMinimumWidth(grid->verticalHeader()->width() +
                          grid->horizontalHeader()->length() + 2 * grid->frameWidth() + 4);
    // The fixed height fits the header and all output rows exactly, so no row needs scrolling.
    grid->setFixedHeight(grid->horizontalHeader()->height() +
                         grid->verticalHeader()->length() + 2 * grid->frameWidth());
    connect(grid, &QTableWidget::itemChanged, this, &TfmProtection::cellEdited);

    auto* hint = new QLabel(
        QStringLiteral("Type a limit as zendrio-cli protect takes it (1500, 1.5k, -6); leave a "
                       "cell empty for no limit. Every limit is optional."),
        this);
    hint->setObjectName(QStringLiteral("lbProtectionHint"));
    hint->setWordWrap(true);

    message = new QLabel(this);
    message->setObjectName(QStringLiteral("lbProtectionMessage"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    present = new QLabel(this);
    present->setObjectName(QStringLiteral("lbPresentValues"));
    present->setWordWrap(true);
    present->setTextInteractionFlags(Qt::TextSelectableByMouse);
    present->setFrameShape(QFrame::StyledPanel);
    present->setMargin(6);
    present->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btSave = new QPushButton(QStringLiteral("&Save"), this);
    btSave->setObjectName(QStringLiteral("btProtectionSave"));
    btSave->setAccessibleName(QStringLiteral("Save the limits"));
    btRevert = new QPushButton(QStringLiteral("&Revert"), this);
    btRevert->setObjectName(QStringLiteral("btProtectionRevert"));
    btRevert->setAccessibleName(QStringLiteral("Revert to the saved limits"));
    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btProtectionClose"));
    btSave->setAutoDefault(false);
    btRevert->setAutoDefault(false);
    btClose->setAutoDefault(false);
    connect(btSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btRevert, &QPushButton::clicked, this, &TfmProtection::Revert);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btSave);
    buttons->addWidget(btRevert);
    buttons->addWidget(btClose);

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addWidget(grid);
    column->addWidget(hint);
    column->addWidget(message);
    column->addWidget(present, 1);
    column->addLayout(buttons);

    // The table is filled before the window is ever shown, for the address current at
    // construction.
    load(targetAddress());
}

QString TfmProtection::columnHeading(int column) {
    // qBound clamps the index, so -1 gives the first heading and 9 gives the last.
    return QLatin1String(kColumns[qBound(0, column, Columns - 1)].heading);
}

// The unit on line, or with no link the one the connection settings name.
QString TfmProtection::targetAddress() const {
    // An empty link address counts as no link, so the configured address is used; if there is no
    // configuration function either, the result is an empty address.
    const QString live = unit.session().isConnected() ? unit.session().linkAddress() : QString();
    if (!live.isEmpty()) return live;
    return configured ? configured() : QString();
}

void TfmProtection::showFor(int output) {
    // Reloading only when nothing is modified keeps unsaved typing together with the address it
    // was typed for, even if the unit on line has changed since.
    if (!modified()) load(targetAddress());
    showHeading();
    ShowPresentValues();
    if (output >= 0 && output < LXover::kOutputs) grid->setCurrentCell(output, 0);
    show();
    raise();
    activateWindow();
}

void TfmProtection::Revert() {
    load(targetAddress());
}

void TfmProtection::load(const QString& unitAddress) {
    address = unitAddress;
    QString problem;
    OutputProtection read;
    readable = unit.protectionStore().Load(address, read, &problem);
    // When the read fails, the table shows no limits and the Save button stays disabled until a
    // later read succeeds.
    kept = readable ? read : OutputProtection{};
    fill();
    if (readable)
        showMessage(QString(), false);
    else
        showMessage(QStringLiteral("The limits cannot be read, so none can be saved until the "
                                   "file is mended or removed: ") +
                        problem,
                    true);
    btSave->setEnabled(readable);
    showHeading();
    ShowPresentValues();
}

void TfmProtection::fill() {
    // setText and setBackground each fire itemChanged; while filling is set, cellEdited ignores
    // them instead of checking half-filled rows.
    filling = true;
    for (int o = 0; o < LXover::kOutputs; ++o)
        for (int c = 0; c < Columns; ++c) {
            const QString text = cellText(kept.outputs[std::size_t(o)], c);
            // shown is the reference that modified() and collect() compare cell texts against.
            shown[std::size_t(o)][std::size_t(c)] = text;
            QTableWidgetItem* item = grid->item(o, c);
            item->setText(text);
            // An empty brush removes any refused-cell colour left from earlier typing.
            item->setBackground(QBrush());
        }
    filling = false;
}

void TfmProtection::showHeading() {
    QString text = QStringLiteral("Loudspeaker protection of the unit at %1").arg(address);
    const QString live = unit.session().isConnected() ? unit.session().linkAddress() : QString();
    // There are three cases: no link open, a link to this same address (no note is added), or a
    // link to another unit, whose address is named.
    if (live.isEmpty())
        text += QStringLiteral(" (no unit on line)");
    else if (live != address)
        text += QStringLiteral(" (not the unit on line, %1: Revert reads its limits)").arg(live);
    heading->setText(text);
}

bool TfmProtection::modified() const {
    for (int o = 0; o < LXover::kOutputs; ++o)
        for (int c = 0; c < Columns; ++c)
            if (grid->item(o, c)->text() != shown[std::size_t(o)][std::size_t(c)]) return true;
    return false;
}

bool TfmProtection::collect(OutputProtection& out, QString* problem, int* badRow,
                            int* badColumn) const {
    // Starting from kept means an untouched cell keeps its read value exactly. Rereading its text
    // could give a different value, since a value like 1500.0000000001 is shown as "1500".
    out = kept;
    const QStringList& keys = OutputProtection::Keys();
    for (int o = 0; o < LXover::kOutputs; ++o)
        for (int c = 0; c < Columns; ++c) {
            const QString text = grid->item(o, c)->text();
            // A cell left as it was read keeps the exact value read.
            if (text == shown[std::size_t(o)][std::size_t(c)]) continue;
            // A blank cell is passed as "none", meaning no limit; set returns an empty reason when
            // it accepts the word.
            const QString word = text.trimmed().isEmpty() ? QStringLiteral("none") : text;
            QString why = out.set(o, keys[c], word);
            if (why.isEmpty()) continue;
            // The reason begins with the key; the cell's own names say where it is.
            const QString prefix = keys[c] + QStringLiteral(": ");
            // Only the key prefix is dropped; a reason without that prefix is shown whole.
            if (why.startsWith(prefix)) why = why.mid(prefix.size());
            if (problem)
                *problem = QStringLiteral("%1, %2: %3")
                               .arg(outputTag(o), columnHeading(c), why);
            if (badRow) *badRow = o;
            if (badColumn) *badColumn = c;
            // Cells are checked row by row, so the first refused cell in that order is the one
            // reported.
            return false;
        }
    return true;
}

void TfmProtection::cellEdited(QTableWidgetItem* item) {
    if (filling || item == nullptr) return;
    // The cell alone: is its text one the tool takes?
    OutputProtection probe;
    const int o = item->row(), c = item->column();
    const QString text = item->text();
    QString why;
    // A cell set back to its read text is not checked at all and loses its colour.
    if (text != shown[std::size_t(o)][std::size_t(c)])
        why = probe.set(o, OutputProtection::Keys()[c],
                        text.trimmed().isEmpty() ? QStringLiteral("none") : text);
    // setBackground fires itemChanged again; filling stops that from re-entering this method.
    filling = true;
    item->setBackground(why.isEmpty() ? QBrush() : QBrush(kRefusedCell));
    filling = false;
    QString problem;
    OutputProtection typed;
    // The message names the first refused cell of the whole table, which may not be the cell just
    // edited.
    if (!collect(typed, &problem, nullptr, nullptr))
        showMessage(problem, true);
    else if (readable)
        showMessage(modified() ? QStringLiteral("Not saved yet.") : QString(), false);
    ShowPresentValues();
}

bool TfmProtection::Save() {
    // With the file unreadable, the changed cells are applied over a fresh read, and a successful
    // read also re-enables the Save button.
    if (!readable) {
        // The file may have been mended meanwhile: what it holds now is what the typed cells
        // change.
        QString why;
        OutputProtection read;
        if (!unit.protectionStore().Load(address, read, &why)) {
            showMessage(QStringLiteral("Nothing was saved: the limits cannot be read: ") + why,
                        true);
            return false;
        }
        kept = read;
        readable = true;
        btSave->setEnabled(true);
    }
    OutputProtection typed;
    QString problem;
    int row = -1, column = -1;
    if (!collect(typed, &problem, &row, &column)) {
        showMessage(problem + QStringLiteral(". Nothing was saved."), true);
        // The cell is made current (the keys go to it) without hiding its colour under the
        // selection's.
        grid->setCurrentCell(row, column, QItemSelectionModel::Clear);
        grid->setFocus();
        return false;
    }
    if (!unit.protectionStore().Save(address, typed, &problem)) {
        showMessage(QStringLiteral("Nothing was saved: ") + problem, true);
        return false;
    }
    // fill rewrites every cell from the saved values in limitText's form and resets shown, so
    // modified() becomes false.
    kept = typed;
    fill();
    // The limits of the unit on line take effect at once.
    if (unit.session().isConnected() && unit.session().linkAddress() == address)
        unit.setProtection(typed);
    showMessage(QStringLiteral("Saved for the unit at %1.").arg(address), false);
    ShowPresentValues();
    emit saved(address, typed);
    return true;
}

void TfmProtection::ShowPresentValues() {
    OutputProtection typed;
    // Without a complete, valid table there is nothing to compare, so the report waits.
    if (!collect(typed, nullptr, nullptr, nullptr)) {
        present->setText(QStringLiteral("Present values: not checked until every cell is "
                                         "mended"));
        return;
    }
    // The comparison needs the link to be online, a model of the unit to exist and the link to
    // point at this same address; otherwise only a reason is shown.
    const bool onLine = unit.session().isOnline && unit.hasModel() &&
                        unit.session().linkAddress() == address;
    if (!typed.any())
        present->setText(QStringLiteral("Present values: no limits to check"));
    else if (!onLine)
        present->setText(QStringLiteral("Present values: not checked, the unit at %1 is not on "
                                         "line")
                             .arg(address));
    else
        present->setText(typed.presentValues(unit.model()).join(QStringLiteral("\n  ")));
}

void TfmProtection::showMessage(const QString& text, bool problem) {
    message->setText(text);
    message->setStyleSheet(problem ? QStringLiteral("color: #b00000; font-weight: bold;")
                                   : QString());
    // An empty text hides the line so that it takes no room in the layout.
    message->setVisible(!text.isEmpty());
}
