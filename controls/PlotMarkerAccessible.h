#pragma once

#include <QAccessible>

class LFFt;

// What assistive technology reads of a response plot: the plot itself, whose actions move its
// chosen marker, and one child per reachable marker with the marker's name, its value ("1.02
// kHz, +3.0 dB") and the same actions for that marker. The actions ask the plot's owner to
// move the marker exactly as the arrow keys do.

// Installs the plot's accessibility (once per program).
void InstallPlotAccessibility();

// Tells assistive technology that a marker of the plot took the focus or changed its value.
void NotifyPlotMarker(LFFt* plot, int slot, QAccessible::Event event);

// Names of the actions beyond increase and decrease (gain up and down).
QString HigherFrequencyAction();
QString LowerFrequencyAction();
