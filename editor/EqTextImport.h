#pragma once

#include "FilterText.h"

#include <QObject>

#include <functional>
#include <vector>

class ChannelEditor;
class EqImportDialog;
class TfmXover418Form;

// "Import EQ…" and "Export EQ…" of one channel page: filter text of room-measurement
// programs into the channel's equaliser and out of it.
//
// Import reads the chosen file, plans it onto the bands the page shows and puts the report in
// front of the operator before anything changes. On "Apply" the planned bands go into the
// model and into the page's equaliser control one band at a time; each band then takes the
// path of an operator's band change (its curve, the "Global" curve and, under the window's
// send rule, one band command with its pause). Export writes the bands the page shows, with
// the output's crossovers, in Room EQ Wizard's layout.
//
// The file dialogs, the report dialog and the message box go through replaceable functions,
// so tests answer them without a window.
class EqTextImport : public QObject {
    Q_OBJECT
  public:
    // Files larger than this are not filter text and are not read.
    static constexpr qint64 MaxTextBytes = FilterText::MaxFileBytes;

    EqTextImport(TfmXover418Form& form, ChannelEditor& page);

    // "Import EQ…" and "Export EQ…".
    void ImportEq();
    void ExportEq();

    // Reads and plans the file, shows the report and applies what the operator accepts.
    // False when nothing was applied.
    bool ImportFile(const QString& path);
    // Writes the page's bands into path; false, with the reason reported, when it fails.
    bool ExportFile(const QString& path);

    // The bands as the page shows them, in the unit's steps.
    std::vector<PeqBand> PageBands() const;
    // Puts the plan's bands into the model and the equaliser control, each band sent once as
    // a band change. False, changing nothing, for a refused plan or another channel's, or
    // when the edit path refuses the bands (the operator is told why).
    bool ApplyPlan(const FilterPlan& plan);

    // Replaceable for tests: the file questions (an empty path is Cancel), the report dialog
    // (returns QDialog::Accepted to apply its plan) and the message box.
    std::function<QString(const QString& caption)> chooseOpenFile;
    std::function<QString(const QString& caption, const QString& suggested)> chooseSaveFile;
    std::function<int(EqImportDialog& dialog)> review;
    std::function<void(const QString& text)> showMessage;

  private:
    TfmXover418Form& form;
    ChannelEditor& page;
};
