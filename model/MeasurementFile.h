// Reading an acoustic measurement of one loudspeaker way: Room EQ Wizard's text export and FRD
// files. Both are lines of "frequency level [phase]" (Hz, dB, degrees) separated by spaces,
// tabs or commas, with comment lines starting with "*". Reading returns the points or the
// operator message; nothing else is touched.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One measured response: strictly rising frequencies, each with its level and phase.
struct Measurement {
    std::vector<double> freq;  // Hz, strictly rising, above 0
    std::vector<double> db;    // level in dB
    std::vector<double> phase; // degrees as the file gives them; 0 when the file has none
    bool hasPhase = false;     // every data line carried a phase
    QString source;            // the file the points came from (empty for data in memory)

    int size() const { return static_cast<int>(freq.size()); }
    bool empty() const { return freq.empty(); }
};

class MeasurementFile {
  public:
    // Larger files are refused: a full-resolution export is about 1.5 MB.
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

    struct Read {
        bool ok = false;
        QString message; // why the file was refused, naming the line where there is one
        Measurement measurement;
        int skippedLines = 0; // non-empty lines that are not data: headers, comments, text
    };

    // Reads and checks a file: see Parse.
    static Read ReadFile(const QString& path);

    // The file's contents: a UTF-8 or UTF-16 byte-order mark is honoured, lines end in LF, CR
    // or CR LF. A line whose first two fields are numbers is a data line (a third number is its
    // phase); every other line is skipped. Points at 0 Hz or below cannot be placed on a
    // logarithmic frequency axis and are skipped too. Refused: frequencies that do not rise
    // strictly (the message names the line) and fewer than two points.
    static Read Parse(const QByteArray& contents);
};
