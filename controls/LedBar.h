#pragma once

#include <QColor>
#include <QVector>
#include <QWidget>

// A vertical bar of LED segments for level meters. Segment 1 is at the bottom; position p
// (0 .. the segment count) lights segments 1..p in their own colours, the others show a dark
// shade of theirs. A bar of one segment is a lamp: position 1 lit, 0 dark.
// Assistive technology reads a bar's value as valueWords gives it.
class LedBar : public QWidget {
    Q_OBJECT
  public:
    // One colour per segment, bottom first.
    explicit LedBar(QVector<QColor> segmentColors, QWidget* parent = nullptr);

    int segmentCount() const { return int(colors.size()); }
    int position() const { return pos; }
    int maximum() const { return segmentCount(); }
    // Clamped to 0 .. the segment count.
    void setPosition(int p);
    // Whether segment k (1 = bottom) is lit.
    bool isLit(int k) const { return k >= 1 && k <= pos; }
    QColor segmentColor(int k) const;
    // The colour segment k shows now: its own when lit, the dark shade otherwise.
    QColor shownColor(int k) const;
    // The rectangle of segment k on the widget.
    QRect segmentRect(int k) const;

    QSize sizeHint() const override;

    // A bar's value in words: "3 of 6" lit segments; a lamp reads "On" or "Off".
    static QString valueWords(int position, int segments);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVector<QColor> colors;
    int pos = 0;
};
