/*
 * Reads a measurement export from disk or from memory into a Measurement. ReadFile opens the file,
 * caps its size and hands the bytes to Parse. Parse strips any byte-order mark, splits the text
 * into lines and lets NumberColumns read each line's leading numbers, while one DecimalMarks keeps
 * the decimal convention the same across data lines. The first ambiguous line, frequency that does
 * not rise or mixed decimal mark refuses the whole file; the points are then cleared, so a refused
 * Read carries only its message.
 */
#include "MeasurementFile.h"

#include "NumberColumns.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Up to ten significant digits, so 1000.5 reads "1000.5 Hz" in messages.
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
    // Decodes UTF-16 in byte pairs from byte 2 onward; an odd trailing byte is dropped. The bytes
    // FF FE 41 00 give "A".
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
    // Reading one byte past the limit lets a file of exactly kMaxFileBytes through, while any
    // larger one shows up in the size check below.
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
    // Parse replaces the whole Read, so source is set afterwards, and it is set on refused reads
    // too.
    r = Parse(contents);
    r.measurement.source = QFileInfo(path).absoluteFilePath();
    return r;
}

MeasurementFile::Read MeasurementFile::Parse(const QByteArray& contents) {
    Read r;
    const QByteArray bytes = plainBytes(contents);
    Measurement& m = r.measurement;
    // A rough estimate of one point per 24 bytes, shared by all three vectors.
    m.freq.reserve(size_t(bytes.size() / 24));
    m.db.reserve(m.freq.capacity());
    m.phase.reserve(m.freq.capacity());
    bool everyPhase = true;
    int lineNumber = 0, lastDataLine = 0;
    NumberColumns::DecimalMarks marks;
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
        while (first < lineEnd && NumberColumns::isSeparator(*first))
            ++first;
        NumberColumns::Line n;
        // A line whose first non-separator is "*" is a comment: n keeps count 0 and the line is
        // counted as skipped. Blank or separator-only lines are neither data nor skipped.
        if (first < lineEnd && *first != '*') n = NumberColumns::read(first, lineEnd);
        if (n.ambiguous)
            return refuse(QStringLiteral("Line %1: cannot tell whether its commas separate the "
                                         "values or mark decimals")
                              .arg(lineNumber));
        const double* v = n.values;
        // A point at 0 Hz or below fails this test and is counted as a skipped line, not refused.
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
            // A missing phase is stored as 0 until the end decides whether phases are kept.
            m.phase.push_back(n.count >= 3 ? v[2] : 0.0);
            everyPhase = everyPhase && n.count >= 3;
            lastDataLine = lineNumber;
        } else if (first < lineEnd) {
            ++r.skippedLines;
        }
        // CR LF ends one line, as does a lone CR or LF.
        p = lineEnd;
        if (p < end && *p == '\r') ++p;
        // "\r\n" ends one line, while "\n\n" or "\r\r" end two, the second of them empty.
        if (p < end && *p == '\n' && (p == lineEnd || p[-1] == '\r')) ++p;
    }
    if (m.size() < 2)
        return refuse(m.empty() ? QStringLiteral("No measurement points: no line holds a "
                                                 "frequency and a level")
                                : QStringLiteral("Only one measurement point (line %1): at least "
                                                 "two are needed")
                                      .arg(lastDataLine));
    m.hasPhase = everyPhase;
    // A single data line without a phase makes the whole measurement phase-less, and the phases
    // read elsewhere are zeroed.
    if (!everyPhase) std::fill(m.phase.begin(), m.phase.end(), 0.0);
    r.ok = true;
    return r;
}
