/*
 * Remembers ChannelLinks per unit address in an INI file through QSettings, under the "links"
 * group and a subgroup named after the address. Each link group is one entry of a "group" array
 * holding its channel tags and its shared parts as words. Load rebuilds the groups through
 * ChannelLinks::Link, so the stored text is checked again on every read. Save replaces the whole
 * subgroup of that address and reports a failed write through QSettings' status.
 */
#include "LinkStore.h"

#include "UnitWords.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// The address as one key: QSettings takes "/" and "\" as separators.
QString keyOf(QString address) {
    return address.replace(QLatin1Char('/'), QLatin1Char('_'))
        .replace(QLatin1Char('\\'), QLatin1Char('_'));
}

const QString kGroup = QStringLiteral("links");

} // namespace

LinkStore::LinkStore(QString path) : path(std::move(path)) {}

QString LinkStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/links.ini");
}

ChannelLinks LinkStore::Load(const QString& unitAddress) const {
    ChannelLinks links;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    ini.beginGroup(keyOf(unitAddress));
    // An address with nothing kept reads a count of 0, which yields an empty ChannelLinks.
    const int count = ini.beginReadArray(QStringLiteral("group"));
    for (int i = 0; i < count; ++i) {
        ini.setArrayIndex(i);
        std::vector<int> channels;
        for (const QString& tag : ini.value(QStringLiteral("channels")).toStringList())
            channels.push_back(UnitWords::ChannelOfTag(tag));
        const ChannelParts parts =
            ChannelPartWords::FromWords(ini.value(QStringLiteral("parts")).toStringList());
        links.Link(channels, parts); // a group that is no longer valid is left out
    }
    ini.endArray();
    return links;
}

bool LinkStore::Save(const QString& unitAddress, const ChannelLinks& links, QString* error) {
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    // Removing the subgroup first keeps no leftover entries from an earlier save that held more
    // groups.
    ini.remove(keyOf(unitAddress));
    ini.beginGroup(keyOf(unitAddress));
    ini.beginWriteArray(QStringLiteral("group"), int(links.Groups().size()));
    for (std::size_t i = 0; i < links.Groups().size(); ++i) {
        const ChannelLinks::Group& g = links.Groups()[i];
        ini.setArrayIndex(int(i));
        QStringList tags;
        for (int c : g.channels)
            tags << UnitWords::ChannelTag(c);
        ini.setValue(QStringLiteral("channels"), tags);
        ini.setValue(QStringLiteral("parts"), ChannelPartWords::Words(g.parts));
    }
    ini.endArray();
    ini.endGroup();
    ini.endGroup();
    // Flushing here lets status() report whether this write actually reached the file.
    ini.sync();
    if (ini.status() == QSettings::NoError) return true;
    if (error) *error = QStringLiteral("The channel links could not be saved to %1.").arg(path);
    return false;
}
