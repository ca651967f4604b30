// The loudspeakers' protection in the editor program: the "Protection…" window (from the main
// window's menu and from each output page of the editor), the panic "Mute all outputs"
// (Ctrl+Shift+M, in the main window, the editor and the device overview) and "Restore
// mutes", through the same owner and edit-path calls as zendrio-cli mute-all and
// restore-mutes; and what the program says about the protection: the outputs muted after a
// recalled preset broke a limit, the present values that break a limit when a unit comes on
// line (left as they are, with one button on the overview to mute the outputs concerned), and
// a limits file that cannot be read.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TQZM418Device;
class TfmProtection;
class TfmXover418Form;
class UnitOwner;

class ProtectionCommands : public QObject {
    Q_OBJECT
  public:
    // What the commands need of the main window.
    struct Hooks {
        std::function<void(const QString&)> showMessage;      // a message box (tests record)
        std::function<QString()> status;                      // the status line's text
        std::function<void(const QString&)> setStatus;        // writes the status line
        std::function<QString()> configuredAddress;           // "host:port" of the settings
    };

    ProtectionCommands(UnitOwner& unit, TQZM418Device& overview, TfmXover418Form& editor,
                       Hooks hooks, QWidget* parent);
    ~ProtectionCommands() override;

    QAction* protectionAction() const { return protect; }
    QAction* muteAllAction() const { return muteAll; }
    QAction* restoreMutesAction() const { return restore; }
    QAction* muteBreachingAction() const { return muteBreaching; }
    // The "Loudspeakers" menu: "Protection…", "Mute all outputs", "Restore mutes", "Mute the
    // outputs that break a limit".
    QMenu* MakeMenu(QWidget* parent) const;
    // Lets the window's keys reach the actions.
    void AddTo(QWidget* window) const;

    TfmProtection* window() const { return limits; }
    // "Protection…" on the page of output 0..5, and "Mute all" in the editor's bottom strip.
    QPushButton* pageButton(int output) const { return pageButtons[std::size_t(output)]; }
    // The driver's kind on the page of output 0..5 ("Driver: high"; hidden without a kind).
    QLabel* pageKind(int output) const { return kindLabels[std::size_t(output)]; }
    QPushButton* editorMuteAll() const { return editorPanic; }

    // Opens the window with output's row chosen (-1: as it was).
    void ShowProtection(int output = -1);
    // The panic: all six outputs muted ahead of anything waiting; the mutes from before kept.
    void MuteAll();
    // The mutes kept by the last MuteAll put back, as one step of the undo history.
    void RestoreMutes();
    // Mutes the outputs whose present values break a limit, ahead of anything waiting.
    void MuteBreaching();

    // The main window's online (true) or offline look has been shown.
    void LinkShown(bool online);
    // The kinds and the present values that break a limit, on the overview.
    void Refresh();

    // "Out1: limiter threshold 0.0 dB is above this output's protection, -6.0 dB", one per
    // limit the unit's present values break (none while no unit is on line).
    QStringList presentBreaches() const;

  private:
    void buildEditorButtons();
    void recallMuted(const QStringList& reasons);
    void problem(const QString& reason);
    void say(const QString& message);
    bool onLine() const;
    // The outputs among the breaches that are not muted yet.
    std::vector<int> unmutedBreaching() const;

    UnitOwner& unit;
    TQZM418Device& overview;
    TfmXover418Form& editor;
    Hooks hooks;
    TfmProtection* limits = nullptr;
    QAction* protect = nullptr;
    QAction* muteAll = nullptr;
    QAction* restore = nullptr;
    QAction* muteBreaching = nullptr;
    std::array<QPushButton*, 6> pageButtons{};
    std::array<QLabel*, 6> kindLabels{}; // "Driver: high" on each output page
    QPushButton* editorPanic = nullptr;
    QStringList shownKinds, shownBreaches; // what the overview shows
    QString shownMuteText;
    QString unreadable;  // why the limits file could not be read at the last connection
    QStringList pending; // messages kept until the connection is over
};
