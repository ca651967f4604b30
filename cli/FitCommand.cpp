/*
 * Turns the words after "fit" into a channel, one measurement per output, FitOptions and an
 * optional preset model, then fits that channel's equaliser and reports the result. Parse must run
 * first: it fills every field the other methods read and reads each named file. Protect, if it is
 * called, has to come before Run and Print, because both read options.protectionBoostDb. Run
 * copies the options, puts the measurements on the grid and hands them to EqFit::Fit. Print and
 * Wanted then take that FitResult and turn it into text, JSON or Settings, using the same channel
 * and options.
 */
#include "FitCommand.h"

#include "CliTool.h"
#include "PeqSteps.h"
#include "ResponseCommand.h"
#include "TextFile.h"
#include "UnitWords.h"

#include <cmath>
#include <cstddef>

namespace {

// Channel numbers put the inputs first, so anything below kInputs is an input and an output's
// index is channel - kInputs.
bool isInput(int channel) {
    return channel < LXover::kInputs;
}

QString refusal(const QString& why) {
    return QStringLiteral("fit: ") + why;
}

// share is a fraction, not a percentage: 0.8734 gives "87.3%".
QString percent(double share) {
    return QString::number(100.0 * share, 'f', 1) + QLatin1Char('%');
}

// A JSON number with at most the given decimals, trailing zeros dropped.
QString jsonNumber(double v, int decimals) {
    // The trimming only runs when a '.' exists, so "100" keeps its zeros. With 1 decimal, 12.50
    // gives "12.5" and 100.0 gives "100.0", then "100." and finally "100".
    QString s = QString::number(v, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A small negative value such as -0.04 at 1 decimal gives "-0.0", which trims to "-0". It is
    // written as "0" so the JSON never shows a signed zero.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// The first .arg fills %1 with the 1-based band number. The five-string .arg then fills %2 to %6
// in order. Frequency, gain and Q are worked out from the band's step indexes, not stored as
// values.
QString bandJson(int band, const PeqBand& b) {
    return QStringLiteral("{\"band\": %1, \"type\": \"%2\", \"freq_hz\": %3, \"gain_db\": %4, "
                          "\"q\": %5, \"bypass\": %6}")
        .arg(band + 1)
        .arg(UnitWords::BandTypeName(b.type), jsonNumber(StepFrequency(b.freqIndex), 1),
             jsonNumber(StepGainDb(b.gainIndex), 1), jsonNumber(StepQ(b.qIndex), 2),
             b.bypass ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

QString FitCommand::usage() {
    return QStringLiteral(
        "fit CHANNEL [--measurement FILE | --measurement OutN=FILE ...] [--input A|B] "
        "[--target FILE | --tilt DB_PER_OCT] [--range LO-HI] [--bands 1,2,5] [--max-boost DB] "
        "[--cuts-only] [--peaks-only] [--from FILE.single] [--apply [--allow-jump]] [--json]");
}

// Returns the problem, or an empty string when the measurement is stored. The slot is chosen by
// output index, so a second spec for the same output is refused.
QString FitCommand::readMeasurement(const QString& spec) {
    // An input's fit takes the measurements of the outputs it feeds, each as OutN=FILE; an
    // output's its own, as FILE.
    QString path = spec;
    // For an output channel this is its own slot. For an input it is replaced by the output named
    // in the spec.
    int output = channel - LXover::kInputs;
    if (isInput(channel)) {
        const int eq = spec.indexOf(QLatin1Char('='));
        // eq > 0 means something must come before '='. If there is no '=', or the tag does not
        // parse, ch is -1 and the spec is refused along with a tag that names an input.
        const int ch = eq > 0 ? CliTool::parseChannel(spec.left(eq)) : -1;
        if (ch < LXover::kInputs)
            return refusal(QStringLiteral("\"%1\" is not OutN=FILE (Out1..Out6): an input is "
                                          "fitted from the outputs it feeds")
                               .arg(spec));
        output = ch - LXover::kInputs;
        path = spec.mid(eq + 1);
    }
    if (measurements[std::size_t(output)])
        return refusal(QStringLiteral("%1 has two measurements")
                           .arg(UnitWords::ChannelTag(output + LXover::kInputs)));
    // No grid check is done here. The measurement is put on the grid only in Run.
    const MeasurementFile::Read r = MeasurementFile::ReadFile(path);
    if (!r.ok) return path + QStringLiteral(": ") + r.message;
    measurements[std::size_t(output)] = r.measurement;
    return QString();
}

// Every word is checked before any file is read. So an argument error is reported even when a
// named file is also bad.
QString FitCommand::Parse(const QStringList& args) {
    if (args.isEmpty()) return refusal(QStringLiteral("needs a channel; ") + usage());
    channel = CliTool::parseChannel(args[0]);
    if (channel < 0)
        return refusal(
            QStringLiteral("\"%1\" is no channel (InA, InB, Out1..Out6 or 0..7)").arg(args[0]));
    // The allowed band numbers for --bands depend on whether the channel is an input or an output.
    const int bandCount = isInput(channel) ? LXover::kInBands : LXover::kOutBands;
    QStringList specs, given;
    QString targetPath;
    bool tiltGiven = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // These flags only switch their option one way. Repeating one changes nothing, and
        // --cuts-only with --peaks-only sets both.
        if (a == QLatin1String("--cuts-only") || a == QLatin1String("--peaks-only") ||
            a == QLatin1String("--apply") || a == QLatin1String("--json")) {
            options.cutsOnly = options.cutsOnly || a == QLatin1String("--cuts-only");
            options.shelves = options.shelves && a != QLatin1String("--peaks-only");
            apply = apply || a == QLatin1String("--apply");
            asJson = asJson || a == QLatin1String("--json");
            continue;
        }
        // Every valued option takes the next word as its value, even a word that starts with "--".
        static const QStringList valued = {
            QStringLiteral("--measurement"), QStringLiteral("--input"), QStringLiteral("--target"),
            QStringLiteral("--tilt"),        QStringLiteral("--range"), QStringLiteral("--bands"),
            QStringLiteral("--max-boost"),   QStringLiteral("--from")};
        if (!valued.contains(a))
            return refusal(QStringLiteral("unknown argument \"%1\"; ").arg(a) + usage());
        if (i + 1 >= args.size()) return refusal(QStringLiteral("%1 needs a value").arg(a));
        const QString value = args[++i];
        // Only --measurement may repeat, because an input collects one per output it feeds.
        if (a != QLatin1String("--measurement") && given.contains(a))
            return refusal(QStringLiteral("%1 is given twice").arg(a));
        given << a;
        if (a == QLatin1String("--measurement")) {
            specs << value;
        } else if (a == QLatin1String("--input")) {
            const QString u = value.toUpper();
            if (u != QLatin1String("A") && u != QLatin1String("B"))
                return refusal(QStringLiteral("--input takes A or B, not \"%1\"").arg(value));
            // 0 for A and 1 for B. For an input channel this value is compared with the channel
            // number itself below.
            input = u == QLatin1String("A") ? 0 : 1;
        } else if (a == QLatin1String("--target")) {
            targetPath = value;
        } else if (a == QLatin1String("--tilt")) {
            const std::optional<double> tilt = TextFile::Number(value);
            if (!tilt)
                return refusal(QStringLiteral("--tilt takes dB per octave, not \"%1\"").arg(value));
            // The kind is set at once. This is safe because --tilt and --target are refused
            // together after the loop, so a curve read later cannot overwrite a tilt.
            options.target.kind = FitTarget::Kind::Tilt;
            options.target.tiltDbPerOctave = *tilt;
            tiltGiven = true;
        } else if (a == QLatin1String("--range")) {
            // The search starts at position 1 so a leading minus on LO is not taken as the
            // separator. "20-20000" splits at 2 into 20 and 20000, and "-5-100" splits into -5 and
            // 100, which is then refused because LO must be above 0.
            const int dash = value.indexOf(QLatin1Char('-'), 1);
            const std::optional<double> lo =
                dash < 0 ? std::nullopt : TextFile::Number(value.left(dash));
            const std::optional<double> hi =
                dash < 0 ? std::nullopt : TextFile::Number(value.mid(dash + 1));
            // LO must be positive and strictly below HI, so "500-500" is refused.
            if (!lo || !hi || !(*lo > 0 && *lo < *hi))
                return refusal(QStringLiteral("--range takes LO-HI in Hz, a lower frequency "
                                              "first (20-20000), not \"%1\"")
                                   .arg(value));
            options.range = std::make_pair(*lo, *hi);
        } else if (a == QLatin1String("--bands")) {
            // Band numbers are typed 1-based and stored 0-based: "1,2,5" becomes {0, 1, 4}. An
            // empty word, as in "1,,2", fails toInt and is refused.
            for (const QString& word : value.split(QLatin1Char(','))) {
                bool ok = false;
                const int b = word.trimmed().toInt(&ok);
                if (!ok || b < 1 || b > bandCount)
                    return refusal(QStringLiteral("--bands: \"%1\" is not a band of %2 (1 to %3)")
                                       .arg(word, UnitWords::ChannelTag(channel))
                                       .arg(bandCount));
                options.freeBands.push_back(b - 1);
            }
        } else if (a == QLatin1String("--max-boost")) {
            const std::optional<double> boost = TextFile::Number(value);
            if (!boost || *boost < 0 || *boost > FitOptions::kUnitMaxBoostDb)
                return refusal(QStringLiteral("--max-boost takes 0 to 12 dB (the unit's largest "
                                              "band gain), not \"%1\"")
                                   .arg(value));
            options.maxBoostDb = *boost;
        } else {
            // The only valued option left is --from.
            fromPath = value;
        }
    }
    if (tiltGiven && !targetPath.isEmpty())
        return refusal(QStringLiteral("--target and --tilt are two targets; give one"));
    // For an input the channel already fixes the signal, so --input may only repeat it.
    if (isInput(channel) && input && *input != channel)
        return refusal(QStringLiteral("%1 is an input; --input cannot name the other one")
                           .arg(UnitWords::ChannelTag(channel)));
    if (specs.isEmpty())
        return refusal(isInput(channel)
                           ? QStringLiteral("an input needs --measurement OutN=FILE for the "
                                            "measured outputs it feeds")
                           : QStringLiteral("an output needs --measurement FILE"));
    // An output is fitted from its own single measurement, and an input from several.
    if (!isInput(channel) && specs.size() > 1)
        return refusal(QStringLiteral("an output takes one --measurement"));

    // If there are several specs, the first failing one is reported and nothing after it is read.
    for (const QString& spec : specs) {
        const QString problem = readMeasurement(spec);
        if (!problem.isEmpty()) return problem;
    }
    if (!targetPath.isEmpty()) {
        const TargetCurveFile::Read r = TargetCurveFile::ReadFile(targetPath);
        if (!r.ok) return targetPath + QStringLiteral(": ") + r.message;
        // A target file overrides the default target kind, just as --tilt does.
        options.target.kind = FitTarget::Kind::Curve;
        options.target.curve = r.curve;
    }
    // On success fileModel holds the preset's parameters and usesFile() becomes true.
    if (!fromPath.isEmpty()) return ResponseCommand::ReadParameters(fromPath, fileModel);
    return QString();
}

FitResult FitCommand::Run(const LXover& model) const {
    // grids owns the gridded data, and measured points into it, with a null pointer for each
    // unmeasured output. The pointers are only valid during this call, because grids is local.
    std::array<MeasuredOnGrid, LXover::kOutputs> grids{};
    std::array<const MeasuredOnGrid*, LXover::kOutputs> measured{};
    for (std::size_t o = 0; o < grids.size(); ++o)
        if (measurements[o]) {
            grids[o] = MeasuredResponse::OnGrid(*measurements[o]);
            measured[o] = &grids[o];
        }
    // A copy keeps Run const and leaves the parsed options untouched for Print.
    FitOptions o = options;
    // --input only matters for an output. An input channel's signal is the channel itself.
    if (input && !isInput(channel)) o.input = *input;
    return EqFit::Fit(model, channel, measured, o);
}

void FitCommand::Protect(const OutputProtection& protection) {
    // The value is read later through options, both by EqFit::Fit in Run and by the boost note in
    // Print.
    options.protectionBoostDb = EqFit::ProtectionBoost(protection, channel);
}

void FitCommand::Print(const FitResult& fit, QTextStream& out) const {
    // The JSON is a single line. The within-1 dB figures stay fractions with 3 decimals, and the
    // within-2 dB figures are not written.
    if (asJson) {
        QStringList bands;
        for (std::size_t b = 0; b < fit.bands.size(); ++b)
            bands << bandJson(int(b), fit.bands[b]);
        out << "{\"channel\": \"" << UnitWords::ChannelTag(channel) << "\", \"range_hz\": ["
            << jsonNumber(fit.loHz, 1) << ", " << jsonNumber(fit.hiHz, 1)
            << "], \"rms_before_db\": " << jsonNumber(fit.before.rmsDb, 3)
            << ", \"rms_after_db\": " << jsonNumber(fit.after.rmsDb, 3)
            << ", \"within_1db_before\": " << jsonNumber(fit.before.within1, 3)
            << ", \"within_1db_after\": " << jsonNumber(fit.after.within1, 3) << ", \"bands\": ["
            << bands.join(QStringLiteral(", ")) << "]}\n";
        out.flush();
        return;
    }
    out << "# zendrio-cli fit " << UnitWords::ChannelTag(channel);
    // fit.input is the input whose signal the output fit was worked out for.
    if (!isInput(channel)) out << ", a signal on " << UnitWords::ChannelWords(fit.input);
    out << ", parameters from " << (fromPath.isEmpty() ? QStringLiteral("the unit") : fromPath)
        << '\n';
    for (const auto& m : measurements)
        if (m) out << ResponseCommand::MeasurementNote(*m);
    QStringList freeBands;
    // Band numbers are printed 1-based to match --bands.
    for (std::size_t b = 0; b < fit.free.size(); ++b)
        if (fit.free[b]) freeBands << QString::number(b + 1);
    out << "# target " << options.target.Describe() << "; range "
        << QString::number(fit.loHz, 'f', 1) << " to " << QString::number(fit.hiHz, 'f', 1)
        << " Hz (" << fit.points << " points of the grid)\n"
        << "# free bands " << freeBands.join(QStringLiteral(", "));
    // In cuts-only mode no boost limit applies, so the largest-boost note is left out.
    if (options.cutsOnly)
        out << "; cuts only";
    else
        out << "; largest boost +" << QString::number(EqFit::LargestBoost(options), 'f', 1)
            << " dB"
            << (EqFit::BoostBoundByProtection(options)
                    ? QStringLiteral(" (%1's protection)").arg(UnitWords::ChannelTag(channel))
                    : QString());
    if (!options.shelves) out << "; peaks only";
    out << '\n';
    // In that case fit.bands repeats the model's bands, so the lines below show the current
    // settings.
    if (!fit.changed) out << "# no better bands found: the bands stay as they are\n";
    for (std::size_t b = 0; b < fit.bands.size(); ++b)
        out << "band " << (b + 1) << (fit.free[b] ? ": " : " (kept): ") << EqFit::BandText(fit.bands[b])
            << '\n';
    out << "RMS error: " << QString::number(fit.before.rmsDb, 'f', 2) << " dB before, "
        << QString::number(fit.after.rmsDb, 'f', 2) << " dB after\n"
        << "within ±1 dB: " << percent(fit.before.within1) << " before, "
        << percent(fit.after.within1) << " after\n"
        << "within ±2 dB: " << percent(fit.before.within2) << " before, "
        << percent(fit.after.within2) << " after\n";
    out.flush();
}

// Only free bands give changes, so the unit keeps its own values for kept bands. If two changes
// share a place, the later one wins.
Settings FitCommand::Wanted(const FitResult& fit) const {
    Settings wanted;
    for (std::size_t b = 0; b < fit.bands.size(); ++b) {
        if (!fit.free[b]) continue;
        for (const UnitSettings::Change& c :
             UnitSettings::BandChanges(channel, int(b), fit.bands[b]))
            wanted[c.place] = c.to;
    }
    return wanted;
}
