#include "NumberColumns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace NumberColumns {

namespace {

// Spaces, tabs and semicolons always separate values.
bool isWideSeparator(char c) {
    return c == ' ' || c == '\t' || c == ';';
}

} // namespace

// A comma does too, except where a line that separates its values with the others writes its
// decimals with a comma.
bool isSeparator(char c) {
    return isWideSeparator(c) || c == ',';
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One field as a finite number: the whole field must be the number ("85.2dB" is not one). With
// decimalComma a single comma in the field is its decimal mark ("80,5" is 80.5).
bool parseNumber(const char* begin, const char* end, double& value, bool decimalComma = false) {
    if (begin < end && *begin == '+') ++begin;
    if (begin == end) return false;
    if (decimalComma) {
        std::string field(begin, end);
        const size_t comma = field.find(',');
        if (comma == std::string::npos) return parseNumber(begin, end, value);
        if (field.find_first_of(",.", comma + 1) != std::string::npos ||
            field.find('.') < comma)
            return false;
        field[comma] = '.';
        return parseNumber(field.data(), field.data() + field.size(), value);
    }
    const auto r = std::from_chars(begin, end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// Fields split at every separator, commas included.
Line commaSeparated(const char* p, const char* end) {
    Line n;
    const char* lineStart = p;
    const char* lastEnd = p;
    while (n.count < 3) {
        while (p < end && isSeparator(*p))
            ++p;
        if (p == end) break;
        const char* start = p;
        while (p < end && !isSeparator(*p))
            ++p;
        if (!parseNumber(start, p, n.values[n.count])) break;
        n.decimalPoint = n.decimalPoint || std::find(start, p, '.') != p;
        lastEnd = p;
        ++n.count;
    }
    n.commaSeparator = n.count >= 2 && std::find(lineStart, lastEnd, ',') != lastEnd;
    return n;
}

// Fields split at spaces, tabs and semicolons, a comma inside a field its decimal mark. A number
// with a comma at its edge ("1000,5, 3") has a comma that separates values: then the line's
// commas cannot be told apart.
Line wideSeparated(const char* p, const char* end) {
    Line n;
    while (p < end && n.count < 3) {
        while (p < end && isWideSeparator(*p))
            ++p;
        if (p == end) break;
        const char* start = p;
        while (p < end && !isWideSeparator(*p))
            ++p;
        const char* s = start;
        const char* e = p;
        while (s < e && *s == ',')
            ++s;
        while (e > s && e[-1] == ',')
            --e;
        if (s != start || e != p) {
            double unused = 0;
            n.ambiguous = parseNumber(s, e, unused, true);
            break;
        }
        if (!parseNumber(start, p, n.values[n.count], true)) break;
        n.decimalComma = n.decimalComma || std::find(start, p, ',') != p;
        n.decimalPoint = n.decimalPoint || std::find(start, p, '.') != p;
        ++n.count;
    }
    return n;
}

// A comma with a digit on each side: the only comma that may be a decimal one.
bool hasInnerComma(const char* p, const char* end) {
    for (const char* c = p + 1; c + 1 < end; ++c)
        if (*c == ',' && isDigit(c[-1]) && isDigit(c[1])) return true;
    return false;
}

} // namespace

Line read(const char* first, const char* lineEnd) {
    const Line bySeparators = commaSeparated(first, lineEnd);
    const char* last = lineEnd;
    while (last > first && isSeparator(last[-1]))
        --last;
    if (!hasInnerComma(first, last) || std::find_if(first, last, isWideSeparator) == last)
        return bySeparators;
    Line byDecimals = wideSeparated(first, last);
    if (!byDecimals.ambiguous && byDecimals.count >= 2) return byDecimals;
    byDecimals.ambiguous = byDecimals.count >= 2 || bySeparators.count >= 2;
    byDecimals.count = 0;
    return byDecimals;
}

QString DecimalMarks::add(const Line& n, int line) {
    const auto refusal = [line](const char* text, int other) {
        return QStringLiteral("Line %1 %2 line %3")
            .arg(line)
            .arg(QLatin1String(text))
            .arg(other);
    };
    if (n.decimalComma && n.decimalPoint)
        return QStringLiteral("Line %1 writes decimals both with a comma and with a point")
            .arg(line);
    if (n.decimalComma) {
        if (separatorLine != 0)
            return refusal("writes decimals with a comma, but", separatorLine) +
                   QStringLiteral(" separates values with commas");
        if (pointLine != 0)
            return refusal("writes decimals with a comma, but", pointLine) +
                   QStringLiteral(" with a point");
        if (commaLine == 0) commaLine = line;
        return {};
    }
    if (commaLine != 0 && n.commaSeparator)
        return refusal("separates values with commas, but", commaLine) +
               QStringLiteral(" writes decimals with a comma");
    if (commaLine != 0 && n.decimalPoint)
        return refusal("writes decimals with a point, but", commaLine) +
               QStringLiteral(" with a comma");
    if (n.commaSeparator && separatorLine == 0) separatorLine = line;
    if (n.decimalPoint && pointLine == 0) pointLine = line;
    return {};
}

} // namespace NumberColumns
