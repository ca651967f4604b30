/*
 * Keeps each unit's output protection and mutes in two JSON files in one folder, each file one
 * object keyed by unit address. Every save reads the whole file, changes only that unit's entry
 * and writes the whole object back through QSaveFile. A file that cannot be read or parsed blocks
 * the save, so the entries of other units are never dropped. Loads report a damaged entry with its
 * file and unit rather than taking partial values.
 */
#include "ProtectionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Files larger than this are not the program's: refused unread.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

// The whole file as one JSON object, keyed by unit address; an absent file is an empty one.
bool readObject(const QString& path, QJsonObject& object, QString* error) {
    // Every failure message starts with the file's path in the platform's separators.
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    object = QJsonObject();
    QFile f(path);
    // An absent file reads as an empty object and succeeds, so a first save creates it.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    // Reading one byte past the limit is enough to tell a file over the limit from one exactly at
    // it.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return fail(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(QStringLiteral("damaged: %1 at byte %2").arg(parse.errorString()).arg(parse.offset));
    if (!doc.isObject()) return fail(QStringLiteral("damaged: not a JSON object"));
    object = doc.object();
    return true;
}

bool writeObject(const QString& path, const QJsonObject& object, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // The folder is made on first write, together with any missing parents.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("its folder cannot be made"));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return fail(f.errorString());
    f.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    if (!f.commit()) return fail(f.errorString());
    return true;
}

// A file that cannot be read is not replaced: whatever else it held would be lost.
QString notReplaced(const QString& why) {
    return why + QStringLiteral("; it was left as it is (mend or remove it)");
}

} // namespace

ProtectionStore::ProtectionStore(QString folder) : folder(std::move(folder)) {}

// Both files live in a "zendrio" folder under the platform's generic configuration location.
QString ProtectionStore::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zendrio");
}

QString ProtectionStore::ProtectionPath() const {
    return QDir(folder).filePath(QStringLiteral("protection.json"));
}

QString ProtectionStore::MutesPath() const {
    return QDir(folder).filePath(QStringLiteral("mutes.json"));
}

bool ProtectionStore::Load(const QString& unitAddress, OutputProtection& protection,
                           QString* error) const {
    QJsonObject all;
    if (!readObject(ProtectionPath(), all, error)) return false;
    OutputProtection read;
    QString problem;
    // A unit with no entry is not an error: protection becomes a default OutputProtection. A
    // damaged entry returns false and leaves protection untouched.
    if (all.contains(unitAddress) && !OutputProtection::fromJson(all.value(unitAddress), read, problem)) {
        if (error)
            *error = QStringLiteral("%1: damaged: %2: %3")
                         .arg(QDir::toNativeSeparators(ProtectionPath()), unitAddress, problem);
        return false;
    }
    protection = read;
    return true;
}

bool ProtectionStore::Save(const QString& unitAddress, const OutputProtection& protection,
                           QString* error) {
    QJsonObject all;
    QString why;
    if (!readObject(ProtectionPath(), all, &why)) {
        if (error) *error = notReplaced(why);
        return false;
    }
    const QJsonObject limits = protection.toJson();
    // An empty JSON form removes the unit's entry rather than storing an empty object.
    if (limits.isEmpty())
        all.remove(unitAddress);
    else
        all.insert(unitAddress, limits);
    return writeObject(ProtectionPath(), all, error);
}

std::optional<ProtectionStore::Mutes> ProtectionStore::LoadMutes(const QString& unitAddress,
                                                                QString* error) const {
    // Cleared first so a nullopt with an empty error means the unit has no entry, while a nullopt
    // with text means the file or entry is damaged.
    if (error) error->clear();
    QJsonObject all;
    if (!readObject(MutesPath(), all, error)) return std::nullopt;
    if (!all.contains(unitAddress)) return std::nullopt;
    const QJsonArray list = all.value(unitAddress).toArray();
    Mutes mutes{};
    // The entry must be an array of exactly kOutputs values; the loop stops at the first value
    // that is not a boolean.
    bool ok = all.value(unitAddress).isArray() && list.size() == LXover::kOutputs;
    for (int o = 0; ok && o < LXover::kOutputs; ++o) {
        ok = list.at(o).isBool();
        mutes[std::size_t(o)] = list.at(o).toBool();
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("%1: damaged: %2: expects six true or false")
                         .arg(QDir::toNativeSeparators(MutesPath()), unitAddress);
        return std::nullopt;
    }
    return mutes;
}

bool ProtectionStore::SaveMutes(const QString& unitAddress, const std::optional<Mutes>& mutes,
                                QString* error) {
    QJsonObject all;
    QString why;
    if (!readObject(MutesPath(), all, &why)) {
        if (error) *error = notReplaced(why);
        return false;
    }
    // Passing nullopt removes the unit's entry; any other unit's entry is written back unchanged.
    if (mutes) {
        QJsonArray list;
        for (const bool m : *mutes)
            list.append(m);
        all.insert(unitAddress, list);
    } else {
        all.remove(unitAddress);
    }
    return writeObject(MutesPath(), all, error);
}
