/*
 * Lets the operator pick a settings file and shows, in a dialog built on first use, how its values
 * differ from the live model, then optionally sends them. CompareWithFile reads the file and
 * stores its path, settings and notes; only then are makeWindow and showDifferences called, since
 * both rely on that stored state. showDifferences recomputes both the difference list and the
 * change plan on each call, so the caption, the listing and the Apply button follow the model as
 * it stands. Applying plans again, sends the changes in turn through the unit's edit path, and the
 * completion callback refills the editor and redraws the comparison.
 */
#include "SettingsCompare.h"

#include "FQZm418.h"
#include "Frmain.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

SettingsCompare::SettingsCompare(TFrmain& m) : QObject(&m), main(m) {
    // Replaceable chooser; an empty result ends CompareWithFile with nothing changed.
    chooseFile = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(&main, QStringLiteral("Compare with file"), QString(),
                                            filter);
    };
}

void SettingsCompare::makeWindow() {
    // dialog is a QPointer, so if the dialog object is destroyed it reads null and the next call
    // builds a new one.
    if (dialog) return;
    dialog = new QDialog(&main);
    dialog->setObjectName(QStringLiteral("CompareDialog"));
    dialog->setWindowTitle(QStringLiteral("Compare with file"));
    auto* layout = new QVBoxLayout(dialog);
    caption = new QLabel(dialog);
    caption->setObjectName(QStringLiteral("lbCompare"));
    caption->setWordWrap(true);
    lines = new QPlainTextEdit(dialog);
    lines->setObjectName(QStringLiteral("edDifferences"));
    lines->setReadOnly(true);
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines->setAccessibleName(QStringLiteral("Differences"));
    lines->setMinimumSize(520, 260);
    auto* buttons = new QDialogButtonBox(dialog);
    // Whether this button is enabled is decided in showDifferences, not here.
    applyButton =
        buttons->addButton(QStringLiteral("Apply the file's values"), QDialogButtonBox::ActionRole);
    applyButton->setObjectName(QStringLiteral("bnApplyFile"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("bnClose"));
    layout->addWidget(caption);
    layout->addWidget(lines);
    layout->addWidget(buttons);
    connect(applyButton, &QPushButton::clicked, this, &SettingsCompare::applyFileValues);
    // Close only rejects, which hides the dialog, so the same window is reused by the next
    // comparison.
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
}

QString SettingsCompare::sideWords() const {
    // A unit number above 0 means a unit is on line, e.g. 1 gives "the unit"; 0 or below gives
    // "the editor".
    return main.session.currentUnit > 0 ? QStringLiteral("the unit") : QStringLiteral("the editor");
}

void SettingsCompare::CompareWithFile() {
    const QString chosen = chooseFile(QStringLiteral("Settings (*.json *.single);;All files (*)"));
    // A whitespace-only name counts as a cancel.
    if (chosen.trimmed().isEmpty()) return;
    Settings settings;
    QStringList notes;
    QString problem;
    // On a failed read the earlier file's path, settings and notes stay as they were.
    if (!UnitSettings::ReadFile(chosen, settings, notes, problem)) {
        if (main.showMessage) main.showMessage(problem);
        return;
    }
    // Stored only after a successful read, so applyFileValues always plans from a file that was
    // read.
    filePath = chosen;
    fileSettings = settings;
    fileNotes = notes;
    makeWindow();
    showDifferences();
    dialog->open();
}

void SettingsCompare::showDifferences() {
    LXover& model = main.QZM418Device->model();
    const Settings now = UnitSettings::FromModel(model, UnitSettings::Scope::Live);
    const QStringList differences = UnitSettings::Differences(now, fileSettings);
    const UnitSettings::Plan plan = UnitSettings::PlanChanges(model, fileSettings);
    const QString name = QFileInfo(filePath).fileName();
    // E.g. 3 differences, off line, file a.json gives "3 differences between the editor and a.json
    // (the editor | file):": the int fills %1, then the two strings fill %2 (both places) and %3.
    QString text = differences.isEmpty()
                       ? QStringLiteral("No differences between %1 and %2.").arg(sideWords(), name)
                       : QStringLiteral("%1 differences between %2 and %3 (%2 | file):")
                             .arg(differences.size())
                             .arg(sideWords(), name);
    for (const QString& e : plan.errors)
        text += QStringLiteral("\nThe file's values cannot be applied: ") + e;
    caption->setText(text);
    // The file's notes come first, then one line per difference.
    lines->setPlainText((fileNotes + differences).join(QLatin1Char('\n')));
    applyButton->setEnabled(plan.ok && !plan.changes.empty());
}

void SettingsCompare::applyFileValues() {
    LXover& model = main.QZM418Device->model();
    // Planned again from the model at click time, not reused from the view, since the model may
    // have changed meanwhile.
    const UnitSettings::Plan plan = UnitSettings::PlanChanges(model, fileSettings);
    if (!plan.ok || plan.changes.empty()) return;
    const int total = int(plan.changes.size());
    // Through the edit path, each change bracketed and paced as the editor sends it and sent
    // once the one before it has gone out; off line the editor alone takes the values.
    applyButton->setEnabled(false);
    main.unit.edits().applyInTurn(
        plan.changes, {UnitEdits::Routing::Plan, true, false, false},
        [this, total](int done) { fileValuesApplied(done, total); });
}

void SettingsCompare::fileValuesApplied(int done, int total) {
    // The editor is refilled from the model before the redraw; showDifferences then enables Apply
    // again if changes remain.
    main.QZM418Device->ApplyToEditor();
    showDifferences();
    // A negative count means nothing went out; e.g. 2 of 5 reads "after 2 of 5 changes; the unit
    // holds only the first 2."; all 5 adds no note.
    if (done < 0)
        caption->setText(caption->text() + QStringLiteral("\nNothing was changed: ") +
                         main.unit.edits().lastError());
    else if (done < total)
        caption->setText(caption->text() +
                         QStringLiteral("\nThe link closed after %1 of %2 changes; the unit holds "
                                        "only the first %1.")
                             .arg(done)
                             .arg(total));
}

