#include "MeasurementFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

// One field as a finite number: the whole field must be the number ("85.2dB" is not one).
bool parseNumber(const char* begin, const char* end, double& value) {
    if (begin < end && *begin == '+') ++begin;
    if (begin == end) return false;
    const auto r = std::from_chars(begin, end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// Up to three leading numeric fields of one line; the count of leading fields that are
// numbers, stopping at the first that is not.
int leadingNumbers(const char* p, const char* end, double (&values)[3]) {
    int count = 0;
    while (count < 3) {
        while (p < end && isSeparator(*p))
            ++p;
        if (p == end) break;
        const char* start = p;
        while (p < end && !isSeparator(*p))
            ++p;
        if (!parseNumber(start, p, values[count])) break;
        ++count;
    }
    return count;
}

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
        double v[3] = {0, 0, 0};
        const int n = (first < lineEnd && *first != '*') ? leadingNumbers(first, lineEnd, v) : 0;
        if (n >= 2 && v[0] > 0) {
            if (!m.freq.empty() && !(v[0] > m.freq.back())) {
                r.message = QStringLiteral("Line %1: the frequency %2 does not rise above the %3 "
                                           "of line %4")
                                .arg(lineNumber)
                                .arg(hz(v[0]), hz(m.freq.back()))
                                .arg(lastDataLine);
                r.measurement = Measurement{};
                return r;
            }
            m.freq.push_back(v[0]);
            m.db.push_back(v[1]);
            m.phase.push_back(n >= 3 ? v[2] : 0.0);
            everyPhase = everyPhase && n >= 3;
            lastDataLine = lineNumber;
        } else if (first < lineEnd) {
            ++r.skippedLines;
        }
        // CR LF ends one line, as does a lone CR or LF.
        p = lineEnd;
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n' && (p == lineEnd || p[-1] == '\r')) ++p;
    }
    if (m.size() < 2) {
        r.message = m.empty() ? QStringLiteral("No measurement points: no line holds a frequency "
                                               "and a level")
                              : QStringLiteral("Only one measurement point (line %1): at least "
                                               "two are needed")
                                    .arg(lastDataLine);
        r.measurement = Measurement{};
        return r;
    }
    m.hasPhase = everyPhase;
    if (!everyPhase) std::fill(m.phase.begin(), m.phase.end(), 0.0);
    r.ok = true;
    return r;
}
