// zendrio-cli fit: a channel's equaliser fitted to a target from driver measurements, the bands
// printed as the editor writes them with the figures before and after, and sent to the unit
// with --apply as set sends them.
//
//   fit CHANNEL [--measurement FILE | --measurement OutN=FILE ...] [--input A|B]
//       [--target FILE | --tilt DB_PER_OCT] [--range LO-HI] [--bands 1,2,5] [--max-boost DB]
//       [--cuts-only] [--peaks-only] [--from FILE.single] [--apply [--allow-jump]] [--json]
#pragma once

#include "EqFit.h"
#include "Lxover.h"
#include "MeasurementFile.h"
#include "OutputProtection.h"
#include "UnitSettings.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <memory>
#include <optional>

class FitCommand {
  public:
    static QString usage();

    // Takes the words after "fit" and reads every file they name; returns the problem, empty
    // when everything could be read. Nothing needs the unit for this.
    QString Parse(const QStringList& args);

    bool usesFile() const { return fileModel != nullptr; }
    const LXover& fileParameters() const { return *fileModel; }
    bool applies() const { return apply; }
    bool json() const { return asJson; }

    // Bounds an output's boosts by its loudspeaker protection (boost_max_db).
    void Protect(const OutputProtection& protection);
    // The fit with the parameters of model.
    FitResult Run(const LXover& model) const;
    // The bands and the figures, as text or as the JSON document.
    void Print(const FitResult& fit, QTextStream& out) const;
    // The fitted values of the free bands, to be planned against the unit's model.
    Settings Wanted(const FitResult& fit) const;

  private:
    QString readMeasurement(const QString& spec);

    int channel = -1;
    std::optional<int> input;
    std::array<std::optional<Measurement>, LXover::kOutputs> measurements;
    FitOptions options;
    std::unique_ptr<LXover> fileModel;
    QString fromPath;
    bool apply = false;
    bool asJson = false;
};
