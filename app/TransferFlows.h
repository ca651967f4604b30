#pragma once

#include "PresetTransfers.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QFileDialog;
class QWidget;
class TQZM418Device;
class TfmXover418Form;
class TransferProgressWindow;
class UnitOwner;

// The File menu's preset commands and the windows around the preset transfers: upload all
// into a .total file, download a .total file, save and open a .single file, and the three
// progress windows that show a recall, an upload or download, and a file load. The
// transfers themselves run in the engine (PresetTransfers); this class asks the operator,
// reads and writes the files, and shows what the engine reports.
class TransferFlows : public QObject {
    Q_OBJECT
  public:
    // The windows the flows ask from, disable and show; none is owned.
    struct Windows {
        QWidget* main = nullptr; // disabled during an upload or download; dialogs' parent
        TQZM418Device* overview = nullptr; // the copies between model and editor
        TfmXover418Form* editor = nullptr;
        TransferProgressWindow* recall = nullptr;   // TfmProcess
        TransferProgressWindow* upDown = nullptr;   // Tformupdown
        TransferProgressWindow* singleFile = nullptr; // TfmSingleProcess
        // Messages to the operator.
        std::function<void(const QString&)> showMessage;
    };

    TransferFlows(UnitOwner& unit, Windows windows, QObject* parent = nullptr);
    ~TransferFlows() override;

    PresetTransfers& engine() { return transfers; }

    // File menu "&Upload": every stored user preset into a .total file.
    void Upload1Click();
    // File menu "&Download": a .total file into the unit.
    void Download1Click();
    // File menu "&Save" and the Save button: the editor's state into a .single file.
    void SaveSingleFile();
    // File menu "&Open" and the Open button: a .single file into the model, the unit and
    // the editor.
    void OpenSingleFile();
    // The end of an upload: asks for a name and writes the 60 user preset slots.
    void SaveAllPresetsFile();
    // The start of a download: asks for a .total file and reads it into the model's slots.
    // False when the operator cancelled or the file was refused (with its message).
    bool ReadAllPresetsFile();

    static QString notOnlineText() { return QStringLiteral("The device is not online !!"); }
    static QString uploadQuestion() { return QStringLiteral("Do you want to upload all presets ? "); }
    static QString downloadQuestion() {
        return QStringLiteral("Do you want to download all presets ? ");
    }

    // The save dialog of both file kinds (filter "*.single" or "*.total"): it adds the kind's
    // extension to a name typed without one and asks before it replaces a file.
    static void configureSaveDialog(QFileDialog& dialog, const QString& filter);
    static QString replaceQuestion(const QString& path);

    // The operator's choices; tests replace them. A file chooser returns an empty name when
    // the operator cancels.
    std::function<QString(const QString& filter)> chooseOpenFile;
    std::function<QString(const QString& filter)> chooseSaveFile;
    std::function<bool(const QString& question)> confirm;

  private:
    // Whether a single-preset file may be loaded as far as its gain rises go.
    bool risesConfirmed(const std::vector<uint8_t>& image);
    void opened(PresetTransfers::Kind kind, const QString& status);
    void statusChanged(PresetTransfers::Kind kind, const QString& status);
    void progressChanged(PresetTransfers::Kind kind, int value, int maximum);
    void finished(PresetTransfers::Kind kind, PresetTransfers::Outcome outcome,
                  const QString& message);
    void endedEarly(PresetTransfers::Kind kind, const QString& message);
    TransferProgressWindow* windowFor(PresetTransfers::Kind kind) const;
    bool unitOnline();
    void reportSave(int outcome, const QString& path, const QString& error);
    bool mayReplace(const QString& chosen, const QString& path);
    // Copies of the editor and the overview the flows call.
    void applyToEditor();
    void applyFileToEditor();
    void markStoredPresets();
    void downloadEnded();

    UnitOwner& unit;
    PresetTransfers& transfers;
    Windows windows;
};
