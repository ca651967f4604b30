#pragma once

#include "Lxover.h"

class TfmStroreName;
class TfmXover418Form;

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

// The device overview window: stands for the connected unit and draws its signal chain.
// Created once at start-up and kept for the life of the program; closing only hides it.
class TQZM418Device : public QWidget {
    Q_OBJECT
  public:
    // What the window needs from the main window around it.
    struct Hooks {
        std::function<bool()> socketOpen;  // the link to the unit is open
        std::function<int()> unitNumber;   // the current unit number
        std::function<void()> closeDevice; // the main window's CloseDevice
        std::function<void()> closeEditor; // the editor closes with the unit
        std::function<void()> afterClose;  // New button and "config" enabled again
        // Asks the operator a yes/no question; tests replace it.
        std::function<bool(const QString&)> confirm;
        std::function<void(const QString&)> addLog; // a line in the main window's log
    };

    explicit TQZM418Device(QWidget* parent = nullptr);

    void setHooks(Hooks hooks);
    // Replaces the yes/no question box (tests answer it themselves).
    void setConfirm(std::function<bool(const QString&)> confirm) {
        hooks.confirm = std::move(confirm);
    }

    // The model of the unit this window stands for (the unit's owner keeps it; not owned).
    // Unset, and again when the program ends, the window draws no routes and copies nothing.
    void setModel(LXover* model) { xover = model; }
    LXover& model() { return *xover; }
    bool hasModel() const { return xover != nullptr; }

    // Shows the online (true) or offline picture.
    void setOnlinePicture(bool online);
    bool onlinePicture() const { return online; }

    // Model → editor, at the end of a load from the unit or of a recall: every control set
    // and its handler run with sending suppressed, the stored marks and the preset line
    // written, then the responses redrawn and the meter poll matched to the page on show.
    // Nothing happens while a marker is being dragged on a response plot.
    void ApplyToEditor();
    // The same after a file has been opened, with this window disabled during the copy.
    void ApplyFileToEditor();
    // Colours the user preset cells from the model's stored marks, the one place they are
    // kept (while a transfer is in progress cells only turn lime).
    void MarkStoredPresets();
    // The name as far as it is made of letters, digits, "+", "*" and spaces: cut at the first
    // other character and then trimmed; empty when that is the first; unchanged (trailing
    // spaces kept) when every character is allowed.
    static QString CleanPresetName(const QString& s);

    // The preset-name dialog, which shows the current preset's name after each load.
    void setStoreNameDialog(TfmStroreName* dialog) { fmStroreName = dialog; }

    // The caption names the unit and its current preset: "<u> Deviceu   Current Preset: "
    // and the text, with u the current unit (1 when it is negative or above 32).
    void WriteCurrentPreset(const QString& text);

    // The editor the blocks open.
    void setEditor(TfmXover418Form* editor) { fmXover418Form = editor; }
    // A click on a block: opens the editor on the page that edits it.
    void BlockClick(const QString& blockName);

    // Redraws the signal chain: the inputs, the sum buses and, in the colour of its source,
    // the line feeding each output's source select.
    void PaintRouting() { update(); }
    // Where a source (0 Input A, 1 Input B, 2 Sum 1, 3 Sum 2) taps its routing lines, and
    // where output o (0..5) receives one, in window coordinates.
    QPoint sourceTap(int source) const;
    QPoint outputInlet(int output) const;
    static QColor sourceColour(int source);

    // The question asked before the window closes while the link is open.
    static QString closeQuestion(int unit);

    // The loudspeakers' protection as the window shows it: each output's driver kind under
    // its caption (an empty text shows none), and, below the diagram, the unit's present
    // values that break a limit, one per line, with a button that mutes the outputs they
    // concern, captioned muteText ("Mute Out1, Out2"; empty: no button, all are muted).
    // Without lines the note is gone and the window has its usual size.
    void showProtection(const QStringList& kinds, const QStringList& breaches,
                        const QString& muteText);
    QLabel* outputKind(int output) const { return kindLabels[std::size_t(qBound(0, output, 5))]; }
    QFrame* protectionNote() const { return note; }
    QLabel* protectionText() const { return noteText; }
    QPushButton* muteBreachingButton() const { return muteBreaching; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPoint blockPoint(const char* name, int dx) const;
    void OpenEditorAt(int page);
    bool editorShowing() const;
    void bringEditorToFront();

    void applyModel(bool fromFile);

    TfmXover418Form* fmXover418Form = nullptr;
    TfmStroreName* fmStroreName = nullptr;
    LXover* xover = nullptr;
    QLabel* picture = nullptr;
    std::array<QLabel*, 6> kindLabels{};
    QFrame* note = nullptr;
    QLabel* noteText = nullptr;
    QPushButton* muteBreaching = nullptr;
    bool online = false;
    Hooks hooks;
};
