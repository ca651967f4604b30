// The numbers at the start of a line of a text export (a measurement, a house curve): values
// separated by spaces, tabs, semicolons or commas, with decimals written with a point or, where
// the values are separated otherwise, with a comma. Shared by the readers of such files so that
// they read "100,0<TAB>80,5" alike.
#pragma once

#include <QString>

namespace NumberColumns {

// Spaces, tabs, semicolons and commas separate values (a comma not always: see read()).
bool isSeparator(char c);

// The leading numbers of one line (up to three: frequency, level, phase), stopping at the first
// field that is not one, and what its commas and points were: the file must write all its
// decimals one way.
struct Line {
    int count = 0;
    double values[3] = {0, 0, 0};
    bool ambiguous = false;      // its commas could separate the values or mark decimals
    bool decimalComma = false;   // a number read has a decimal comma
    bool decimalPoint = false;   // a number read has a decimal point
    bool commaSeparator = false; // a comma separates two of the numbers read
};

// The line's numbers. Commas separate values where they alone do ("1000,85.2,-12.5",
// "1000,5,3"); where spaces, tabs or semicolons separate the values, a comma between two
// digits is a decimal comma ("100,0<TAB>80,5"). A line that could be read either way and
// gives numbers one way is marked ambiguous.
Line read(const char* first, const char* lineEnd);

// How the data lines so far wrote their decimals and separated their values. A file that
// writes decimals with a comma on one line, and with a point or with commas between values on
// another, cannot be read one way and is refused.
class DecimalMarks {
  public:
    // Empty, or why this data line does not fit the ones before it.
    QString add(const Line& n, int line);

  private:
    int commaLine = 0;     // the first line with a decimal comma
    int pointLine = 0;     // the first line with a decimal point
    int separatorLine = 0; // the first line with commas between its values
};

} // namespace NumberColumns
