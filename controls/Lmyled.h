#pragma once

#include <QColor>
#include <QWidget>

// An LED indicator: an ellipse 30 x 20 pixels placed at the top of its host panel, drawn in
// onColor when on and offColor when off.
class LMyLed : public QWidget {
    Q_OBJECT
  public:
    static constexpr int LedWidth = 30;
    static constexpr int LedHeight = 20;

    // Makes the LED on the host panel in offColor and shows it.
    LMyLed(QWidget* host, const QColor& onColor, const QColor& offColor);

    void SetOn(bool on);
    // True when the shape's colour equals onColor (so always true when both colours match).
    bool IsOn() const { return shapeColor == onColor; }

    QColor color() const { return shapeColor; }
    QColor OnColor() const { return onColor; }
    QColor OffColor() const { return offColor; }

    QSize sizeHint() const override { return {LedWidth, LedHeight}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor onColor;
    QColor offColor;
    QColor shapeColor;
};
