/*
 * Connects a channel page's "Import EQ…" and "Export EQ…" to files. Import reads and parses the
 * file, then gives EqImportDialog a planner bound to the page's current bands. On Accepted it
 * applies the dialog's plan as one undo action. Export copies the model, puts the bands shown on
 * the page into the copy, and writes the text through QSaveFile. The constructor fills the
 * replaceable functions with the real file dialogs, dialog run and warning box.
 */
#include "EqTextImport.h"

#include "ChannelEditor.h"
#include "EditLabels.h"
#include "EqImportDialog.h"
#include "FXoverM418.h"
#include "PEQControl.h"
#include "PeqSteps.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString FileFilter = QStringLiteral("Filter text (*.txt);;All files (*)");

} // namespace

EqTextImport::EqTextImport(TfmXover418Form& form, ChannelEditor& page)
    : QObject(&page), form(form), page(page) {
    setObjectName(QStringLiteral("EqText%1").arg(page.channelNumber() + 1));
    chooseOpenFile = [&form](const QString& caption) {
        return QFileDialog::getOpenFileName(&form, caption, QString(), FileFilter);
    };
    chooseSaveFile = [&form](const QString& caption, const QString& suggested) {
        return QFileDialog::getSaveFileName(&form, caption, suggested, FileFilter);
    };
    review = [](EqImportDialog& dialog) { return dialog.exec(); };
    showMessage = [&form](const QString& text) {
        QMessageBox::warning(&form, QApplication::applicationDisplayName(), text);
    };
}

void EqTextImport::ImportEq() {
    const QString path =
        chooseOpenFile(QStringLiteral("Import EQ into %1").arg(page.channelName()));
    // An empty path is Cancel: nothing is read.
    if (!path.isEmpty()) ImportFile(path);
}

void EqTextImport::ExportEq() {
    const QString path = chooseSaveFile(QStringLiteral("Export EQ of %1").arg(page.channelName()),
                                        page.channelName() + QStringLiteral(".txt"));
    if (!path.isEmpty()) ExportFile(path);
}

bool EqTextImport::ImportFile(const QString& path) {
    // The tool reads through the same routine: a file over the size limit is refused unread.
    const TextFile::Read read = FilterText::ReadFile(path);
    if (!read.ok) {
        showMessage(QStringLiteral("The filter text %1 cannot be read: %2.")
                        .arg(QDir::toNativeSeparators(path), read.error));
        return false;
    }
    const FilterTextFile parsed = FilterText::Parse(read.text);
    // Planned against the bands on show, so a band the text leaves alone keeps its values.
    const std::vector<PeqBand> current = PageBands();
    const QString words = page.channelName();
    EqImportDialog dialog(
        QFileInfo(path).fileName(), words,
        [parsed, current, words](const FilterText::Options& options) {
            return FilterText::Plan(parsed, current, words, options);
        },
        &form);
    // Any answer other than Accepted, Cancel included, leaves the page untouched and returns
    // false.
    if (review(dialog) != QDialog::Accepted) return false;
    return ApplyPlan(dialog.plan());
}

bool EqTextImport::ExportFile(const QString& path) {
    // Works on a copy, so exporting never changes the live model. Without a model a default LXover
    // is used.
    LXover copy = form.model() != nullptr ? *form.model() : LXover();
    const int c = page.channelNumber();
    const std::vector<PeqBand> bands = PageBands();
    for (std::size_t b = 0; b < bands.size(); ++b)
        copy.SetPeq(page.isOutput() ? 1 : 0, page.isOutput() ? c - 2 : c, int(b), bands[b]);
    const QByteArray text = FilterText::Export(copy, c).toUtf8();

    QSaveFile file(path);
    QString error;
    // Each step runs only after the one before it succeeds, and the first failure's error string
    // is kept.
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (file.write(text) != text.size())
        error = file.errorString();
    else if (!file.commit())
        error = file.errorString();
    if (error.isEmpty()) return true;
    // cancelWriting discards the temporary file, so a failed export leaves any file already at
    // path unchanged.
    file.cancelWriting();
    showMessage(QStringLiteral("The EQ of %1 cannot be written to %2: %3.")
                    .arg(page.channelName(), QDir::toNativeSeparators(path), error));
    return false;
}

std::vector<PeqBand> EqTextImport::PageBands() const {
    std::vector<PeqBand> bands(std::size_t(page.bandCount()));
    const LMyPeq* peq = page.equaliser();
    // Without an equaliser control the bands come from the model, or there are none when there is
    // no model. In that case the vector sized above is not used.
    if (peq == nullptr)
        return form.model() != nullptr
                   ? FilterText::ChannelBands(*form.model(), page.channelNumber())
                   : std::vector<PeqBand>{};
    for (int k = 0; k < page.bandCount(); ++k) {
        PeqBand& b = bands[std::size_t(k)];
        b.freqIndex = frequencyStep(peq->GetFreqValue(k));
        b.gainIndex = GainToIndex(peq->GetGainValue(k));
        b.qIndex = QToIndex(peq->GetQValue(k));
        // The control's type index is clamped to 1..3 and stored counting from 0, so 1 becomes 0
        // and 3 becomes 2.
        b.type = uint8_t(std::clamp(peq->GetTypeIndex(k), 1, 3) - 1);
        b.bypass = peq->GetBypassValue(k) ? 1 : 0;
    }
    return bands;
}

// The planned bands go to the page, which changes them through the edit path as one action.
bool EqTextImport::ApplyPlan(const FilterPlan& plan) {
    // A plan that is not ok or whose band count differs from the page's is refused before anything
    // changes.
    if (!plan.ok || page.equaliser() == nullptr ||
        plan.bands.size() != std::size_t(page.bandCount()))
        return false;
    // Doing marks the gesture as an Action, so refusals raised while the bands go in are shown
    // together when it leaves scope. beginAction and endAction make the whole import one undo
    // step.
    const TfmXover418Form::Doing doing(form, TfmXover418Form::Gesture::Action);
    form.edits().beginAction(EditLabels::Import(page.channelNumber()));
    const bool taken = page.ApplyBands(plan.bands);
    form.edits().endAction();
    return taken;
}
