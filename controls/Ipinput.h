#pragma once

#include <QFrame>
#include <QString>

#include <array>

class QLineEdit;

// A four-field IPv4 address entry: each field takes 0 to 255, typed digits only; a period
// or a full field moves on to the next field, backspace in an empty field moves back.
class TIPInput : public QFrame {
    Q_OBJECT
  public:
    // Creates the control as a visible child of parent at (x, y), width × height pixels.
    TIPInput(int x, int y, int width, int height, QWidget* parent);
    ~TIPInput() override;

    // Shows the dotted address text, first number in the first field. Text that is not a
    // dotted IPv4 address leaves every field blank.
    void SetAddress(const QString& text);
    // The four fields as dotted decimal text without leading zeros; a blank field reads 0.
    QString GetAddress() const;
    // True while every field is blank (nothing to read).
    bool isBlank() const;
    // Field i (0..3), for focus handling and tests.
    QLineEdit* field(int i) const { return m_fields.at(static_cast<size_t>(i)); }

  signals:
    // Some field's text was changed by the operator.
    void addressEdited();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int indexOf(QObject* watched) const;
    void focusField(int i, bool selectAll);

    std::array<QLineEdit*, 4> m_fields{};
};
