#include "ConnectionSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

namespace {

const QString kSection = QStringLiteral("config");
const QString kAddressKey = QStringLiteral("Server---IP");
const QString kPortKey = QStringLiteral("Server-Port");
constexpr int kDefaultPort = 5000;
constexpr int kPortWhenFileMissing = 23;

// True when a new file can be made in dir (tried for real, so it also holds for root).
bool folderWritable(const QString& dir) {
    if (dir.isEmpty() || !QDir(dir).exists()) return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".config-probe-XXXXXX")));
    return probe.open();
}

// The lines of the file, without line ends; empty when it cannot be read.
QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// "[name]" -> name, else a null string.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the line holding key in section, or -1. *sectionEnd receives the index after
// the section's last line (or -1 when the section is missing).
int findKey(const QStringList& lines, const QString& section, const QString& key,
            int* sectionEnd = nullptr) {
    bool inSection = false;
    int found = -1;
    int end = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            if (inSection) break;
            inSection = sameName(name, section);
            if (inSection) end = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (!lines[i].trimmed().isEmpty()) end = i + 1;
        const int eq = lines[i].indexOf(QLatin1Char('='));
        if (found < 0 && eq > 0 && sameName(lines[i].left(eq).trimmed(), key)) found = i;
    }
    if (sectionEnd) *sectionEnd = end;
    return found;
}

// The value of key in section, or a null string when the key is missing.
QString valueOf(const QStringList& lines, const QString& key) {
    const int i = findKey(lines, kSection, key);
    if (i < 0) return QString();
    const QString& line = lines[i];
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool writeLines(const QString& path, const QStringList& lines, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

ConnectionSettings::ConnectionSettings(const QString& programDir, const QString& fallbackDir,
                                       LocalAddressFn localAddress)
    : m_localAddress(std::move(localAddress)) {
    const QString program =
        programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    QString fallback = fallbackDir.isEmpty()
                           ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                           : fallbackDir;
    QString dir = program;
    if (!folderWritable(program) && !fallback.isEmpty()) {
        // The program's folder is read-only (an installed program): keep the settings in
        // the user's configuration folder so a successful connection is remembered.
        QDir().mkpath(fallback);
        dir = fallback;
    }
    m_path = QDir(dir).filePath(QLatin1String(FileName));
}

ConnectionSettings::Stored ConnectionSettings::ReadFile(const QString& path) {
    Stored stored;
    if (!QFile::exists(path)) return stored;
    stored.exists = true;
    const QStringList lines = readLines(path);
    stored.address = valueOf(lines, kAddressKey);
    stored.port = valueOf(lines, kPortKey);
    return stored;
}

QString ConnectionSettings::localAddress() const {
    return m_localAddress ? m_localAddress() : systemLocalAddress();
}

QString ConnectionSettings::systemLocalAddress() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                return ip.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

bool ConnectionSettings::ensureFile(QString* error) const {
    if (QFile::exists(m_path)) return true;
    const QStringList lines{QLatin1Char('[') + kSection + QLatin1Char(']'),
                            kAddressKey + QLatin1Char('=') + localAddress(),
                            kPortKey + QLatin1Char('=') + QString::number(kDefaultPort)};
    return writeLines(m_path, lines, error);
}

int ConnectionSettings::readPort() const {
    const Stored stored = ReadFile(m_path);
    if (!stored.exists) {
        ensureFile();
        return kPortWhenFileMissing;
    }
    bool ok = false;
    const int port = stored.port.toInt(&ok);
    return ok ? port : kDefaultPort;
}

QString ConnectionSettings::readAddress() const {
    const Stored stored = ReadFile(m_path);
    if (!stored.exists) {
        ensureFile();
        return localAddress();
    }
    return stored.address.isNull() ? localAddress() : stored.address;
}

bool ConnectionSettings::writePort(int port, QString* error) const {
    return writeValue(kPortKey, QString::number(port), error);
}

bool ConnectionSettings::writeAddress(const QString& address, QString* error) const {
    return writeValue(kAddressKey, address, error);
}

bool ConnectionSettings::writeValue(const QString& key, const QString& value,
                                    QString* error) const {
    // A missing file is made with the defaults first; the value is then stored all the
    // same, so the settings of a working connection are never dropped.
    if (!ensureFile(error)) return false;
    QStringList lines = readLines(m_path);
    int sectionEnd = -1;
    const int i = findKey(lines, kSection, key, &sectionEnd);
    const QString line = key + QLatin1Char('=') + value;
    if (i >= 0) {
        // The same value again (every reconnection to the same unit) leaves the file as it
        // is: a safe write waits for the disk, and the connection waits for the write.
        if (lines[i] == line) return true;
        lines[i] = line;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, line);
    } else {
        lines << QLatin1Char('[') + kSection + QLatin1Char(']') << line;
    }
    return writeLines(m_path, lines, error);
}
