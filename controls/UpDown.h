#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// An up/down stepper: two arrow buttons over a position in a range. A click moves the
// position by one within the range and reports which button was clicked.
//
// The stepper takes no keyboard focus of its own: the text box it belongs to is its buddy,
// and while the box has the focus the arrow keys step by one and Page Up / Page Down by
// PageStep. To assistive technology the stepper is a spin box with increase and decrease
// actions and its position as value (read as valueText gives it, when set).
class LUpDown : public QWidget {
    Q_OBJECT
  public:
    static constexpr int PageStep = 10;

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

    // How the position reads to assistive technology ("-12.0dB" rather than 156).
    std::function<QString(int position)> valueText;

    // Does what a click on one of the buttons does.
    void Step(bool up);
    // Moves by count positions as one change (Page Up / Page Down): asked and reported once;
    // at an end of the range it stops there, and a move that gives the same position does
    // nothing.
    void StepBy(int count);

    // The box whose keys step this stepper (Up, Down, Page Up, Page Down).
    void setBuddy(QWidget* box);
    QWidget* buddy() const { return buddyBox; }

    QToolButton* UpButton() const { return upButton; }
    QToolButton* DownButton() const { return downButton; }

  signals:
    void Click(bool up);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QToolButton* upButton;
    QToolButton* downButton;
    QWidget* buddyBox = nullptr;
    int position = 0;
    int minimum = 0;
    int maximum = 100;
};
