#include "TextFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// UTF-16 without a byte-order mark: the first characters are Latin, so every other byte is 0.
// Returns the encoding, or nothing when the bytes do not look so.
std::optional<QStringConverter::Encoding> markLessUtf16(const QByteArray& bytes) {
    const qsizetype n = std::min<qsizetype>(bytes.size(), 64) & ~qsizetype(1);
    if (n < 2) return std::nullopt;
    bool evenZero = true, oddZero = true;
    for (qsizetype i = 0; i < n; i += 2) {
        evenZero = evenZero && bytes[i] == 0 && bytes[i + 1] != 0;
        oddZero = oddZero && bytes[i] != 0 && bytes[i + 1] == 0;
    }
    if (oddZero) return QStringConverter::Utf16LE;
    if (evenZero) return QStringConverter::Utf16BE;
    return std::nullopt;
}

} // namespace

TextFile::Read TextFile::ReadFile(const QString& path, qint64 maxBytes) {
    Read r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = file.errorString();
        return r;
    }
    const auto tooLarge = [&r, maxBytes](qint64 size) {
        r.size = size;
        r.error = QStringLiteral("the file holds %1 bytes, more than the %2 KB such a text may "
                                 "hold: too large to be read")
                      .arg(size)
                      .arg(maxBytes / 1024);
    };
    if (file.size() > maxBytes) {
        tooLarge(file.size());
        return r;
    }
    // One byte more than allowed is asked for, so a file that grew since its size was taken
    // (or a device that has no size) is refused rather than cut.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        r.error = file.errorString();
        return r;
    }
    if (bytes.size() > maxBytes) {
        tooLarge(std::max(file.size(), qint64(bytes.size())));
        return r;
    }
    r.size = bytes.size();
    r.text = Decode(bytes);
    r.ok = true;
    return r;
}

QString TextFile::Decode(const QByteArray& bytes) {
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8) {
        const std::optional<QStringConverter::Encoding> wide = markLessUtf16(bytes);
        encoding = wide ? wide : QStringConverter::Utf8;
    }
    // UTF-32 marks are taken for what they say; everything else is UTF-8 or UTF-16.
    QStringDecoder decoder(*encoding);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

QStringList TextFile::Lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < n) lines << text.mid(start);
    return lines;
}

std::optional<double> TextFile::Number(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok); // blanks around the number are ignored
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString TextFile::Shortened(const QString& text, int maxChars) {
    if (text.size() <= maxChars) return text;
    qsizetype keep = std::max(0, maxChars - 1);
    // A character outside the basic plane is kept whole or left out, never cut in two.
    if (keep > 0 && text[keep - 1].isHighSurrogate()) --keep;
    return text.left(keep) + QChar(0x2026);
}
