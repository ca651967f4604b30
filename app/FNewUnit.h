#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The new-unit dialog: names the unit and gives its number (fixed at 1), then the main
// window opens the device overview for it.
class TNewUnit : public QDialog {
    Q_OBJECT
  public:
    // Shows an error to the operator; the default is a modal error box with an OK button.
    using MessageFn = std::function<void(const QString& text)>;

    explicit TNewUnit(QWidget* parent = nullptr);
    ~TNewUnit() override;

    // "OK": checks the unit number (digits only, 1 to 32) or shows
    // "The device must be between 1~32 !!" and stays open; else closes (closed() first),
    // remembers name and number and emits unitChosen.
    void btnOKClick();
    // The last accepted unit name and number (empty and 0 before the first "OK").
    QString unitName() const { return m_unitName; }
    int unitNumber() const { return m_unitNumber; }
    // The device overview window's caption for a unit: "<" + number + ">" + name.
    static QString OverviewCaption(int number, const QString& name);
    // Routes the error message elsewhere, e.g. to a test recorder.
    void setMessageHandler(MessageFn handler);

  signals:
    // The dialog was closed (OK, Cancel or the system menu): the main window enables
    // itself, its "&File" menu, "&New" and bnNew again.
    void closed();
    // "OK" accepted a unit: the main window applies its unit-chosen steps.
    void unitChosen(const QString& name, int number);

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    MessageFn m_message;
    QString m_unitName;
    int m_unitNumber = 0;

    QLabel* Label1 = nullptr;         // "Device Name :"
    QLineEdit* edName = nullptr;      // "Device1"
    QLabel* Label2 = nullptr;         // "Device ID:"
    QLineEdit* edID = nullptr;        // "1", disabled and read-only
    QPushButton* btnOK = nullptr;     // "OK"
    QPushButton* btnCancle = nullptr; // "Cancel"
};
