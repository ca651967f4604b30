// The pointer on a channel plot in end-to-end tests: mouse events sent straight to the plot,
// and the pixel of a plot value.
#pragma once

#include "FFTDraw.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>

inline void plotMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The pixel of plot values (u, dB) on a channel plot.
inline QPoint pixelOf(const LFFt* plot, double u, double dB) {
    const QRect r = plot->PlotRect();
    const double x = (u - plot->XMin()) / (plot->XMax() - plot->XMin()) * plot->GetPlotWidth();
    const double rows = (plot->YMax() - dB) / (plot->YMax() - plot->YMin());
    return {r.left() + int(std::lround(x)), r.top() + int(std::ceil(rows * plot->GetPlotHeight()))};
}
