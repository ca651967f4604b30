// The Edit menu's actions of one editor: "Undo <what>" (Ctrl+Z), "Redo <what>" (Ctrl+Shift+Z
// and Ctrl+Y) and the A/B switch (Ctrl+B). The actions are added to every window whose keys
// should reach them (the editor and the main window); their texts and states follow the
// history they are refreshed from.
#pragma once

#include <QObject>

class EditHistory;
class QAction;
class QMenu;
class QWidget;

class EditActions : public QObject {
    Q_OBJECT
  public:
    explicit EditActions(QObject* parent = nullptr);

    QAction* Undo() const { return undo; }
    QAction* Redo() const { return redo; }
    QAction* SwitchAB() const { return ab; }

    // An "Edit" menu holding the actions.
    QMenu* MakeMenu(QWidget* parent) const;
    // Lets the window's keys reach the actions.
    void AddTo(QWidget* window) const;

    // Texts and states from the history: "Undo Output 3 gain −6.0 dB", "Redo" (disabled)
    // when there is nothing to redo.
    void Refresh(const EditHistory& history);
    // The A/B switch's text for the active settings: "A/B: A", "A/B: B".
    void ShowActive(const QString& name);

  private:
    QAction* undo;
    QAction* redo;
    QAction* ab;
};
