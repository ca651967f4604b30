#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of the preset transfers, one class for the three windows, which
// differ only by name and caption (TfmProcess for a recall, Tformupdown with its bar updownpb
// for the all-presets upload and download, TfmSingleProcess for a single preset from file): a
// small fixed window with only the system menu, on top of the others, centred on the screen, a
// smooth bar (0..100 until a transfer sets its range) above a one-panel status line that
// reads "Wait...", and a Cancel button. Cancel, Esc and the close box all ask the running
// transfer to end (cancelRequested); the window reports every close (closed) so each flow
// can enable what its window stood in front of.
class TransferProgressWindow : public QDialog {
    Q_OBJECT
  public:
    // Which transfer the window shows; it gives the window's object name and caption.
    enum class Purpose {
        Recall,       // "fmProcess"
        AllPresets,   // "formupdown", its bar "updownpb"
        SinglePreset, // "fmSingleProcess"
    };
    explicit TransferProgressWindow(Purpose purpose, QWidget* parent = nullptr);

    static constexpr int ClientWidth = 547;
    static constexpr int ClientHeight = 52;

    QProgressBar* progress() const { return bar; }
    QLabel* status() const { return statusLine; }
    QPushButton* cancelButton() const { return cancel; }

    void setStatusText(const QString& text);
    void setProgress(int value, int maximum);
    // Shows the window, centred on the screen unless told to keep its place, and brings it
    // to the front.
    void showInFront();
    void setCentred(bool centred) { centre = centred; }
    bool centred() const { return centre; }
    // Closes the window without asking the transfer to end (the transfer ended itself).
    void closeQuietly();

  signals:
    void cancelRequested();
    void closed();

  protected:
    void reject() override;
    void done(int result) override;

  private:
    QProgressBar* bar = nullptr;
    QLabel* statusLine = nullptr;
    QPushButton* cancel = nullptr;
    bool centre = true;
    bool quiet = false;
};
