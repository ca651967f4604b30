/*
 * Reads a JSON file of the form {"units": [...]} into a list of UnitEntry values and can narrow
 * that list to named units. Load refuses the whole file at the first bad entry and returns no
 * partial list. Each entry goes through two checks: nameProblem checks its name, and readEntry
 * checks its fields. The port defaults to 5000 and the unit address must be 1, and an optional
 * expect settings file is found relative to the units file's folder. Select works only on a
 * successful Reading and keeps the file's order.
 */
#include "UnitsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

const QString kName = QStringLiteral("name");
const QString kHost = QStringLiteral("host");
const QString kPort = QStringLiteral("port");
const QString kUnit = QStringLiteral("unit");
const QString kExpect = QStringLiteral("expect");

// The returned Reading carries only the problem and no units.
UnitsFile::Reading refused(const QString& problem) {
    UnitsFile::Reading r;
    r.problem = problem;
    return r;
}

// A whole number in lo..hi, or the field absent (then fallback); -1 when it is neither.
int wholeNumber(const QJsonObject& o, const QString& key, int fallback, int lo, int hi) {
    if (!o.contains(key)) return fallback;
    const QJsonValue v = o.value(key);
    if (!v.isDouble()) return -1;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < lo || d > hi) return -1;
    return int(d);
}

// "unit 2 (FOH-R)", or "unit 2" while its name is not known.
QString entryWords(int index, const QString& name) {
    const QString n = QStringLiteral("unit %1").arg(index + 1);
    return name.isEmpty() ? n : n + QStringLiteral(" (") + name + QLatin1Char(')');
}

// One entry read and checked; problem says why not, without the entry's words.
bool readEntry(const QJsonObject& o, const QDir& folder, UnitEntry& u, QString& problem) {
    for (const QString& key : o.keys())
        if (key != kName && key != kHost && key != kPort && key != kUnit && key != kExpect) {
            problem =
                QStringLiteral("unknown field \"%1\" (name, host, port, unit, expect)").arg(key);
            return false;
        }
    // A missing or non-text host reads as empty and is reported as "no host".
    const QString host = o.value(kHost).toString().trimmed();
    if (host.isEmpty()) {
        problem = QStringLiteral("no host");
        return false;
    }
    if (host.contains(QLatin1Char(' '))) {
        problem = QStringLiteral("host \"%1\" is no address").arg(host);
        return false;
    }
    u.host = host;
    const int port = wholeNumber(o, kPort, 5000, 1, 65535);
    if (port < 0) {
        problem = QStringLiteral("port needs a whole number 1..65535");
        return false;
    }
    u.port = quint16(port);
    const int unit = wholeNumber(o, kUnit, 1, 1, 254);
    if (unit < 0) {
        problem = QStringLiteral("unit needs a whole number 1..254");
        return false;
    }
    // The link's requests after the first go to unit address 1 whatever unit is current, as
    // the editor sends them; another address would read or change unit 1 instead.
    if (unit != 1) {
        problem = QStringLiteral("unit %1: only unit address 1 can be reached").arg(unit);
        return false;
    }
    u.unit = unit;
    if (o.contains(kExpect)) {
        u.expect = o.value(kExpect).toString();
        // toString gives an empty string for a non-string value, so the isString test is what
        // tells "expect": 3 apart from an empty name.
        if (!o.value(kExpect).isString() || u.expect.isEmpty()) {
            problem = QStringLiteral("expect needs the name of a file");
            return false;
        }
        // A relative expect path is taken from the units file's folder, not from the working
        // directory.
        u.expectPath = QDir::cleanPath(folder.absoluteFilePath(u.expect));
        if (QFileInfo(u.expectPath).isDir()) {
            problem = QStringLiteral("expect %1 is a folder, not a file").arg(u.expect);
            return false;
        }
        QStringList notes;
        QString why;
        // The notes of the settings read are not kept. Only a failed read refuses the entry.
        if (!UnitSettings::ReadFile(u.expectPath, u.expected, notes, why)) {
            problem = QStringLiteral("expect %1: %2").arg(u.expect, why.simplified());
            return false;
        }
    }
    return true;
}

} // namespace

QString UnitsFile::nameProblem(const QString& name) {
    if (name.trimmed().isEmpty()) return QStringLiteral("no name");
    if (name != name.trimmed())
        return QStringLiteral("the name \"%1\" starts or ends with a blank").arg(name);
    // A comma is refused because Select splits --only on commas, so a name containing one could
    // never be selected.
    if (name == QLatin1String(".") || name == QLatin1String("..") ||
        name.startsWith(QLatin1Char('-')))
        return QStringLiteral("\"%1\" cannot be a name").arg(name);
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(',') ||
            c.category() == QChar::Other_Control)
            return QStringLiteral("the name \"%1\" holds \"/\", \"\\\", \",\" or a control "
                                  "character")
                .arg(name);
    return QString();
}

UnitsFile::Reading UnitsFile::Load(const QString& path) {
    QFile f(path);
    if (QFileInfo(path).isDir()) return refused(path + QStringLiteral(": a folder, not a file"));
    if (!f.open(QIODevice::ReadOnly)) return refused(path + QStringLiteral(": ") + f.errorString());
    // Reading one byte past the limit shows an oversized file without reading all of it.
    const QByteArray bytes = f.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return refused(path + QStringLiteral(": larger than %1 bytes").arg(kMaxBytes));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(QStringLiteral("%1: not JSON: %2 at byte %3")
                           .arg(path, error.errorString())
                           .arg(error.offset));
    const QJsonValue list = doc.object().value(QStringLiteral("units"));
    // doc.object() gives an empty object for a non-object document, so the isObject test is what
    // catches a top-level array.
    if (!doc.isObject() || !list.isArray())
        return refused(path + QStringLiteral(": needs {\"units\": [...]}"));
    if (list.toArray().isEmpty()) return refused(path + QStringLiteral(": lists no units"));

    const QDir folder = QFileInfo(path).absoluteDir();
    Reading r;
    QHash<QString, int> names; // folded to one case: the names become file names
    const QJsonArray units = list.toArray();
    for (int i = 0; i < units.size(); ++i) {
        // A non-object entry reads as an empty object with an empty name, so fail can still word
        // it as "unit N".
        const QJsonObject o = units[i].toObject();
        const QString name = o.value(kName).toString();
        const auto fail = [&](const QString& why) {
            return refused(QStringLiteral("%1: %2: %3").arg(path, entryWords(i, name), why));
        };
        if (!units[i].isObject()) return fail(QStringLiteral("not an object"));
        // An absent name is let through here and then refused as "no name" by nameProblem.
        if (!o.value(kName).isString() && o.contains(kName))
            return fail(QStringLiteral("name needs a text"));
        const QString badName = nameProblem(name);
        if (!badName.isEmpty()) return fail(badName);
        // Names are compared after case folding, so "FOH" and "foh" clash. The message names the
        // earlier entry.
        const auto seen = names.constFind(name.toCaseFolded());
        if (seen != names.cend())
            return fail(
                QStringLiteral("the name is also %1's")
                    .arg(entryWords(*seen, units[*seen].toObject().value(kName).toString())));
        names.insert(name.toCaseFolded(), i);
        UnitEntry u;
        u.name = name;
        QString problem;
        if (!readEntry(o, folder, u, problem)) return fail(problem);
        r.units.push_back(u);
    }
    r.ok = true;
    return r;
}

UnitsFile::Reading UnitsFile::Select(const Reading& all, const QString& only) {
    // A null only means no --only was given. An empty but non-null string splits into one empty
    // name and is refused.
    if (!all.ok || only.isNull()) return all;
    QSet<QString> wanted;
    for (const QString& n : only.split(QLatin1Char(','))) {
        const QString name = n.trimmed();
        if (name.isEmpty())
            return refused(QStringLiteral("--only: an empty name in \"%1\"").arg(only));
        // Load refuses names that differ only by case, so each name matches at most one entry. The
        // set stores that entry's own spelling.
        const auto it = std::find_if(all.units.begin(), all.units.end(), [&](const UnitEntry& u) {
            return u.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == all.units.end())
            return refused(QStringLiteral("--only: no unit is named \"%1\"").arg(name));
        wanted.insert(it->name);
    }
    Reading r;
    r.ok = true;
    // The result keeps the file's order, not the order of --only, and a name given twice appears
    // once.
    for (const UnitEntry& u : all.units)
        if (wanted.contains(u.name)) r.units.push_back(u);
    return r;
}
