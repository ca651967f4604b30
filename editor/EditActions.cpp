/*
 * Holds one editor's Undo, Redo and A/B actions and keeps their texts and enabled states in step
 * with an EditHistory and the active setting's name.
 */
#include "EditActions.h"

#include "EditHistory.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

EditActions::EditActions(QObject* parent)
    : QObject(parent), undo(new QAction(this)), redo(new QAction(this)), ab(new QAction(this)) {
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    ab->setObjectName(QStringLiteral("actAB"));
    ab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    // Before any history or A/B state arrives, the switch reads "A/B: A" and the actions reflect
    // an empty history.
    ShowActive(QStringLiteral("A"));
    Refresh(EditHistory());
}

QMenu* EditActions::MakeMenu(QWidget* parent) const {
    auto* menu = new QMenu(QStringLiteral("Edit"), parent);
    menu->setObjectName(QStringLiteral("menuEdit"));
    menu->addAction(undo);
    menu->addAction(redo);
    menu->addSeparator();
    menu->addAction(ab);
    return menu;
}

void EditActions::AddTo(QWidget* window) const {
    // Adding the same action objects to several windows lets each window's shortcuts trigger them.
    window->addActions({undo, redo, ab});
}

void EditActions::Refresh(const EditHistory& history) {
    undo->setText(history.UndoText());
    undo->setEnabled(history.CanUndo());
    redo->setText(history.RedoText());
    // Each text is set even when its action is disabled, so the menu still reads "Redo" with
    // nothing to redo.
    redo->setEnabled(history.CanRedo());
}

void EditActions::ShowActive(const QString& name) {
    ab->setText(QStringLiteral("A/B: ") + name);
}
