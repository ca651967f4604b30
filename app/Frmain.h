#pragma once

#include "DeviceSession.h"
#include "UnitOwner.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;

class ConnectionSettings;
class SleepWatcher;
class TDevChMSGForm;
class TFremote;
class TNewUnit;
class TQZM418Device;
class TfmStroreName;
class TfmXover418Form;
class TransferProgressWindow;
class TransferFlows;
class EditCommands;
class EditRecorder;
class ProtectionCommands;
class SettingsCompare;
class PresetTransfers;
class UnitRemoteLink;

// The main window: menu, toolbar, status bar and hidden log around the device session of
// the unit's owner, which the program creates first and hands in. It creates every other
// window of the program once, in a fixed order, and keeps them until the program ends.
class TFrmain : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int LogLimit = 100;

    // settingsDir, when given, holds "config.ini" instead of the program's folder (tests).
    explicit TFrmain(UnitOwner& unit, QWidget* parent = nullptr,
                     const QString& settingsDir = QString());
    ~TFrmain() override;

    // The caption: model text, two spaces, version text.
    static QString mainCaption();
    // The status bar's notice while off line.
    static QString offlineNotice();

    void ShowOnlineState(int state);
    void ShowDeviceOnline(int unit);
    void CloseDevice();
    // The OnLine button and its menu command.
    void bnOnLineClick();
    // The "config" menu command: the connection dialog or a reconnection.
    void config1Click();
    // The orderly end of the program: releases the unit, stops the poll, frees the model.
    // Runs once, for "&Exit" and for the close box alike.
    void shutdown();
    // Called when the operating system reports it resumed from sleep.
    void systemResumed();

    // A line in the hidden log.
    void AddLog(const QString& line);
    // Puts the device overview window behind the other windows when it is showing.
    void LowerOverviewWindow();

    // What the operator sees, for tests.
    QStringList logLines() const;
    QString panelText(int panel) const;
    QColor statusBarColour() const;
    QProgressBar* progressBar() const { return progress; }
    // The note in the work area while no unit is on line: what to do, with a button that
    // opens the connection dialog.
    QWidget* startNote() const { return note; }
    QPushButton* startConnectButton() const { return noteConnect; }
    static QString notConnectedText() { return QStringLiteral("Not connected to a unit."); }

  signals:
    // The online (true) or offline look has just been applied.
    void onlineLookShown(bool online);

  public:
    // Messages to the operator; tests replace it with a recorder.
    std::function<void(const QString&)> showMessage;
    // A question to the operator with Yes and No (No the default); true: Yes. Tests answer.
    std::function<bool(const QString&)> askQuestion;

    // The unit's owner and its device session.
    UnitOwner& unit;
    DeviceSession& session;
    // The File menu's preset commands and the progress windows of the transfers.
    TransferFlows* flows = nullptr;
    // File menu "Compare with file…".
    SettingsCompare* compare = nullptr;
    // The preset transfers (recall, store, upload, download, file load) of the session.
    PresetTransfers& transfers();

    // The other windows, in the order they are created.
    TransferProgressWindow* fmProcess = nullptr;  // TfmProcess
    TransferProgressWindow* formupdown = nullptr; // Tformupdown
    TQZM418Device* QZM418Device = nullptr;
    TfmXover418Form* fmXover418Form = nullptr;
    TNewUnit* NewUnit = nullptr;
    TfmStroreName* fmStroreName = nullptr;
    TDevChMSGForm* DevChMSGForm = nullptr;
    TransferProgressWindow* fmSingleProcess = nullptr; // TfmSingleProcess
    TFremote* Fremote = nullptr;
    // The editor's undo history, A/B compare and channel links, and its Edit commands.
    EditRecorder* recorder = nullptr;
    EditCommands* editCommands = nullptr;
    // The loudspeakers' protection: its window, the panic mute and what is said about it.
    ProtectionCommands* protection = nullptr;
    // Resume from sleep on Linux (logind over the system bus).
    SleepWatcher* sleepWatcher = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    static int panelWidth(QLabel* label, int panel);
    void buildStartNote(QWidget* workspace);
    void createWindows();
    void wireSession();
    void wireEditing();
    void wireProtection();
    void newUnitChosen(const QString& name, int number);
    void showNewUnit();
    void showAbout();
    void showChannelModify();
    void showOverview();
    void setPanel(int panel, const QString& text);
    // The connect sequence's progress, and why the link went down.
    void showConnecting(int done, int steps, const QString& text);
    void showOfflineReason(const QString& reason);
    QAction* menuItem(QMenu* menu, const char* name, const QString& caption);

    std::unique_ptr<ConnectionSettings> settings;
    std::unique_ptr<UnitRemoteLink> remote;
    bool firstShow = true;
    bool overviewPlaced = false;
    bool shutDown = false;
    QString clearedWhileConnecting; // why the undo history was cleared, said when on line
    QTimer toms;

  public:
    // Menus and their commands, by their names.
    QMenu* File1 = nullptr;
    QAction* New2 = nullptr;
    QAction* Open = nullptr;
    QAction* Save = nullptr;
    QAction* CompareFile = nullptr;
    QAction* Upload1 = nullptr;
    QAction* Download1 = nullptr;
    QAction* firmupdate = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Action1 = nullptr;
    QAction* btnOnLine = nullptr;
    QMenu* View = nullptr;
    QAction* StartusBar1 = nullptr;
    QAction* ToolBar2 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* Remote1 = nullptr;
    QAction* config1 = nullptr;
    QAction* connectOther = nullptr;
    QAction* ChannelModify1 = nullptr;

    // Toolbar and its buttons.
    QToolBar* ToolBar1 = nullptr;
    QToolButton* bnNew = nullptr;
    QToolButton* bnSave = nullptr;
    QToolButton* bnOpen = nullptr;
    QToolButton* bnOnLine = nullptr;
    QToolButton* bnOption = nullptr;

  private:
    std::array<QLabel*, 5> panels{};
    QProgressBar* progress = nullptr;
    // The short progress run between the end of the connect sequence and the online look.
    static constexpr int OnlineProgressSteps = 10;
    static constexpr int OnlineProgressStepMs = 15;
    void stepOnlineProgress(quint64 run, int step);
    quint64 onlineProgressRun = 0;
    bool onlineProgressRunning = false;
    QPlainTextEdit* mm = nullptr;
    QWidget* note = nullptr;
    QPushButton* noteConnect = nullptr;
};
