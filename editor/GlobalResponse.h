#pragma once

#include <QColor>
#include <QObject>

class LFFt;
class QWidget;
class TfmXover418Form;

// The "Global" page: the summed response of all eight channels on one plot LFFt9, each in
// its own colour (curve number = channel), with a legend above the plot and two check boxes
// below it that leave the input equalisers ("INCLUDE INPUTEQ") or the output filters
// ("INCLUDE  OUTPUTEQ") out of the picture, drawing their curves flat. The page only shows.
class GlobalResponse : public QObject {
  public:
    static constexpr int PlotWidth = 759;
    static constexpr int PlotHeight = 388;

    GlobalResponse(TfmXover418Form& form, QWidget* page);

    // Redraws the curve of channel 0..7 on the global plot: the sum of the channel's slots,
    // or flat when its check box is clear.
    void DrawGlobalCurve(int channel);

    // The check boxes' handlers: the input curves, the output curves again.
    void ckInputEqClick();
    void ckOutputEqClick();

    LFFt* plot() const { return LFFt9; }
    // The curve colour of channel 0..7 (also its legend colour).
    static QColor CurveColour(int channel);

  private:
    void buildLegend(QWidget* parent, class QBoxLayout* into);

    TfmXover418Form& form;
    QWidget* page;
    LFFt* LFFt9 = nullptr;
};
