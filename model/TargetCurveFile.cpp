/*
 * Reads a house curve from a file or from bytes. It also gives the curve's level at any frequency.
 * ReadFile gets the decoded text through TextFile and passes it to Parse. Parse takes either CSV
 * columns named in a header or "frequency level" pairs split by NumberColumns, and keeps a point
 * only when its frequency rises strictly above the last. Any refusal returns an empty curve with a
 * message naming the line.
 */
#include "TargetCurveFile.h"

#include "NumberColumns.h"
#include "TextFile.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

bool isComment(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('*'));
}

// The columns of a CSV header naming "frequency" and "raw"; {-1, -1} when the line is no such
// header, {f, -1} when it names the frequency but no "raw".
std::pair<int, int> csvColumns(const QString& line) {
    const QStringList names = line.split(QLatin1Char(','));
    int f = -1, raw = -1;
    for (int k = 0; k < names.size(); ++k) {
        const QString n = names[k].trimmed().toLower();
        if (n == QLatin1String("frequency") && f < 0) f = k;
        if (n == QLatin1String("raw") && raw < 0) raw = k;
    }
    return {f, raw};
}

QString hz(double f) {
    return QString::number(f, 'g', 10) + QStringLiteral(" Hz");
}

} // namespace

// Example: freq {100, 1000}, db {0, 10} at f = 316.23 gives t = log(3.1623)/log(10) = 0.5, so the
// level is 5 dB.
double TargetCurve::LevelAt(double f) const {
    if (freq.empty()) return 0.0;
    // The negated comparisons also send a NaN frequency to the first level.
    if (!(f > freq.front())) return db.front();
    if (!(f < freq.back())) return db.back();
    // upper_bound finds the first frequency above f. Since f lies strictly between the ends, hi is
    // at least 1 and below the last index, so lo and hi are valid neighbours.
    const auto hi =
        std::size_t(std::distance(freq.begin(), std::upper_bound(freq.begin(), freq.end(), f)));
    const std::size_t lo = hi - 1;
    const double t = std::log(f / freq[lo]) / std::log(freq[hi] / freq[lo]);
    return (1.0 - t) * db[lo] + t * db[hi];
}

TargetCurveFile::Read TargetCurveFile::ReadFile(const QString& path) {
    Read r;
    const TextFile::Read text = TextFile::ReadFile(path, kMaxFileBytes);
    if (!text.ok) {
        r.message = QStringLiteral("Cannot read %1: %2").arg(path, text.error);
        return r;
    }
    // The decoded text is handed to Parse again as UTF-8, so Parse decodes it once more.
    r = Parse(text.text.toUtf8());
    // The source is set whether or not the parse succeeded.
    r.curve.source = QFileInfo(path).absoluteFilePath();
    return r;
}

TargetCurveFile::Read TargetCurveFile::Parse(const QByteArray& contents) {
    Read r;
    const QStringList lines = TextFile::Lines(TextFile::Decode(contents));
    NumberColumns::DecimalMarks marks;
    int freqColumn = 0, levelColumn = 1;
    bool csv = false, headerSeen = false;
    // Kept 1-based, like the line numbers in the messages.
    int lastDataLine = 0;
    TargetCurve& c = r.curve;
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        // Blank and "*" lines are skipped before the header test too, so a comment may come before
        // a CSV header.
        if (line.trimmed().isEmpty() || isComment(line)) continue;
        // Only the first meaningful line is tested as a header. When it names no "frequency"
        // column, it falls through and is read as data.
        if (!headerSeen) {
            headerSeen = true;
            const auto [f, raw] = csvColumns(line);
            if (f >= 0) {
                if (raw < 0) {
                    r.message =
                        QStringLiteral("Line %1: the header names no \"raw\" column").arg(n + 1);
                    return r;
                }
                csv = true;
                freqColumn = f;
                levelColumn = raw;
                continue;
            }
        }
        double f = 0, level = 0;
        if (csv) {
            const QStringList fields = line.split(QLatin1Char(','));
            // A row too short to reach both named columns is skipped, not refused.
            if (fields.size() <= std::max(freqColumn, levelColumn)) continue;
            // Each field a finite number as a whole.
            const std::optional<double> freqRead = TextFile::Number(fields[freqColumn]);
            const std::optional<double> levelRead = TextFile::Number(fields[levelColumn]);
            // Non-numbers and frequencies of 0 or below drop the row quietly.
            if (!freqRead || !levelRead || *freqRead <= 0) continue;
            f = *freqRead;
            level = *levelRead;
        } else {
            // "frequency level" read as a measurement's lines are: a comma between two digits
            // is a decimal comma where spaces or tabs separate the values ("1000<TAB>3,5" is
            // 3.5 dB, not 3), and the file writes its decimals one way.
            const QByteArray bytes = line.toUtf8();
            const char* first = bytes.constData();
            const char* const end = first + bytes.size();
            // Leading spaces or commas are passed over, so an indented line still starts with its
            // frequency.
            while (first < end && NumberColumns::isSeparator(*first))
                ++first;
            const NumberColumns::Line numbers = NumberColumns::read(first, end);
            if (numbers.ambiguous) {
                r.message = QStringLiteral("Line %1: cannot tell whether its commas separate the "
                                           "values or mark decimals")
                                .arg(n + 1);
                r.curve = TargetCurve{};
                return r;
            }
            // Fewer than two numbers, or a frequency not above 0 (NaN included), makes the line a
            // non-point that is skipped.
            if (numbers.count < 2 || !(numbers.values[0] > 0)) continue;
            // marks records the decimal style of each line; a non-empty text means this line
            // breaks the style the file has used so far.
            const QString mixed = marks.add(numbers, n + 1);
            if (!mixed.isEmpty()) {
                r.message = mixed;
                r.curve = TargetCurve{};
                return r;
            }
            f = numbers.values[0];
            level = numbers.values[1];
        }
        // Exactly ±100 dB is still accepted; only levels beyond it are refused.
        if (std::fabs(level) > TargetCurve::kMaxLevelDb) {
            r.message = QStringLiteral("Line %1: the level %2 dB is beyond ±%3 dB: not a house "
                                       "curve")
                            .arg(n + 1)
                            .arg(level)
                            .arg(TargetCurve::kMaxLevelDb);
            r.curve = TargetCurve{};
            return r;
        }
        // Example: points at 100, 200 and then 200 Hz refuse the third line, naming the line that
        // held the earlier 200 Hz.
        if (!c.freq.empty() && !(f > c.freq.back())) {
            r.message = QStringLiteral("Line %1: the frequency %2 does not rise above the %3 of "
                                       "line %4")
                            .arg(n + 1)
                            .arg(hz(f), hz(c.freq.back()))
                            .arg(lastDataLine);
            r.curve = TargetCurve{};
            return r;
        }
        c.freq.push_back(f);
        c.db.push_back(level);
        lastDataLine = n + 1;
    }
    // A file holding only comments, or rows that were all skipped, ends here with ok still false.
    if (c.empty()) {
        r.message = QStringLiteral("No point of a house curve: no line holds a frequency and a "
                                   "level");
        return r;
    }
    r.ok = true;
    return r;
}
