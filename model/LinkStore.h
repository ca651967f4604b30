// Where the channel links are remembered: the user's configuration, one entry per unit
// address, each group as its channel tags and its shared parts.
#pragma once

#include "ChannelParts.h"

#include <QString>

class LinkStore {
  public:
    // The store in the given ini file; tests give a file of their own.
    explicit LinkStore(QString path = DefaultPath());
    // links.ini in the user's configuration folder for this program.
    static QString DefaultPath();

    // The links kept for a unit address ("192.168.1.20:5000"); none when nothing was kept or
    // what was kept no longer makes a valid group.
    ChannelLinks Load(const QString& unitAddress) const;
    // Keeps the links of a unit address, replacing what was kept for it. False, with the
    // reason, when the file could not be written.
    bool Save(const QString& unitAddress, const ChannelLinks& links, QString* error = nullptr);

    QString Path() const { return path; }

  private:
    QString path;
};
