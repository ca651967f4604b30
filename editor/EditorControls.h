#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

// Small pieces the editor's pages share: the number at the end of a control's name and the
// read-only boxes that show a value or a channel name.
namespace EditorControls {

// The last character of the control's name as a digit (the channel or output number that a
// family handler works with), or -1 when it is not a digit.
int lastDigit(const QObject* control);

// The yellow of the value boxes (gain and delay texts).
inline QColor valueBoxColor() {
    return {0xFF, 0xFF, 0x00};
}

// A read-only text box with the yellow value background; typed keys change nothing.
QLineEdit* makeValueBox(QWidget* parent, const QString& name, const QString& accessible,
                        int maxLength = 0);

// A read-only box that shows a channel's name.
QLineEdit* makeNameBox(QWidget* parent, const QString& name, int channel);

// The name of a channel's name box on a page: prefix "g" (Gains), "d" (Delays) or "ch"
// (channel page) followed by "InAed", "InBed" or "OBed" and the output number.
QString nameBoxName(const char* prefix, int channel);
} // namespace EditorControls
