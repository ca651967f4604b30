#include "JsonDuplicateKeys.h"

#include <QString>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// One object or array open at the scanner's position.
struct Open {
    bool object = false;
    QString where;          // its path in the document, "" for the document itself
    bool expectKey = false; // in an object: the next string is a key
    QString key;            // in an object: the key of the value being read
    int index = 0;          // in an array: the 0-based index of the value being read
    std::map<QString, std::pair<QString, int>> keys; // folded key -> (key as written, line)
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the string whose opening quote is at pos; pos ends after the closing quote.
QString readString(const QByteArray& text, qsizetype& pos) {
    QString out;
    QByteArray run; // undecoded UTF-8 bytes since the last escape
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
        const char c = text[pos++];
        if (c != '\\') {
            run.append(c);
            continue;
        }
        out += QString::fromUtf8(run);
        run.clear();
        if (pos >= text.size()) break;
        const char e = text[pos++];
        switch (e) {
        case 'b':
            out += QChar(u'\b');
            break;
        case 'f':
            out += QChar(u'\f');
            break;
        case 'n':
            out += QChar(u'\n');
            break;
        case 'r':
            out += QChar(u'\r');
            break;
        case 't':
            out += QChar(u'\t');
            break;
        case 'u': {
            // One UTF-16 unit; a surrogate pair is two escapes and joins in the QString.
            int unit = 0;
            for (int k = 0; k < 4 && pos < text.size(); ++k)
                unit = unit * 16 + std::max(0, hexDigit(text[pos++]));
            out += QChar(char16_t(unit));
            break;
        }
        default:
            out += QLatin1Char(e); // \" \\ \/
        }
    }
    out += QString::fromUtf8(run);
    ++pos; // the closing quote
    return out;
}

QString linesText(int first, int second) {
    return first == second ? QStringLiteral("both on line %1").arg(first)
                           : QStringLiteral("lines %1 and %2").arg(first).arg(second);
}

} // namespace

QStringList JsonDuplicateKeys::Find(const QByteArray& json) {
    QStringList found;
    std::vector<Open> open;
    int line = 1;
    qsizetype pos = json.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The path of a value that starts now inside the innermost open object or array.
    const auto childWhere = [&open]() {
        if (open.empty()) return QString();
        const Open& o = open.back();
        const QString part = o.object ? o.key : QString::number(o.index + 1);
        return o.where.isEmpty() ? part : o.where + QLatin1Char('.') + part;
    };
    while (pos < json.size()) {
        const char c = json[pos];
        if (c == '\n' || (c == '\r' && (pos + 1 >= json.size() || json[pos + 1] != '\n'))) ++line;
        if (c == '{' || c == '[') {
            Open o;
            o.object = c == '{';
            o.expectKey = o.object;
            o.where = childWhere();
            open.push_back(std::move(o));
            ++pos;
        } else if (c == '}' || c == ']') {
            if (!open.empty()) open.pop_back();
            ++pos;
        } else if (c == ',') {
            if (!open.empty()) {
                if (open.back().object)
                    open.back().expectKey = true;
                else
                    ++open.back().index;
            }
            ++pos;
        } else if (c == '"') {
            const QString s = readString(json, pos);
            if (open.empty() || !open.back().object || !open.back().expectKey) continue;
            Open& o = open.back();
            o.expectKey = false;
            o.key = s;
            const auto [it, added] = o.keys.emplace(s.toCaseFolded(), std::make_pair(s, line));
            if (added) continue;
            const QString where = o.where.isEmpty() ? QStringLiteral("the document") : o.where;
            const auto& [firstKey, firstLine] = it->second;
            found << (firstKey == s
                          ? QStringLiteral("%1: the key \"%2\" is given twice (%3)")
                                .arg(where, s, linesText(firstLine, line))
                          : QStringLiteral("%1: the key \"%2\" repeats \"%3\" (%4); keys are "
                                           "matched in any case")
                                .arg(where, s, firstKey, linesText(firstLine, line)));
        } else {
            ++pos; // white space, a colon, or part of a number, true, false or null
        }
    }
    return found;
}
