#pragma once

#include <QColor>
#include <QSlider>

// A vertical track bar drawn with a coloured thumb. LineLength is the distance a click on the
// track moves the thumb (the page step); ThumbLength is the thumb's size across the track.
// The minimum is at the top, as the editor's gain and delay bars expect.
class TColorTrackBar : public QSlider {
    Q_OBJECT
  public:
    explicit TColorTrackBar(QWidget* parent = nullptr);

    QColor ThumbColor() const { return thumbColor; }
    void SetThumbColor(const QColor& c);
    int LineLength() const { return lineLength; }
    void SetLineLength(int n);
    int ThumbLength() const { return thumbLength; }
    void SetThumbLength(int n);

    // The thumb rectangle on the control.
    QRect ThumbRect() const;

    // The black line painted across the thumb: 18 pixels at 5 rows above the thumb's bottom
    // edge for thumbs 18..20 pixels long, otherwise 13 pixels at 4 rows above it.
    struct ThumbLine {
        int length;
        int rowsAboveBottom;
    };
    static ThumbLine ThumbLineFor(int thumbLength);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int thumbAlong() const;
    int valueAt(int y) const;

    QColor thumbColor{0xFF, 0x00, 0x00};
    int lineLength = 10;
    int thumbLength = 20;
    bool dragging = false;
    int dragOffset = 0;
};
