#include "MeasurementFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Spaces, tabs and semicolons always separate values; a comma does too, except where a line
// that separates its values with the others writes its decimals with a comma.
bool isWideSeparator(char c) {
    return c == ' ' || c == '\t' || c == ';';
}

bool isSeparator(char c) {
    return isWideSeparator(c) || c == ',';
}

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

// The leading numbers of one line (up to three: frequency, level, phase), stopping at the first
// field that is not one, and what its commas and points were: the file must write all its
// decimals one way.
struct LineNumbers {
    int count = 0;
    double values[3] = {0, 0, 0};
    bool ambiguous = false;      // its commas could separate the values or mark decimals
    bool decimalComma = false;   // a number read has a decimal comma
    bool decimalPoint = false;   // a number read has a decimal point
    bool commaSeparator = false; // a comma separates two of the numbers read
};

// Fields split at every separator, commas included.
LineNumbers commaSeparated(const char* p, const char* end) {
    LineNumbers n;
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
LineNumbers wideSeparated(const char* p, const char* end) {
    LineNumbers n;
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

// The line's numbers. Commas separate values where they alone do ("1000,85.2,-12.5",
// "1000,5,3"); where spaces, tabs or semicolons separate the values, a comma between two
// digits is a decimal comma ("100,0<TAB>80,5"). A line that could be read either way and
// gives numbers one way is marked ambiguous.
LineNumbers lineNumbers(const char* first, const char* lineEnd) {
    const LineNumbers bySeparators = commaSeparated(first, lineEnd);
    const char* last = lineEnd;
    while (last > first && isSeparator(last[-1]))
        --last;
    if (!hasInnerComma(first, last) || std::find_if(first, last, isWideSeparator) == last)
        return bySeparators;
    LineNumbers byDecimals = wideSeparated(first, last);
    if (!byDecimals.ambiguous && byDecimals.count >= 2) return byDecimals;
    byDecimals.ambiguous = byDecimals.count >= 2 || bySeparators.count >= 2;
    byDecimals.count = 0;
    return byDecimals;
}

// How the data lines so far wrote their decimals and separated their values. A file that
// writes decimals with a comma on one line, and with a point or with commas between values on
// another, cannot be read one way and is refused.
class DecimalMarks {
  public:
    // Empty, or why this data line does not fit the ones before it.
    QString add(const LineNumbers& n, int line) {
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

  private:
    int commaLine = 0;     // the first line with a decimal comma
    int pointLine = 0;     // the first line with a decimal point
    int separatorLine = 0; // the first line with commas between its values
};

QString hz(double f) {
    return QString::number(f, 'g', 10) + QStringLiteral(" Hz");
}

// The contents as UTF-8 bytes without a byte-order mark.
QByteArray plainBytes(const QByteArray& contents) {
    const auto starts = [&contents](const char* mark, int n) {
        return contents.size() >= n && std::memcmp(contents.constData(), mark, size_t(n)) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3)) return contents.mid(3);
    const bool le = starts("\xFF\xFE", 2), be = starts("\xFE\xFF", 2);
    if (!le && !be) return contents;
    QString text;
    text.reserve((contents.size() - 2) / 2);
    const auto* b = reinterpret_cast<const uchar*>(contents.constData());
    for (qsizetype i = 2; i + 1 < contents.size(); i += 2)
        text.append(
            QChar(le ? char16_t(b[i] | (b[i + 1] << 8)) : char16_t((b[i] << 8) | b[i + 1])));
    return text.toUtf8();
}

} // namespace

MeasurementFile::Read MeasurementFile::ReadFile(const QString& path) {
    Read r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.message = QStringLiteral("Cannot open %1: %2").arg(path, f.errorString());
        return r;
    }
    const QByteArray contents = f.read(kMaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        r.message = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return r;
    }
    // Checked on what was read: a device or pipe reports no size beforehand.
    if (contents.size() > kMaxFileBytes) {
        r.message = QStringLiteral("%1 is larger than %2 MB: not a measurement export")
                        .arg(path)
                        .arg(kMaxFileBytes / (1024 * 1024));
        return r;
    }
    r = Parse(contents);
    r.measurement.source = QFileInfo(path).absoluteFilePath();
    return r;
}

MeasurementFile::Read MeasurementFile::Parse(const QByteArray& contents) {
    Read r;
    const QByteArray bytes = plainBytes(contents);
    Measurement& m = r.measurement;
    m.freq.reserve(size_t(bytes.size() / 24));
    m.db.reserve(m.freq.capacity());
    m.phase.reserve(m.freq.capacity());
    bool everyPhase = true;
    int lineNumber = 0, lastDataLine = 0;
    DecimalMarks marks;
    const auto refuse = [&r](const QString& message) {
        r.message = message;
        r.measurement = Measurement{};
        return r;
    };
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        ++lineNumber;
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        const char* first = p;
        while (first < lineEnd && isSeparator(*first))
            ++first;
        LineNumbers n;
        if (first < lineEnd && *first != '*') n = lineNumbers(first, lineEnd);
        if (n.ambiguous)
            return refuse(QStringLiteral("Line %1: cannot tell whether its commas separate the "
                                         "values or mark decimals")
                              .arg(lineNumber));
        const double* v = n.values;
        if (n.count >= 2 && v[0] > 0) {
            if (!m.freq.empty() && !(v[0] > m.freq.back()))
                return refuse(QStringLiteral("Line %1: the frequency %2 does not rise above the "
                                             "%3 of line %4")
                                  .arg(lineNumber)
                                  .arg(hz(v[0]), hz(m.freq.back()))
                                  .arg(lastDataLine));
            const QString mixed = marks.add(n, lineNumber);
            if (!mixed.isEmpty()) return refuse(mixed);
            m.freq.push_back(v[0]);
            m.db.push_back(v[1]);
            m.phase.push_back(n.count >= 3 ? v[2] : 0.0);
            everyPhase = everyPhase && n.count >= 3;
            lastDataLine = lineNumber;
        } else if (first < lineEnd) {
            ++r.skippedLines;
        }
        // CR LF ends one line, as does a lone CR or LF.
        p = lineEnd;
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n' && (p == lineEnd || p[-1] == '\r')) ++p;
    }
    if (m.size() < 2)
        return refuse(m.empty() ? QStringLiteral("No measurement points: no line holds a "
                                                 "frequency and a level")
                                : QStringLiteral("Only one measurement point (line %1): at least "
                                                 "two are needed")
                                      .arg(lastDataLine));
    m.hasPhase = everyPhase;
    if (!everyPhase) std::fill(m.phase.begin(), m.phase.end(), 0.0);
    r.ok = true;
    return r;
}
