/*
 * Turns the words after "response" into either one channel or the "sum" mode, reads the
 * measurement files and an optional preset, and prints grid responses. Channels 0 and 1 are the
 * inputs and 2 to 7 are outputs, with output index channel - 2. Parse fills the fields that Print
 * reads. Print runs printChannel or printSum on a string buffer and passes the text on only when
 * no problem was found. ReadParameters and MeasurementNote are static so FitCommand can use them
 * too.
 */
#include "ResponseCommand.h"

#include "ElectricalPath.h"
#include "MeasuredResponse.h"
#include "PresetChecks.h"
#include "PresetFiles.h"
#include "ResponseSet.h"
#include "UnitWords.h"

#include <cstddef>

namespace {

// A tag is tried first, then a plain number: "3" gives 3, and "8" or "x" gives -1.
int channelOf(const QString& text) {
    const int tagged = UnitWords::ChannelOfTag(text);
    if (tagged >= 0) return tagged;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 && n < 8 ? n : -1;
}

// Any input other than 0 is worded as input 1.
QString inputWords(int input) {
    return UnitWords::ChannelWords(input == 0 ? 0 : 1);
}

// Only grid indexes from first to last inclusive are printed. db and phase are indexed by grid
// index, not counted from first.
void printPoints(const GridResponse& r, QTextStream& out) {
    out << "# frequency_Hz dB phase_deg\n";
    for (int i = r.first; i <= r.last; ++i)
        out << QString::number(FEQ::GridFrequency(i), 'f', 3) << ' '
            << QString::number(r.db[std::size_t(i)], 'f', 3) << ' '
            << QString::number(r.phase[std::size_t(i)], 'f', 3) << '\n';
}

} // namespace

QString ResponseCommand::usage() {
    return QStringLiteral(
        "response CHANNEL [--input A|B] [--measurement FILE] [--from FILE.single] | "
        "response sum [--input A|B] --measurement OutN=FILE ... [--from FILE.single]");
}

QString ResponseCommand::Parse(const QStringList& args) {
    if (args.isEmpty()) return QStringLiteral("response needs a channel or \"sum\"; ") + usage();
    // The check ignores case, so "SUM" also selects the sum. In sum mode channel stays -1.
    sum = args[0].compare(QLatin1String("sum"), Qt::CaseInsensitive) == 0;
    if (!sum && (channel = channelOf(args[0])) < 0)
        return QStringLiteral("response: \"%1\" is no channel (InA, InB, Out1..Out6 or 0..7) nor "
                              "\"sum\"")
            .arg(args[0]);
    QStringList files;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Unlike fit, a repeated --input or --from is not refused: the last value wins.
        const bool known = a == QLatin1String("--input") || a == QLatin1String("--measurement") ||
                           a == QLatin1String("--from");
        if (!known) return QStringLiteral("response: unknown argument \"%1\"; ").arg(a) + usage();
        if (i + 1 >= args.size()) return QStringLiteral("response: %1 needs a value").arg(a);
        const QString value = args[++i];
        if (a == QLatin1String("--input")) {
            const QString v = value.toUpper();
            if (v != QLatin1String("A") && v != QLatin1String("B"))
                return QStringLiteral("response: --input takes A or B, not \"%1\"").arg(value);
            input = v == QLatin1String("A") ? 0 : 1;
        } else if (a == QLatin1String("--from")) {
            fromPath = value;
        } else {
            files << value;
        }
    }
    // An input channel carries its own signal, so --input may only name that input.
    if (!sum && channel < 2 && input && *input != channel)
        return QStringLiteral("response: %1 is an input; --input cannot name the other one")
            .arg(UnitWords::ChannelTag(channel));
    if (!sum && files.size() > 1)
        return QStringLiteral("response: one --measurement for a channel");
    if (sum && files.isEmpty())
        return QStringLiteral(
            "response sum needs --measurement OutN=FILE for each measured output");

    for (const QString& spec : files) {
        QString path = spec;
        int output = -1;
        if (sum) {
            // In sum mode each file names its output. For example "7=x.txt" parses 7, which is
            // output 5. A missing tag, or one that names an input, gives a value below 2 and is
            // refused.
            const int eq = spec.indexOf(QLatin1Char('='));
            const int ch = eq > 0 ? channelOf(spec.left(eq)) : -1;
            if (ch < 2)
                return QStringLiteral("response sum: \"%1\" is not OutN=FILE (Out1..Out6)")
                    .arg(spec);
            output = ch - 2;
            path = spec.mid(eq + 1);
            if (ways[std::size_t(output)])
                return QStringLiteral("response sum: %1 has two measurements").arg(spec.left(eq));
        }
        const MeasurementFile::Read r = MeasurementFile::ReadFile(path);
        if (!r.ok) return path + QStringLiteral(": ") + r.message;
        // A measurement that does not reach the plot grid is refused here, before any unit or
        // preset is needed.
        const QString offGrid = MeasuredResponse::OffGrid(r.measurement);
        if (!offGrid.isEmpty()) return path + QStringLiteral(": ") + offGrid;
        if (sum)
            ways[std::size_t(output)] = r.measurement;
        else
            measurement = r.measurement;
    }

    if (!fromPath.isEmpty()) return ReadParameters(fromPath, fileModel);
    return QString();
}

// model is replaced only after both the read and the load check pass, so a refusal leaves it as it
// was.
QString ResponseCommand::ReadParameters(const QString& path, std::unique_ptr<LXover>& model) {
    const PresetFiles::SingleRead r = PresetFiles::ReadSingleFile(path);
    if (!r.ok)
        return path + QStringLiteral(": ") + r.message.simplified() +
               (r.detail.isEmpty() ? QString()
                                   : QStringLiteral(" (") + r.detail + QLatin1Char(')'));
    const QString refusal = PresetChecks::CheckSingleImage(r.image).message;
    if (!refusal.isEmpty()) return path + QStringLiteral(": ") + refusal;
    model = std::make_unique<LXover>();
    model->DecodeSingleImage(r.image);
    return QString();
}

QString ResponseCommand::MeasurementNote(const Measurement& m) {
    // %5 stays empty when the file has a phase column.
    return QStringLiteral("# measurement %1: %2 points, %3 to %4 Hz%5\n")
        .arg(m.source)
        .arg(m.size())
        .arg(m.freq.front(), 0, 'f', 3)
        .arg(m.freq.back(), 0, 'f', 3)
        .arg(m.hasPhase ? QString() : QStringLiteral(", no phase column: phase counted as 0"));
}

QString ResponseCommand::Print(const LXover& model, QTextStream& out) const {
    // Written whole or not at all: a refusal leaves nothing on the output but the error.
    QString text;
    // The buffer has to be flushed before text is read, or part of the output would still be
    // pending in the stream.
    QTextStream buffer(&text);
    const QString problem = sum ? printSum(model, buffer) : printChannel(model, buffer);
    buffer.flush();
    if (problem.isEmpty()) out << text;
    out.flush();
    return problem;
}

QString ResponseCommand::printChannel(const LXover& model, QTextStream& out) const {
    const bool isInput = channel < 2;
    // An output with no --input uses the input that ResponseSet::InputFor picks from the model.
    const int in = isInput ? channel : input.value_or(ResponseSet::InputFor(model, channel - 2));
    const FEQ::ComplexCurve path =
        isInput ? ElectricalPath::Input(model, in) : ElectricalPath::Path(model, channel - 2, in);
    out << "# zendrio-cli response " << UnitWords::ChannelTag(channel);
    if (!isInput) out << ", a signal on " << inputWords(in);
    out << ", parameters from " << (fromPath.isEmpty() ? QStringLiteral("the unit") : fromPath)
        << '\n';
    GridResponse r;
    if (measurement) {
        out << MeasurementNote(*measurement);
        r = MeasuredResponse::Predict(MeasuredResponse::OnGrid(*measurement), path);
        // An empty prediction becomes a problem. Print then drops the header lines already written
        // to the buffer.
        if (r.empty()) return MeasuredResponse::OffGrid(*measurement);
    } else {
        out << "# the processing alone, no measurement\n";
        r = MeasuredResponse::Alone(path);
    }
    printPoints(r, out);
    return QString();
}

QString ResponseCommand::printSum(const LXover& model, QTextStream& out) const {
    ResponseSet set;
    for (int o = 0; o < 6; ++o)
        if (ways[std::size_t(o)]) set.SetMeasurement(o, *ways[std::size_t(o)]);
    // Recompute has to run before Sum, so that the set reflects this model's processing.
    set.Recompute(model);
    const int in = input.value_or(0);
    out << "# zendrio-cli response sum of the outputs a signal on " << inputWords(in)
        << " reaches, parameters from "
        << (fromPath.isEmpty() ? QStringLiteral("the unit") : fromPath) << '\n';
    for (int o = 0; o < 6; ++o) {
        if (!ways[std::size_t(o)]) continue;
        out << "# Out" << (o + 1) << ' ';
        // Muted outputs, and outputs not fed by the chosen input, are listed as left out and do
        // not take part in the sum.
        if (model.mute[std::size_t(o)] != 0)
            out << "is muted: left out\n";
        else if (!ElectricalPath::Feeds(model, o, in))
            out << "is not fed by " << inputWords(in) << ": left out\n";
        else
            out << MeasurementNote(*ways[std::size_t(o)]).mid(2);
    }
    const GridResponse& r = set.Sum(in);
    if (r.empty())
        return QStringLiteral("no measured output sums on %1, or their measurements share no "
                              "point of the grid")
            .arg(inputWords(in));
    printPoints(r, out);
    return QString();
}
