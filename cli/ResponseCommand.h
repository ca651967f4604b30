// zendrio-cli response: the predicted response of a channel (its measurement through the
// unit's processing, or the processing alone) or the sum of measured outputs, printed as
// "frequency_Hz dB phase_deg" lines on the response plot's frequency grid.
//
//   response CHANNEL [--input A|B] [--measurement FILE] [--from FILE.single]
//   response sum [--input A|B] --measurement Out1=FILE [--measurement Out2=FILE ...]
//                [--from FILE.single]
#pragma once

#include "Lxover.h"
#include "MeasurementFile.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <memory>
#include <optional>

class ResponseCommand {
  public:
    static QString usage();

    // Takes the words after "response", reads the measurement files and the preset file;
    // returns the problem, empty when everything could be read.
    QString Parse(const QStringList& args);

    // Whether the parameters come from a preset file, so no unit is needed.
    bool usesFile() const { return fileModel != nullptr; }
    const LXover& fileParameters() const { return *fileModel; }

    // Reads the parameters of a single-preset file, checked as a load checks it; returns the
    // problem, empty when model holds them.
    static QString ReadParameters(const QString& path, std::unique_ptr<LXover>& model);
    // "# measurement FILE: N points, F1 to F2 Hz" and a line end; notes a missing phase column.
    static QString MeasurementNote(const Measurement& m);

    // Prints the response with the parameters of model; returns the problem, empty when done.
    // On a problem nothing is printed.
    QString Print(const LXover& model, QTextStream& out) const;

  private:
    QString printChannel(const LXover& model, QTextStream& out) const;
    QString printSum(const LXover& model, QTextStream& out) const;

    bool sum = false;
    int channel = -1;                               // 0..7 for a channel
    std::optional<int> input;                       // 0/1 when given
    std::optional<Measurement> measurement;         // of the channel
    std::array<std::optional<Measurement>, 6> ways; // of the outputs, for the sum
    std::unique_ptr<LXover> fileModel;
    QString fromPath;
};
