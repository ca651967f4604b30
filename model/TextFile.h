// Text files that other programs write (filter settings, measurements), read whole: a size
// limit checked before anything is read, the encodings Windows and Unix editors save in, and
// the three line ends. Messages that quote such a text shorten what they quote.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TextFile {
  public:
    struct Read {
        bool ok = false;
        QString text;  // the decoded text when ok
        QString error; // why the file was not read, in words for a message
        qint64 size = 0;
    };

    // Reads the whole file and decodes it. A file of more than maxBytes is refused and never
    // read in part, also when it grows while it is read.
    static Read ReadFile(const QString& path, qint64 maxBytes);

    // The text of a file's bytes: UTF-8, with or without its byte-order mark, or UTF-16 in
    // either byte order with its byte-order mark (as Windows editors save "Unicode"). UTF-16
    // without a mark is recognised by its zero bytes: UTF-8 text holds none. The byte-order
    // mark is not part of the text.
    static QString Decode(const QByteArray& bytes);

    // The text's lines, ended by CR LF, LF or a lone CR; a final line end adds no empty line.
    static QStringList Lines(const QString& text);

    // Outside text quoted in a message: at most maxChars characters, a longer text cut and
    // ended with "…".
    static QString Shortened(const QString& text, int maxChars = 24);

    // A number written as the whole of a text (blanks around it allowed, "1.5k" or "85.2dB"
    // are not numbers); nothing for anything else, infinities and NaN too.
    static std::optional<double> Number(const QString& text);
};
