#pragma once

#include <QWidget>

#include <functional>

class QPainter;

// A box its owner paints: each paint event hands a painter on the box to onPaint. The box
// fills nothing itself, so it shows its parent's background wherever onPaint draws nothing.
class LPaintBox : public QWidget {
    Q_OBJECT
  public:
    explicit LPaintBox(QWidget* parent = nullptr) : QWidget(parent) {}

    std::function<void(LPaintBox* box, QPainter& painter)> onPaint;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
