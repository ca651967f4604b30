#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// An up/down stepper: two arrow buttons over a position in a range. A click moves the
// position by one within the range and reports which button was clicked.
class LUpDown : public QWidget {
    Q_OBJECT
  public:
    explicit LUpDown(QWidget* parent = nullptr);

    int Position() const { return position; }
    // Sets the position (clamped to the range) without reporting a click.
    void SetPosition(int p);
    void SetRange(int min, int max);
    int Min() const { return minimum; }
    int Max() const { return maximum; }
    int tag = 0;

    // Asked before a click moves the position, with the position the click would give (within
    // the range). Returning false refuses the change: the position stays and no click is
    // reported. Setting the position from the program never asks.
    std::function<bool(int newPosition)> Changing;

    // Does what a click on one of the buttons does.
    void Step(bool up);

    QToolButton* UpButton() const { return upButton; }
    QToolButton* DownButton() const { return downButton; }

  signals:
    void Click(bool up);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* upButton;
    QToolButton* downButton;
    int position = 0;
    int minimum = 0;
    int maximum = 100;
};
