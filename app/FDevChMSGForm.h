#pragma once

#include <QDialog>

// The empty message window "System Message Changed": created at start, never shown by
// the program; a mouse press on it closes it.
class TDevChMSGForm : public QDialog {
    Q_OBJECT
  public:
    explicit TDevChMSGForm(QWidget* parent = nullptr);
    ~TDevChMSGForm() override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};
