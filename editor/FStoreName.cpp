#include "FStoreName.h"

#include "FXoverM418.h"
#include "Lxover.h"
#include "PresetStrip.h"
#include "PresetTransfers.h"
#include "UnitLink.h"
#include "UnitWords.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

TfmStroreName::TfmStroreName(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("fmStroreName"));
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Store preset"));
    setFixedSize(262, 110);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(pal);

    Label1 = new QLabel(QStringLiteral("Preset Name:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 22, 80, 20);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setAccessibleName(QStringLiteral("Preset Name:"));
    edName->setMaxLength(NameLength);
    edName->setText(QStringLiteral("**Default00**"));
    edName->setGeometry(100, 20, 145, 24);
    Label1->setBuddy(edName);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(50, 66, 75, 26);
    bnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bnCancel->setObjectName(QStringLiteral("bnCancel"));
    bnCancel->setGeometry(140, 66, 75, 26);
    // Enter in the name box is the one way Enter stores; the buttons never take it as
    // default buttons, so a store cannot run twice.
    for (QPushButton* b : {btnOK, bnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(edName, btnOK);
    setTabOrder(btnOK, bnCancel);

    connect(btnOK, &QPushButton::clicked, this, &TfmStroreName::btnOKClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmStroreName::bnCancelClick);
    connect(edName, &QLineEdit::returnPressed, this, &TfmStroreName::btnOKClick);
}

void TfmStroreName::showOverEditor() {
    if (QWidget* owner = fmXover418Form ? static_cast<QWidget*>(fmXover418Form) : parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
    if (!isVisible()) show();
    raise();
    activateWindow();
}

void TfmStroreName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edName->setFocus();
    edName->deselect();
}

void TfmStroreName::btnOKClick() {
    UnitLink* link = fmXover418Form ? fmXover418Form->link() : nullptr;
    const auto finish = qScopeGuard([this, link] {
        if (link != nullptr) link->ResumePolling();
        close();
    });
    const QString name = edName->text().trimmed();
    if (name.isEmpty() || name.size() > NameLength) return;
    const int n = targetPreset;
    if (fmXover418Form == nullptr || fmXover418Form->model() == nullptr ||
        n < PresetStrip::FactoryCells || n >= PresetStrip::CellCount)
        return;
    storeAs(n, name);
}

void TfmStroreName::storeAs(int n, const QString& name) {
    TfmXover418Form& form = *fmXover418Form;
    PresetStrip& strip = *form.strip;

    form.model()->SetPresetName(name);
    // The preset transfers send it and mark it stored. When the unit did not take it, they
    // have told the operator how far it got, and its mark, cell and the preset line stay as
    // they were (a preset the unit held before is still there).
    PresetTransfers* transfers = strip.transfers();
    if (transfers == nullptr) return;
    // The cell and the preset line follow once the unit has taken the preset.
    QObject::disconnect(storeEnded);
    storeEnded = connect(
        transfers, &PresetTransfers::finished, this,
        [this, n, typed = edName->text()](PresetTransfers::Kind kind,
                                          PresetTransfers::Outcome outcome) {
            if (kind != PresetTransfers::Kind::Store) return;
            QObject::disconnect(storeEnded);
            if (outcome != PresetTransfers::Outcome::Done || fmXover418Form == nullptr) return;
            PresetStrip& shown = *fmXover418Form->strip;
            // The line keeps the name as typed, spaces and all.
            shown.setPresetText(UnitWords::PresetLine(n, typed));
            shown.setCellColour(n, PresetStrip::storedColour());
            WriteCurrentPreset(shown.presetText());
        });
    if (!transfers->StorePreset(n)) QObject::disconnect(storeEnded);
}

void TfmStroreName::WriteCurrentPreset(const QString& text) {
    if (fmXover418Form == nullptr) return;
    const auto& write = fmXover418Form->strip->stripHooks().writeCurrentPreset;
    if (write) write(text);
}
