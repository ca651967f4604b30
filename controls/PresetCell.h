#pragma once

#include <QLabel>

#include <functional>

// One cell of a preset strip: a small captioned square that works as a button. A click is
// the owner's to handle (it watches the cell's mouse events); with the keyboard focus, Space
// or Enter reports activated(), Left / Right move the focus to the neighbouring cell and Home
// / End to the first and last. Of the cells of one parent only the one that last had the
// focus is a Tab stop, so Tab passes the strip in one step.
//
// To assistive technology the cell is a button whose press action reports activated(), named
// by its accessible name (which starts with the caption) and described by describe(): what
// the preset holds ("stored", "empty") and whether it is the current one.
class PresetCell : public QLabel {
    Q_OBJECT
  public:
    explicit PresetCell(const QString& caption, QWidget* parent = nullptr);

    // The words that describe the cell now; unset, the widget's own description.
    std::function<QString()> describe;
    QString description() const;

    // What Space, Enter and the press action do.
    void activate() { emit activated(); }

  signals:
    void activated();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool moveFocus(bool forward);
    void focusEnd(bool last);
    QList<PresetCell*> siblings() const;
};
