#include "TransferFlows.h"

#include "FQZm418.h"
#include "FXoverM418.h"
#include "OutputProtection.h"
#include "PresetChecks.h"
#include "PresetFiles.h"
#include "TransferProgressWindow.h"
#include "UnitOwner.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>

using Kind = PresetTransfers::Kind;
using Outcome = PresetTransfers::Outcome;

namespace {
const QString singleFilter = QStringLiteral("*.single");
const QString totalFilter = QStringLiteral("*.total");
} // namespace

void TransferFlows::configureSaveDialog(QFileDialog& dialog, const QString& filter) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(filter == singleFilter ? PresetFiles::SingleSuffix()
                                                   : PresetFiles::AllSuffix());
    // The toolkit's own dialog adds the extension before it checks the name, so its question
    // before replacing a file names the file that is written.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}

QString TransferFlows::replaceQuestion(const QString& path) {
    return QStringLiteral("%1 already exists.\nDo you want to replace it?")
        .arg(QFileInfo(path).fileName());
}

TransferFlows::TransferFlows(UnitOwner& owner, Windows w, QObject* parent)
    : QObject(parent), unit(owner), transfers(owner.transfers()), windows(std::move(w)) {
    chooseOpenFile = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(windows.main, QString(), QString(), filter);
    };
    chooseSaveFile = [this](const QString& filter) {
        QFileDialog dialog(windows.main);
        configureSaveDialog(dialog, filter);
        if (dialog.exec() != QDialog::Accepted) return QString();
        return dialog.selectedFiles().value(0);
    };
    confirm = [this](const QString& question) {
        return QMessageBox::information(windows.main, QApplication::applicationDisplayName(),
                                        question, QMessageBox::Yes | QMessageBox::Cancel) ==
               QMessageBox::Yes;
    };

    connect(&transfers, &PresetTransfers::opened, this, &TransferFlows::opened);
    connect(&transfers, &PresetTransfers::statusChanged, this, &TransferFlows::statusChanged);
    connect(&transfers, &PresetTransfers::progressChanged, this, &TransferFlows::progressChanged);
    connect(&transfers, &PresetTransfers::finished, this, &TransferFlows::finished);
    connect(&transfers, &PresetTransfers::recallBlockTaken, this,
            [this] { windows.editor->setEnabled(false); });

    for (TransferProgressWindow* w : {windows.recall, windows.upDown, windows.singleFile})
        connect(w, &TransferProgressWindow::cancelRequested, this, [this] { transfers.Cancel(); });

    // What each window's closing gives back.
    connect(windows.recall, &TransferProgressWindow::closed, this, [this] {
        windows.editor->setEnabled(true);
        windows.editor->raise();
    });
    connect(windows.upDown, &TransferProgressWindow::closed, this,
            [this] { windows.main->setEnabled(true); });
    connect(windows.singleFile, &TransferProgressWindow::closed, this, [this] {
        windows.editor->setEnabled(true);
        windows.editor->raise();
        windows.singleFile->setEnabled(true);
        windows.main->setEnabled(true);
    });
}

TransferFlows::~TransferFlows() = default;

TransferProgressWindow* TransferFlows::windowFor(Kind kind) const {
    switch (kind) {
    case Kind::Recall:
        return windows.recall;
    case Kind::Upload:
    case Kind::Download:
        return windows.upDown;
    case Kind::SingleFile:
        return windows.singleFile;
    case Kind::None:
    case Kind::Store:
        break;
    }
    return nullptr;
}

// --- what the engine reports -------------------------------------------------------------

void TransferFlows::opened(Kind kind, const QString& status) {
    TransferProgressWindow* w = windowFor(kind);
    if (!w) return;
    if (kind == Kind::Upload || kind == Kind::Download) windows.main->setEnabled(false);
    // Nothing of the editor goes out between a download's or a file's frames.
    if (kind == Kind::Download || kind == Kind::SingleFile) windows.editor->setEnabled(false);
    w->setStatusText(status);
    w->setProgress(0, 100);
    w->showInFront();
    if (kind == Kind::Download || kind == Kind::SingleFile) w->repaint();
}

void TransferFlows::statusChanged(Kind kind, const QString& status) {
    if (TransferProgressWindow* w = windowFor(kind)) w->setStatusText(status);
}

void TransferFlows::progressChanged(Kind kind, int value, int maximum) {
    if (TransferProgressWindow* w = windowFor(kind)) w->setProgress(value, maximum);
}

void TransferFlows::finished(Kind kind, Outcome outcome, const QString& message) {
    if (kind == Kind::Download) downloadEnded();
    if (outcome == Outcome::Refused) { // nothing was shown, sent or changed
        windows.main->setEnabled(true);
        windows.showMessage(message);
        return;
    }
    if (outcome != Outcome::Done) {
        endedEarly(kind, message);
        return;
    }
    TransferProgressWindow* w = windowFor(kind);
    switch (kind) {
    case Kind::Recall:
        applyToEditor();
        w->setProgress(0, 100);
        w->closeQuietly();
        windows.editor->setEnabled(true);
        windows.editor->show();
        windows.editor->raise();
        break;
    case Kind::Upload:
        w->closeQuietly();
        windows.main->setEnabled(true);
        w->setStatusText(QString());
        w->setCentred(false); // it keeps its place from now on
        // The save dialog waits for the operator: it opens once the reply that ended the
        // upload has been handled, not inside its handling; the poll waits meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this] {
                unit.session().SuspendPolling();
                SaveAllPresetsFile();
                unit.session().ResumePolling();
            },
            Qt::QueuedConnection);
        break;
    case Kind::Download:
        w->closeQuietly();
        windows.editor->setEnabled(true);
        break;
    case Kind::SingleFile:
        w->closeQuietly();
        applyFileToEditor();
        break;
    case Kind::None:
    case Kind::Store:
        break;
    }
}

// A transfer that ended early (the unit fell silent, or the operator cancelled): every
// window is usable again, the editor may send, and the operator reads what happened.
void TransferFlows::endedEarly(Kind kind, const QString& message) {
    if (TransferProgressWindow* w = windowFor(kind)) {
        w->setProgress(0, 100);
        w->closeQuietly();
    }
    windows.main->setEnabled(true);
    windows.editor->setEnabled(true);
    windows.editor->suppressSend = false;
    if (kind == Kind::SingleFile) applyFileToEditor();
    if (!message.isEmpty()) windows.showMessage(message);
}

// --- the copies between model and editor ----------------------------------------------------

void TransferFlows::applyToEditor() {
    windows.overview->ApplyToEditor();
}

void TransferFlows::applyFileToEditor() {
    windows.overview->ApplyFileToEditor();
}

void TransferFlows::markStoredPresets() {
    windows.overview->MarkStoredPresets();
}

// --- File menu ---------------------------------------------------------------------------

bool TransferFlows::unitOnline() {
    // A unit number of 0 or below (none chosen, or gone off line) has nobody to answer.
    if (unit.session().currentUnit > 0) return true;
    windows.showMessage(notOnlineText());
    return false;
}

void TransferFlows::Upload1Click() {
    if (!unitOnline()) return;
    if (!confirm(uploadQuestion())) return;
    if (!transfers.mayStart()) return; // one transfer at a time, nothing else being sent
    // The model's stored marks say which presets to ask for.
    transfers.StartUpload();
}

void TransferFlows::Download1Click() {
    if (!unitOnline()) return;
    if (!confirm(downloadQuestion())) return;
    if (!transfers.mayStart()) return;
    unit.session().SuspendPolling();
    unit.session().ResumePolling();
    unit.session().disarmWatchdog();
    if (!ReadAllPresetsFile()) {
        downloadEnded();
        return;
    }
    // The rest follows once the download has ended (downloadEnded).
    transfers.Download();
}

// After a download, or a file that was not taken: the overview shows the marks the model
// keeps, reception is on, and the editor fills again before it sends.
void TransferFlows::downloadEnded() {
    markStoredPresets();
    unit.session().EnableReception();
    windows.editor->firstFillPending = true;
}

void TransferFlows::reportSave(int outcome, const QString& path, const QString& error) {
    if (outcome != int(PresetFiles::SaveOutcome::Failed)) return;
    windows.showMessage(QStringLiteral("The file could not be written: ") + path +
                     QStringLiteral(" (") + error + QStringLiteral(")"));
}

// A name whose extension the dialog did not add (it adds none to a name with a dot) becomes
// another file than the one the dialog checked: replacing that one is asked here.
bool TransferFlows::mayReplace(const QString& chosen, const QString& path) {
    if (path == chosen || !QFileInfo::exists(path)) return true;
    return confirm(replaceQuestion(path));
}

void TransferFlows::SaveAllPresetsFile() {
    const QString chosen = chooseSaveFile(totalFilter);
    if (chosen.isEmpty()) return;
    const QString path = PresetFiles::AllPresetsFileName(chosen);
    if (path.isEmpty() || !mayReplace(chosen, path)) return;
    const auto r = PresetFiles::SaveAllPresetsFile(path, windows.overview->model());
    reportSave(int(r.outcome), r.path, r.error);
}

bool TransferFlows::ReadAllPresetsFile() {
    const QString chosen = chooseOpenFile(totalFilter);
    if (chosen.isEmpty()) return false;
    const PresetFiles::AllRead r = PresetFiles::ReadAllPresetsFile(chosen);
    if (!r.ok) {
        windows.showMessage(r.message);
        return false;
    }
    // A marked preset holding values the unit cannot take refuses the whole file before it
    // reaches the model's slots (the download checks them once more before it sends).
    const PresetChecks::AllCheck check = PresetChecks::CheckAllPresets(r.images);
    if (!check.ok) {
        windows.showMessage(check.message);
        return false;
    }
    PresetFiles::TakeAllPresets(windows.overview->model(), r.images);
    return true;
}

void TransferFlows::SaveSingleFile() {
    const QString chosen = chooseSaveFile(singleFilter);
    if (chosen.trimmed().isEmpty()) return;
    const QString path = PresetFiles::SingleFileName(chosen);
    if (path.isEmpty() || !mayReplace(chosen, path)) return;
    const auto r = PresetFiles::SaveSingleFile(path, windows.overview->model());
    reportSave(int(r.outcome), r.path, r.error);
}

// A file that raises a gain more than 6 dB over the unit's asks first (one the transfer refuses,
// with values out of range or breaking the loudspeakers' protection, is not asked about).
bool TransferFlows::risesConfirmed(const std::vector<uint8_t>& image) {
    if (!unit.hasModel() || !PresetChecks::CheckSingleImage(image).ok ||
        !unit.protection().singleImageRefusal(image).isEmpty())
        return true;
    const auto file = std::make_unique<LXover>();
    file->DecodeSingleImage(image);
    QStringList questions;
    for (const GainJump& j :
         OutputProtection::jumps(unit.model(), OutputProtection::gainsOf(*file)))
        questions << j.question;
    return questions.isEmpty() || confirm(questions.join(QLatin1Char('\n')));
}

void TransferFlows::OpenSingleFile() {
    if (!transfers.mayStart()) return;
    const QString chosen = chooseOpenFile(singleFilter);
    if (chosen.trimmed().isEmpty()) return;
    windows.overview->setEnabled(false);
    const PresetFiles::SingleRead r = PresetFiles::ReadSingleFile(chosen);
    if (!r.ok) {
        windows.showMessage(r.message);
    } else if (risesConfirmed(r.image)) {
        // A file holding values the unit cannot take ends as Refused before anything is sent.
        windows.main->setEnabled(false);
        transfers.SendSingleFile(r.image);
    }
    windows.overview->setEnabled(true);
}
