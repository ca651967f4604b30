#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TfmXover418Form;

// The preset-name dialog of the preset strip: asks for the name a user preset is stored
// under and stores the editor's state as that preset. Created once at start-up and only
// shown and hidden; every load from the model puts the current preset's name in its box.
class TfmStroreName : public QDialog {
    Q_OBJECT
  public:
    static constexpr int NameLength = 11;

    explicit TfmStroreName(QWidget* parent = nullptr);

    // The editor whose state is stored (and whose strip shows the result). Not owned.
    void setEditor(TfmXover418Form* editor) { fmXover418Form = editor; }

    QLineEdit* nameBox() const { return edName; }
    QPushButton* okButton() const { return btnOK; }
    QPushButton* cancelButton() const { return bnCancel; }

    // The preset number (10..69) the name is stored under; the strip sets it before showing
    // the dialog.
    int targetPreset = -1;

    // Shows the dialog on top of the editor, centred over it.
    void showOverEditor();

    // Stores the editor's state as user preset targetPreset under the trimmed name, then
    // closes; an empty or over-long name stores nothing.
    void btnOKClick();
    void bnCancelClick() { close(); }

    // The overview caption names the current preset.
    void WriteCurrentPreset(const QString& text);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void storeAs(int n, const QString& name);

    QMetaObject::Connection storeEnded; // the store under way's end

    TfmXover418Form* fmXover418Form = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* bnCancel = nullptr;
};
