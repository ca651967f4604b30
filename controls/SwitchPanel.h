#pragma once

#include <QColor>
#include <QFrame>

// A captioned panel that works as a switch: its bevel is raised (off) or lowered (on). A
// click with the left button, or Space / Enter while it has the focus, reports clicked();
// the panel does not change its own state, so the owner decides what a click means (the
// editor's mute panels, the preset strip's "Bypass", "Recall" and "Store") and sets the
// bevel and, where it wants one, the face colour.
//
// To assistive technology the panel is a button named by its caption, with a press action
// that does what a click does and a checked state that follows the bevel (lowered = checked).
class SwitchPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption)
    Q_PROPERTY(bool checked READ isLowered)
  public:
    explicit SwitchPanel(const QString& caption = {}, QWidget* parent = nullptr);

    QString caption() const { return text; }
    void setCaption(const QString& caption);

    // Lowered = on, raised = off (inner and outer bevel change together).
    bool isLowered() const { return lowered; }
    void setLowered(bool on);

    // The colour of the face; an invalid colour means the toolkit's button face.
    QColor faceColor() const;
    void setFaceColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What a click does: reports clicked() (the press action of assistive technology).
    void click() { emit clicked(); }

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString text;
    QColor face;
    bool lowered = false;
    bool pressed = false;
};
