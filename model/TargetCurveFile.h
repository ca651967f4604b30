// Reading a house curve, the level a fitted equaliser should make a channel follow: Room EQ
// Wizard's target format (lines "frequency dB" with spaces, tabs or commas between the values,
// decimals written with a point or, where spaces or tabs separate the values, with a comma, as
// in a measurement; comment lines starting with "*") or a CSV whose header names a "frequency"
// and a "raw" column. Between its points the curve is interpolated linearly in log frequency; beyond its
// ends it stays at its first and last level.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A house curve: strictly rising frequencies (above 0 Hz), each with its level in dB.
struct TargetCurve {
    // Levels further from 0 dB than this are no house curve (and would swamp the fit).
    static constexpr double kMaxLevelDb = 100.0;

    std::vector<double> freq;
    std::vector<double> db;
    QString source; // the file the points came from (empty for data in memory)

    bool empty() const { return freq.empty(); }
    // The level at a frequency: interpolated in log frequency, flat beyond the ends; 0 dB for
    // a curve without points.
    double LevelAt(double hz) const;
};

class TargetCurveFile {
  public:
    // A house curve has a few hundred points at most; larger files are refused unread.
    static constexpr qint64 kMaxFileBytes = 4LL * 1024 * 1024;

    struct Read {
        bool ok = false;
        QString message; // why the file was refused, naming the line where there is one
        TargetCurve curve;
    };

    static Read ReadFile(const QString& path);

    // The file's text (UTF-8 or UTF-16 with its mark; LF, CR LF or CR). When the first line
    // that is neither empty nor a "*" comment is a CSV header naming "frequency" and "raw"
    // (any case), those two columns of the comma-separated lines that follow are read;
    // otherwise each line whose first two fields are numbers is a point. Other lines are
    // skipped, as are points at 0 Hz or below. Refused: frequencies that do not rise strictly and
    // levels beyond +-100 dB (the message names the line), a header without a "raw" column, and
    // no point at all.
    static Read Parse(const QByteArray& contents);
};
