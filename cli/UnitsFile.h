#pragma once

#include "UnitSettings.h"

#include <QString>

#include <vector>

// The units file of `zendrio-cli --units FILE`: the units of one job, each with its name, its
// address and, optionally, the settings it is meant to hold ("expect", a settings document as
// `get --json` writes it or a single-preset file, its path relative to the units file):
//
//   {"units": [
//     {"name": "FOH-L", "host": "192.168.1.20", "port": 5000, "unit": 1, "expect": "foh-l.json"},
//     {"name": "FOH-R", "host": "192.168.1.21", "expect": "foh-r.json"}
//   ]}
//
// The whole file and every expect file are read and checked before any unit is contacted; a
// refusal names the entry ("unit 2 (FOH-R): no host").
struct UnitEntry {
    QString name;
    QString host;
    quint16 port = 5000;
    int unit = 1;
    QString expect;     // as the units file writes it; empty when none
    QString expectPath; // the file it names, resolved against the units file's folder
    Settings expected;  // what the expect file holds
    // "127.0.0.1:5010": where the unit's link goes.
    QString address() const { return host + QLatin1Char(':') + QString::number(port); }
};

class UnitsFile {
  public:
    struct Reading {
        bool ok = false;
        QString problem; // one line naming the file and the entry
        std::vector<UnitEntry> units;
    };
    // Files larger than this are refused unread.
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    // Names and separators a unit's name may not hold: it becomes a file name (the backup)
    // and is chosen on the command line by a list separated by commas (--only).
    static QString nameProblem(const QString& name);

    static Reading Load(const QString& path);
    // The units a --only list names ("FOH-L,FOH-R"), in the file's order; refused when a
    // name is not in the file.
    static Reading Select(const Reading& all, const QString& only);
};
