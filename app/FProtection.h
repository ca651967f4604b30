#pragma once

#include "OutputProtection.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class UnitOwner;

// The "Protection…" window: the limits of the loudspeakers on all six outputs in one table
// (a row per output; kind, highpass_min_hz, lowpass_max_hz, gain_max_db, boost_max_db and
// threshold_max_db in the columns, each optional), typed as zendrio-cli protect takes them
// ("1.5k", "1500 Hz", "-6", "none" or an empty cell for no limit). Save keeps them in the
// protection file for the unit the table belongs to (address and port), the same file the
// tool writes; a cell that cannot be read is named and nothing is saved. Below the table the
// window says which of the unit's present values break the limits typed, as the tool lists
// them.
//
// The table belongs to one unit: the unit on line, or, with no link open, the unit the
// connection settings name. Shown again while nothing typed is unsaved, it reads the file
// afresh for the unit of that moment; typed values that are not saved are kept, with the unit
// they were typed for.
class TfmProtection : public QDialog {
    Q_OBJECT
  public:
    // The columns, in the order of OutputProtection::Keys().
    static constexpr int Columns = 6;

    // configuredAddress: "host:port" of the connection settings, used while no link is open.
    TfmProtection(UnitOwner& unit, std::function<QString()> configuredAddress,
                  QWidget* parent = nullptr);

    // Shows the window with the row of output (0..5) chosen; -1 keeps the choice.
    void showFor(int output = -1);
    // Reads the limits kept for the unit of this moment into the table (typed values are
    // dropped).
    void Revert();
    // Checks every cell and keeps the limits; false, with the message shown, when a cell is
    // refused or the file could not be written (nothing is kept then).
    bool Save();

    // Says again which of the unit's present values break the limits typed (the unit's
    // values changed).
    void ShowPresentValues();

    // The unit address the table belongs to ("127.0.0.1:5010").
    QString unitAddress() const { return address; }
    // Some cell differs from what the file holds.
    bool modified() const;

    QTableWidget* table() const { return grid; }
    QPushButton* saveButton() const { return btSave; }
    QPushButton* revertButton() const { return btRevert; }
    // The line that names a refused cell or what happened to a save.
    QLabel* messageLine() const { return message; }
    // The unit's present values against the limits typed.
    QLabel* presentValues() const { return present; }

    // The heading of a column, as the window shows it ("High-pass at least (Hz)").
    static QString columnHeading(int column);

  signals:
    // The limits of a unit were kept.
    void saved(const QString& unitAddress, const OutputProtection& protection);

  private:
    QString targetAddress() const;
    void load(const QString& unitAddress);
    void fill();
    // The table's limits: the limits read, with every cell changed since read again from its
    // text; false with the message naming the first cell refused.
    bool collect(OutputProtection& out, QString* problem, int* badRow, int* badColumn) const;
    void cellEdited(QTableWidgetItem* item);
    void showMessage(const QString& text, bool problem);
    void showHeading();

    UnitOwner& unit;
    std::function<QString()> configured;
    QString address;
    OutputProtection kept;   // what the file held when the table was filled
    bool readable = true;    // the file could be read
    std::array<std::array<QString, Columns>, LXover::kOutputs> shown{}; // texts filled in
    bool filling = false;

    QLabel* heading = nullptr;
    QTableWidget* grid = nullptr;
    QLabel* message = nullptr;
    QLabel* present = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btRevert = nullptr;
    QPushButton* btClose = nullptr;
};
