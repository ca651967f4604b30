/*
 * Maps every parameter of the unit to a numbered place and a dotted path, then reads, writes,
 * compares and applies values by place. One table row per kind tells how a value is typed, ranged,
 * scaled from its step and written. The same table drives the model accessors (valueOf, Store),
 * the JSON writer and reader, and the planner. PlanChanges checks a wanted set against a copy of
 * the model, and Commands builds each change's frames from the model as it stands after the
 * change. Places are indices into the path list built once by buildPaths, so its order fixes every
 * place number.
 */
#include "UnitSettings.h"

#include "JsonDuplicateKeys.h"
#include "PeqSteps.h"
#include "PresetChecks.h"
#include "PresetFiles.h"
#include "UnitWords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

using SK = SettingKind;

// How a kind's value is written and read.
enum class Type { Number, Switch, Text };
// How a number is written: one decimal; the shortest text with at least one decimal; rounded
// to three decimals, then the shortest; a whole number.
enum class Form { Fixed1, Short, Milli, Whole };
// How a number maps to its step: linear (user = (step - offset) × scale), or an entry of the
// band control's frequency or Q table.
enum class Scale { Linear, FreqTable, QTable };

// One row of kKinds. range is the FieldKind whose limits InRange and Read use; offset and factor
// apply only to Linear scales. settable false marks kinds that PlanChanges lists as skipped
// instead of changing.
struct KindInfo {
    SK kind;
    // Not unique on its own: "name" serves both the preset's and a channel's name, and "gain_db"
    // both a channel's and a band's gain. The channel tag and the group in the path tell them
    // apart.
    const char* key; // the path's last part
    Type type;
    FieldKind range;
    Form form;
    Scale scale;
    double offset;
    double factor;
    const char* unit; // written after a number in notes and refusals
    bool settable;
};

// Delay steps are samples at 48 kHz, so one step is 1/48 ms: step 48 reads as 1 ms. The Delay row
// below uses it as its factor.
constexpr double kSample = 1.0 / 48.0;

// One row per kind, in the order of SettingKind.
const std::array<KindInfo, 24> kKinds = {{
    {SK::PresetNumber, "number", Type::Number, FieldKind::PresetNumber, Form::Whole, Scale::Linear,
     0, 1, "", false},
    {SK::PresetLabel, "label", Type::Text, FieldKind::PresetNumber, Form::Whole, Scale::Linear, 0,
     1, "", false},
    {SK::PresetName, "name", Type::Text, FieldKind::PresetNumber, Form::Whole, Scale::Linear, 0, 1,
     "", false},
    {SK::Bypass, "bypass", Type::Switch, FieldKind::Switch, Form::Whole, Scale::Linear, 0, 1, "",
     true},
    {SK::DelayUnit, "delay_unit", Type::Text, FieldKind::DelayUnit, Form::Whole, Scale::Linear, 0,
     1, "", true},
    {SK::Name, "name", Type::Text, FieldKind::Switch, Form::Whole, Scale::Linear, 0, 1, "", false},
    {SK::Source, "source", Type::Text, FieldKind::Source, Form::Whole, Scale::Linear, 0, 1, "",
     true},
    {SK::Gain, "gain_db", Type::Number, FieldKind::ChannelGain, Form::Fixed1, Scale::Linear, 80,
     0.5, " dB", true},
    {SK::Mute, "mute", Type::Switch, FieldKind::Switch, Form::Whole, Scale::Linear, 0, 1, "", true},
    {SK::Polarity, "polarity_inverted", Type::Switch, FieldKind::Switch, Form::Whole, Scale::Linear,
     0, 1, "", true},
    {SK::Delay, "delay_ms", Type::Number, FieldKind::Delay, Form::Milli, Scale::Linear, 0, kSample,
     " ms", true},
    {SK::BandType, "type", Type::Text, FieldKind::BandType, Form::Whole, Scale::Linear, 0, 1, "",
     true},
    {SK::BandFreq, "freq_hz", Type::Number, FieldKind::FreqStep, Form::Fixed1, Scale::FreqTable, 0,
     1, " Hz", true},
    {SK::BandGain, "gain_db", Type::Number, FieldKind::EqGain, Form::Fixed1, Scale::Linear, 24, 0.5,
     " dB", true},
    {SK::BandQ, "q", Type::Number, FieldKind::QIndex, Form::Short, Scale::QTable, 0, 1, "", true},
    {SK::BandBypass, "bypass", Type::Switch, FieldKind::Switch, Form::Whole, Scale::Linear, 0, 1,
     "", true},
    {SK::HighPassSlope, "slope", Type::Text, FieldKind::Slope, Form::Whole, Scale::Linear, 0, 1, "",
     true},
    {SK::HighPassFreq, "freq_hz", Type::Number, FieldKind::FreqStep, Form::Fixed1, Scale::FreqTable,
     0, 1, " Hz", true},
    {SK::LowPassSlope, "slope", Type::Text, FieldKind::Slope, Form::Whole, Scale::Linear, 0, 1, "",
     true},
    {SK::LowPassFreq, "freq_hz", Type::Number, FieldKind::FreqStep, Form::Fixed1, Scale::FreqTable,
     0, 1, " Hz", true},
    {SK::Threshold, "threshold_db", Type::Number, FieldKind::Threshold, Form::Fixed1, Scale::Linear,
     180, 0.5, " dB", true},
    {SK::Ratio, "ratio", Type::Text, FieldKind::Ratio, Form::Whole, Scale::Linear, 0, 1, "", true},
    {SK::Attack, "attack_ms", Type::Number, FieldKind::Attack, Form::Whole, Scale::Linear, 0, 1,
     " ms", true},
    {SK::Release, "release_ms", Type::Number, FieldKind::Release, Form::Whole, Scale::Linear, 0, 1,
     " ms", true},
}};

// Indexes the table by the enum's value, which holds only while the rows stay in SettingKind
// order.
const KindInfo& info(SK kind) {
    return kKinds[std::size_t(kind)];
}

constexpr int kPresetNameMax = LXover::kPresetNameLength;
constexpr int kChannelNameMax = LXover::kChannelNameLength;
// A delay-unit value packs both sides as inputs × 3 + outputs, so its steps run 0..8.
constexpr int kDelayUnits = 3;

// Channels 0..kInputs-1 are inputs; every later channel is an output, and output index o = channel
// - kInputs.
bool isOutput(int channel) {
    return channel >= LXover::kInputs;
}

// The group a kind sits in within its channel ("eq", "highpass", ...), empty for none.
const char* groupOf(SK kind) {
    // The middle part of a path. Kinds outside these groups sit directly under their channel or at
    // the top of the document.
    switch (kind) {
    case SK::BandType:
    case SK::BandFreq:
    case SK::BandGain:
    case SK::BandQ:
    case SK::BandBypass:
        return "eq";
    case SK::HighPassSlope:
    case SK::HighPassFreq:
        return "highpass";
    case SK::LowPassSlope:
    case SK::LowPassFreq:
        return "lowpass";
    case SK::Threshold:
    case SK::Ratio:
    case SK::Attack:
    case SK::Release:
        return "limiter";
    case SK::PresetNumber:
    case SK::PresetLabel:
    case SK::PresetName:
        return "preset";
    default:
        return "";
    }
}

// The order here is the place numbering: the five top-level kinds, then each input's name, gain,
// delay and bands, then each output's plain values, bands, crossover sides and limiter. Inserting
// a path renumbers every later place.
std::vector<SettingPath> buildPaths() {
    std::vector<SettingPath> paths = {
        {SK::PresetNumber}, {SK::PresetLabel}, {SK::PresetName}, {SK::Bypass}, {SK::DelayUnit}};
    // Each band gets the five band kinds in BandKinds order; band indices are 0-based here and
    // become 1-based in the path text.
    auto bands = [&paths](int ch, int count) {
        for (int b = 0; b < count; ++b)
            for (SK k : UnitSettings::BandKinds())
                paths.push_back({k, ch, b});
    };
    for (int ch = 0; ch < LXover::kInputs; ++ch) {
        for (SK k : {SK::Name, SK::Gain, SK::Delay})
            paths.push_back({k, ch, -1});
        bands(ch, LXover::kInBands);
    }
    for (int ch = LXover::kInputs; ch < LXover::kChannels; ++ch) {
        for (SK k : {SK::Name, SK::Source, SK::Gain, SK::Mute, SK::Polarity, SK::Delay})
            paths.push_back({k, ch, -1});
        bands(ch, LXover::kOutBands);
        for (SK k : {SK::HighPassSlope, SK::HighPassFreq, SK::LowPassSlope, SK::LowPassFreq,
                     SK::Threshold, SK::Ratio, SK::Attack, SK::Release})
            paths.push_back({k, ch, -1});
    }
    return paths;
}

// Joins the channel tag, group, 1-based band and key with dots. Band 2 of a channel's equaliser
// gives "<tag>.eq.3.freq_hz", the preset's name "preset.name", and the bypass just "bypass".
QString buildPathText(const SettingPath& p) {
    QStringList parts;
    if (p.channel >= 0) parts << UnitWords::ChannelTag(p.channel);
    const QString group = QString::fromLatin1(groupOf(p.kind));
    if (!group.isEmpty()) parts << group;
    if (p.band >= 0) parts << QString::number(p.band + 1);
    parts << QString::fromLatin1(info(p.kind).key);
    return parts.join(QLatin1Char('.'));
}

// Built once, in place order, so pathTexts()[place] is that place's path.
const QStringList& pathTexts() {
    static const QStringList texts = [] {
        QStringList out;
        for (const SettingPath& p : UnitSettings::Paths())
            out << buildPathText(p);
        return out;
    }();
    return texts;
}

// Every proper beginning of a path ("Out1", "Out1.eq", "Out1.eq.3"), in lower case.
const std::set<QString>& pathPrefixes() {
    // Lower-cased because FindPath matches without regard to case, and the reader checks prefixes
    // of the text as it was written.
    static const std::set<QString> prefixes = [] {
        std::set<QString> out;
        for (const QString& t : pathTexts()) {
            const QStringList parts = t.toLower().split(QLatin1Char('.'));
            // n stops short of parts.size(), so a whole path is never its own prefix.
            // "Out1.eq.3.gain_db" adds "out1", "out1.eq" and "out1.eq.3".
            for (int n = 1; n < parts.size(); ++n)
                out.insert(parts.mid(0, n).join(QLatin1Char('.')));
        }
        return out;
    }();
    return prefixes;
}

// --- numbers ------------------------------------------------------------------------------

double userValue(const KindInfo& k, int step) {
    // Table scales look up the step; a frequency step outside PeqFreqTable falls back to StepHz.
    switch (k.scale) {
    case Scale::FreqTable:
        if (step >= 0 && step < int(PeqFreqTable.size())) return PeqFreqTable[std::size_t(step)];
        return StepHz(step);
    case Scale::QTable:
        return StepQ(step);
    case Scale::Linear:
        break;
    }
    // Example: Gain has offset 80 and factor 0.5, so step 100 is (100 - 80) × 0.5 = 10 dB.
    // Threshold's offset of 180 makes step 180 read as 0 dB.
    return (step - k.offset) * k.factor;
}

// The inverse of userValue, rounded to the nearest step. Its result may fall outside the range, so
// Read clamps it.
int snappedStep(const KindInfo& k, double v) {
    switch (k.scale) {
    case Scale::FreqTable:
        return SnapFrequencyIndex(v);
    case Scale::QTable:
        return QToIndex(v);
    case Scale::Linear:
        break;
    }
    // Example: 10.2 dB of gain gives lround(10.2 / 0.5 + 80) = lround(100.4) = step 100.
    return int(std::lround(v / k.factor + k.offset));
}

// Shortest text of x, with ".0" when it is a whole number.
QString withDecimal(double x) {
    // 12 significant digits: 2 becomes "2.0" and 0.7 stays "0.7"; a text in exponent form is left
    // without ".0".
    QString t = QString::number(x, 'g', 12);
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
    return t;
}

// Rounds half away from zero at the given number of decimals: roundTo(0.0208333, 3) = 0.021.
double roundTo(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

// Fixed1 always shows one decimal ("10.0"); Milli shows a one-step delay of 0.0208333 ms as
// "0.021"; Whole rounds to the nearest integer.
QString numberText(const KindInfo& k, double x) {
    switch (k.form) {
    case Form::Fixed1:
        return QString::number(x, 'f', 1);
    case Form::Short:
        return withDecimal(x);
    case Form::Milli:
        return withDecimal(roundTo(x, 3));
    case Form::Whole:
        break;
    }
    return QString::number(std::llround(x));
}

// A number as it was given, shortest.
QString plain(double x) {
    // Used for values as the document or command gave them, so a refusal or note echoes the number
    // without a kind's rounding.
    return QString::number(x, 'g', 12);
}

// A number as a note shows the value it became: as the document writes it, without a
// trailing ".0".
QString plainValue(const KindInfo& k, double x) {
    // Gain step 100 writes "10.0" in the document and "10" in a note or range text.
    QString t = numberText(k, x);
    if (t.endsWith(QLatin1String(".0"))) t.chop(2);
    return t;
}

// Half the smallest difference the document writes: a given value closer than this to a
// step's value is that step.
double tolerance(const KindInfo& k) {
    // For Milli kinds, half of the 0.001 ms the document writes, plus a margin for binary
    // rounding. So 0.021 given for a one-sample delay of 0.0208333 lies within 0.0005 and draws no
    // note.
    return k.form == Form::Milli ? 0.0005 + 1e-9 : 1e-6;
}

// --- texts --------------------------------------------------------------------------------

QString quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString delayUnitText(int step) {
    // Splits the packed value: step 5 gives inputs 1 and outputs 2, written "a/b". When both sides
    // share a unit, only one name is written.
    const int in = step / kDelayUnits, out = step % kDelayUnits;
    return in == out
               ? UnitWords::DelayUnitName(in)
               : UnitWords::DelayUnitName(in) + QLatin1Char('/') + UnitWords::DelayUnitName(out);
}

// "ms" for both sides, "ms/ft" for inputs and outputs apart; -1 when it is neither.
int delayUnitStep(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    // More than one slash is refused; one part means both sides take that unit, so "ms" reads as
    // ms/ms.
    if (parts.size() > 2) return -1;
    const int in = UnitWords::DelayUnitCode(parts[0]);
    const int out = parts.size() == 2 ? UnitWords::DelayUnitCode(parts[1]) : in;
    // The packing is the inverse of delayUnitText's split. Either name unknown refuses the whole
    // text.
    return in < 0 || out < 0 ? -1 : in * kDelayUnits + out;
}

// The text a text kind writes for a step.
QString textOf(SK kind, const SettingValue& v) {
    // Text kinds hold a step, which is turned into its word here. The names (kinds not listed)
    // hold their text in v.text as it is.
    switch (kind) {
    case SK::PresetLabel:
        return UnitWords::PresetLabel(v.step);
    case SK::DelayUnit:
        return delayUnitText(v.step);
    case SK::Source:
        return UnitWords::SourceName(v.step);
    case SK::BandType:
        return UnitWords::BandTypeName(v.step);
    case SK::HighPassSlope:
    case SK::LowPassSlope:
        return UnitWords::SlopeName(v.step);
    case SK::Ratio:
        return UnitWords::RatioText(v.step);
    default:
        return v.text;
    }
}

// The given value in words, for a refusal.
QString describeGiven(const QJsonValue& v) {
    // Undefined, like null, is described as "null".
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return plain(v.toDouble());
    case QJsonValue::String:
        return quoted(v.toString());
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("null");
    }
}

// Names: single-byte printable characters, at most max of them; trailing blanks dropped.
QString nameProblem(const QString& text, int max) {
    // Length is checked on the text as given, before readText trims it. Only Latin-1 printable
    // characters pass: controls, DEL and anything above 0xFF are refused.
    if (text.size() > max) return QStringLiteral("is longer than %1 characters").arg(max);
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0xFF || c.unicode() == 0x7F)
            return QStringLiteral("holds a character the unit cannot keep");
    return QString();
}

// Drops spaces only; tabs and other blanks are not removed here.
QString trimmedEnd(QString text) {
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The preset name as text: up to the first zero byte, trailing blanks dropped; characters the
// unit would not show become "?".
QString presetNameOf(const LXover& m) {
    // Stops at the first zero byte, so the name is never longer than the bytes up to it.
    QString name;
    for (const char c : m.GetPresetName()) {
        if (c == '\0') break;
        const auto u = uchar(c);
        // Control bytes and DEL show as "?"; bytes 0x80..0xFF are taken as Latin-1 characters.
        name += (u < 0x20 || u == 0x7F) ? QChar(u'?') : QChar(u);
    }
    return trimmedEnd(name);
}

// Reads a text kind: the step (or the name) or the reason it is refused.
bool readText(SK kind, const QString& t, SettingValue& out, QString& problem) {
    // Stores the code even when it is -1, so out.step is meaningless on refusal; the problem names
    // the choices accepted.
    auto code = [&](int c, const QString& choices) {
        if (c < 0) problem = QStringLiteral("is none of %1").arg(choices);
        out.step = c;
        return c >= 0;
    };
    switch (kind) {
    case SK::PresetName:
    case SK::Name:
        // A channel name is trimmed at both ends, a preset name only at its end, matching how
        // presetNameOf reads it back from the model.
        problem = nameProblem(t, kind == SK::Name ? kChannelNameMax : kPresetNameMax);
        out.text = kind == SK::Name ? t.trimmed() : trimmedEnd(t);
        return problem.isEmpty();
    case SK::PresetLabel:
        // A label that is empty or begins with a digit is refused before any lookup, so a bare
        // preset number is not accepted as a label.
        return code(t.trimmed().isEmpty() || t.trimmed()[0].isDigit() ? -1
                                                                      : UnitWords::PresetOfLabel(t),
                    QStringLiteral("F00..F09, U00..U59"));
    case SK::DelayUnit:
        return code(delayUnitStep(t), QStringLiteral("ms, m, ft (or inputs/outputs, as ms/ft)"));
    case SK::Source:
        return code(UnitWords::SourceCode(t), QStringLiteral("InA, InB, Sum1, Sum2"));
    case SK::BandType:
        return code(UnitWords::BandTypeCode(t), QStringLiteral("peak, low shelf, high shelf"));
    case SK::HighPassSlope:
    case SK::LowPassSlope:
        return code(UnitWords::SlopeCode(t),
                    QStringLiteral("the slopes (BYPASS, Butterworth -12dB/oct, ...)"));
    case SK::Ratio:
        return code(UnitWords::RatioCode(t), QStringLiteral("1:1 .. 1:99, Limit"));
    default:
        problem = QStringLiteral("is not a text value");
        return false;
    }
}

// --- model access -------------------------------------------------------------------------

int bandField(const PeqBand& b, SK kind) {
    // Any kind other than the four listed reads the bypass field, so callers pass band kinds only.
    switch (kind) {
    case SK::BandType:
        return b.type;
    case SK::BandFreq:
        return b.freqIndex;
    case SK::BandGain:
        return b.gainIndex;
    case SK::BandQ:
        return b.qIndex;
    default:
        return b.bypass;
    }
}

// Outputs address their bands on side 1 by output index; inputs on side 0 by channel.
PeqBand bandOf(const LXover& m, const SettingPath& p) {
    return isOutput(p.channel) ? m.GetPeq(1, p.channel - LXover::kInputs, p.band)
                               : m.GetPeq(0, p.channel, p.band);
}

// o and side are computed for every path. Crossover and limiter values are fetched up front even
// for inputs and top-level kinds, where o is negative; only output kinds use them.
SettingValue valueOf(const LXover& m, const SettingPath& p) {
    const int o = p.channel - LXover::kInputs;
    const int side = isOutput(p.channel) ? 1 : 0;
    const int index = side ? o : p.channel;
    const XoverParams x = m.GetXover(o);
    const LimiterParams l = m.GetLimiter(o);
    SettingValue v;
    switch (p.kind) {
    case SK::PresetNumber:
    case SK::PresetLabel:
        // The label is not stored apart: it is written from the same preset number, so both places
        // hold the same step.
        v.step = m.presetNumber;
        break;
    case SK::PresetName:
        v.text = presetNameOf(m);
        break;
    case SK::Bypass:
        v.step = m.bypassAll ? 1 : 0;
        break;
    case SK::DelayUnit:
        v.step = m.GetDelayUnit(0) * kDelayUnits + m.GetDelayUnit(1);
        break;
    case SK::Name:
        v.text = m.GetChannelName(p.channel);
        break;
    case SK::Source:
        v.step = m.GetMixSource(o);
        break;
    case SK::Gain:
        v.step = m.GetGain(p.channel);
        break;
    case SK::Mute:
        v.step = m.GetMute(o) ? 1 : 0;
        break;
    case SK::Polarity:
        v.step = m.GetPolarity(o) ? 1 : 0;
        break;
    case SK::Delay:
        v.step = m.GetDelay(side, index);
        break;
    case SK::BandType:
    case SK::BandFreq:
    case SK::BandGain:
    case SK::BandQ:
    case SK::BandBypass:
        v.step = bandField(bandOf(m, p), p.kind);
        break;
    case SK::HighPassSlope:
        v.step = x.hpSlope;
        break;
    case SK::HighPassFreq:
        v.step = x.hpFreqIndex;
        break;
    case SK::LowPassSlope:
        v.step = x.lpSlope;
        break;
    case SK::LowPassFreq:
        v.step = x.lpFreqIndex;
        break;
    case SK::Threshold:
        v.step = l.threshold;
        break;
    case SK::Ratio:
        v.step = l.ratio;
        break;
    case SK::Attack:
        v.step = l.attack;
        break;
    case SK::Release:
        v.step = l.release;
        break;
    }
    // Any nonzero bypass byte in the model reads as 1, so comparisons with values read from a
    // document (0 or 1) do not differ spuriously.
    if (p.kind == SK::BandBypass) v.step = v.step ? 1 : 0;
    return v;
}

// The kinds a file scope leaves out: the whole-unit bypass, the delay units and the output mutes.
bool liveOnly(SK kind) {
    return kind == SK::Bypass || kind == SK::DelayUnit || kind == SK::Mute;
}

// The place of each (kind, channel, band).
int placeOf(SK kind, int channel, int band) {
    // A linear search giving the same result as UnitSettings::Place; -1 when no such path exists.
    const auto& paths = UnitSettings::Paths();
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i].kind == kind && paths[i].channel == channel && paths[i].band == band)
            return int(i);
    return -1;
}

// --- document -----------------------------------------------------------------------------

// Writes the document from the paths, nesting each by its channel, group and band.
class DocumentWriter {
  public:
    // Holds a reference, so the Settings must outlive the writer; Document builds and uses it in
    // one expression.
    explicit DocumentWriter(const Settings& s) : settings(s) {}

    // Only places present in the Settings are written, and any group or channel left empty is left
    // out whole. An empty Settings gives "{\n}\n".
    QByteArray write() {
        QStringList top;
        const QStringList preset =
            members({SK::PresetNumber, SK::PresetLabel, SK::PresetName}, -1, -1);
        // The preset's members go on one line inside "preset"; bypass and delay unit sit directly
        // at the top.
        if (!preset.isEmpty()) top << pair("preset", inline_(preset));
        top << members({SK::Bypass, SK::DelayUnit}, -1, -1);
        QStringList inputs, outputs;
        for (int ch = 0; ch < LXover::kChannels; ++ch) {
            const QString c = channel(ch);
            if (c.isEmpty()) continue;
            (isOutput(ch) ? outputs : inputs) << pair(UnitWords::ChannelTag(ch), c);
        }
        if (!inputs.isEmpty()) top << pair("inputs", block(inputs, 1));
        if (!outputs.isEmpty()) top << pair("outputs", block(outputs, 1));
        return (block(top, 0) + QLatin1Char('\n')).toUtf8();
    }

  private:
    const Settings& settings;

    // Two spaces per level. block(items, 1) writes "{", each item indented four spaces with commas
    // between, and "  }".
    static QString indent(int level) { return QString(level * 2, QLatin1Char(' ')); }
    static QString pair(const QString& key, const QString& value) {
        return quoted(key) + QStringLiteral(": ") + value;
    }
    static QString pair(const char* key, const QString& value) {
        return pair(QString::fromLatin1(key), value);
    }
    static QString inline_(const QStringList& items) {
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // An object over several lines whose closing brace sits at level.
    static QString block(const QStringList& items, int level, QChar open = QLatin1Char('{'),
                         QChar close = QLatin1Char('}')) {
        QString out = open + QStringLiteral("\n");
        for (int i = 0; i < items.size(); ++i)
            out += indent(level + 1) + items[i] +
                   (i + 1 < items.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
        return out + indent(level) + close;
    }

    // Skips kinds with no place for this channel and band (placeOf gives -1 and find fails), so a
    // list may mix input and output kinds safely.
    QStringList members(std::initializer_list<SK> kinds, int ch, int band) const {
        QStringList out;
        for (SK k : kinds) {
            const int place = placeOf(k, ch, band);
            const auto it = settings.find(place);
            if (it != settings.end())
                out << pair(info(k).key, UnitSettings::ValueText(place, it->second));
        }
        return out;
    }

    QString channel(int ch) const {
        const bool out = isOutput(ch);
        QStringList items =
            out ? members({SK::Name, SK::Source, SK::Gain, SK::Mute, SK::Polarity, SK::Delay}, ch,
                          -1)
                : members({SK::Name, SK::Gain, SK::Delay}, ch, -1);
        QStringList bands;
        const int count = out ? LXover::kOutBands : LXover::kInBands;
        // Bands are positional in the array, so a missing band before a held one must be written
        // as null to keep the later bands' indices. Nulls are skipped when read back.
        int last = -1; // bands after the last one held are left out; those between are null
        for (int b = 0; b < count; ++b) {
            const QStringList m = members(
                {SK::BandType, SK::BandFreq, SK::BandGain, SK::BandQ, SK::BandBypass}, ch, b);
            bands << (m.isEmpty() ? QStringLiteral("null") : inline_(m));
            if (!m.isEmpty()) last = b;
        }
        // With no band held, no "eq" key is written at all.
        if (last >= 0)
            items << pair("eq",
                          block(bands.mid(0, last + 1), 3, QLatin1Char('['), QLatin1Char(']')));
        if (out) {
            const QStringList hp = members({SK::HighPassSlope, SK::HighPassFreq}, ch, -1);
            const QStringList lp = members({SK::LowPassSlope, SK::LowPassFreq}, ch, -1);
            const QStringList lim =
                members({SK::Threshold, SK::Ratio, SK::Attack, SK::Release}, ch, -1);
            if (!hp.isEmpty()) items << pair("highpass", inline_(hp));
            if (!lp.isEmpty()) items << pair("lowpass", inline_(lp));
            if (!lim.isEmpty()) items << pair("limiter", inline_(lim));
        }
        // Returns an empty string when the channel holds nothing, and write() then leaves the
        // channel out.
        return items.isEmpty() ? QString() : block(items, 2);
    }
};

// Walks a parsed document down to its values.
class DocumentReader {
  public:
    // Gathers the values read, the notes of values moved to a step, and every error; ReadDocument
    // decides ok from the errors alone.
    UnitSettings::DocumentReading result;

    // A complete path is taken whatever its value's type, so Read reports a wrong type. Otherwise
    // the text must be a known beginning of a path before its object or array is walked.
    void walk(const QJsonValue& v, const QStringList& parts) {
        const QString text = parts.join(QLatin1Char('.'));
        const int place = UnitSettings::FindPath(text);
        if (place >= 0) {
            take(place, v);
            return;
        }
        // The empty text of the document's top passes here so that its members are walked.
        if (!text.isEmpty() && pathPrefixes().count(text.toLower()) == 0) {
            result.errors << QStringLiteral("%1: unknown path").arg(text);
            return;
        }
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                walkMember(it.value(), parts, it.key());
        } else if (v.isArray() && !parts.isEmpty()) {
            // Arrays are taken only below the top; element i becomes band i + 1 in the path.
            const QJsonArray a = v.toArray();
            for (int i = 0; i < a.size(); ++i)
                if (!a[i].isNull()) walk(a[i], parts + QStringList{QString::number(i + 1)});
        } else {
            // Reached for a scalar where an object was expected, and for an array at the top
            // level.
            result.errors << QStringLiteral("%1: expects an object, not %2")
                                 .arg(text.isEmpty() ? QStringLiteral("the document") : text,
                                      describeGiven(v));
        }
    }

  private:
    // Keyed by place, so two spellings of one parameter collide here even when their texts differ
    // in case or nesting.
    std::set<int> given; // every place the document has named, read or refused

    // "inputs" and "outputs" group the channels: their members are the channel's tags.
    void walkMember(const QJsonValue& v, const QStringList& parts, const QString& key) {
        // Only at the top level: "inputs" or "outputs" deeper down is walked as an ordinary path
        // part and refused as unknown.
        if (parts.isEmpty() &&
            (key == QLatin1String("inputs") || key == QLatin1String("outputs"))) {
            if (!v.isObject()) {
                result.errors
                    << QStringLiteral("%1: expects an object, not %2").arg(key, describeGiven(v));
                return;
            }
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                const int ch = UnitWords::ChannelOfTag(it.key());
                // A tag under the wrong group (an output under "inputs") is refused like an
                // unknown path.
                if (ch < 0 || isOutput(ch) != (key == QLatin1String("outputs"))) {
                    result.errors << QStringLiteral("%1.%2: unknown path").arg(key, it.key());
                    continue;
                }
                // Walks with the canonical tag, so "inputs": {tag: {...}} and a top-level tag
                // reach the same places, and take() reports a value given both ways.
                walk(it.value(), {UnitWords::ChannelTag(ch)});
            }
            return;
        }
        // Every other member extends the path by its key as written; matching against the paths
        // ignores case.
        walk(v, parts + QStringList{key});
    }

    void take(int place, const QJsonValue& v) {
        // The same parameter written two ways ("Out1.gain_db" beside "Out1": {"gain_db"}, or
        // under "outputs" and at the top): which value was meant cannot be told.
        if (!given.insert(place).second) {
            // The first value stays taken and the second draws an error, which leaves the document
            // not ok.
            result.errors << QStringLiteral("%1: given twice in the document")
                                 .arg(UnitSettings::PathText(place));
            return;
        }
        const UnitSettings::Reading r = UnitSettings::Read(place, v);
        if (!r.ok) {
            result.errors << r.error;
            return;
        }
        if (!r.note.isEmpty()) result.notes << r.note;
        result.settings[place] = r.value;
    }
};

} // namespace

// --- paths --------------------------------------------------------------------------------

const std::vector<SettingPath>& UnitSettings::Paths() {
    // Built on first use and never changed; every place number in Settings indexes it.
    static const std::vector<SettingPath> paths = buildPaths();
    return paths;
}

// QStringList::value gives an empty text for a place out of range.
QString UnitSettings::PathText(int place) {
    return pathTexts().value(place);
}

// A place out of range gives a default SettingValue.
SettingValue UnitSettings::Value(const LXover& model, int place) {
    if (place < 0 || place >= int(Paths().size())) return {};
    return valueOf(model, Paths()[std::size_t(place)]);
}

int UnitSettings::Place(SettingKind kind, int channel, int band) {
    // Built once from the paths. Inputs and top-level kinds are keyed with channel or band -1, as
    // buildPaths stores them.
    static const std::map<std::tuple<int, int, int>, int> places = [] {
        std::map<std::tuple<int, int, int>, int> out;
        for (std::size_t i = 0; i < Paths().size(); ++i) {
            const SettingPath& p = Paths()[i];
            out[{int(p.kind), p.channel, p.band}] = int(i);
        }
        return out;
    }();
    const auto it = places.find({int(kind), channel, band});
    return it == places.end() ? -1 : it->second;
}

// Trims the text and ignores case, so " OUT1.GAIN_DB" finds the same place as "Out1.gain_db"; -1
// when none matches.
int UnitSettings::FindPath(const QString& text) {
    const QStringList& texts = pathTexts();
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].compare(text.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool UnitSettings::Settable(SettingKind kind) {
    return info(kind).settable;
}

FieldKind UnitSettings::RangeKind(SettingKind kind) {
    return info(kind).range;
}

bool UnitSettings::InRange(SettingKind kind, const SettingValue& value) {
    const FieldKind range = RangeKind(kind);
    // Both halves are checked against the delay-unit range, and the step must stay below 9 so that
    // the inputs half is a single unit.
    if (kind == SK::DelayUnit)
        return value.step >= 0 && value.step < kDelayUnits * kDelayUnits &&
               ValueRanges::Holds(range, value.step / kDelayUnits) &&
               ValueRanges::Holds(range, value.step % kDelayUnits);
    return ValueRanges::Holds(range, value.step);
}

double UnitSettings::UserValue(SettingKind kind, int step) {
    return userValue(info(kind), step);
}

// --- from a model or a file ---------------------------------------------------------------

Settings UnitSettings::FromModel(const LXover& model, Scope scope) {
    Settings out;
    const auto& paths = Paths();
    // Any scope but Live leaves out the live-only kinds, so a file never carries bypass, delay
    // units or mutes.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (scope == Scope::Live || !liveOnly(paths[i].kind))
            out[int(i)] = valueOf(model, paths[i]);
    return out;
}

// Decodes into a fresh model, so every value not in the image is the model's default.
Settings UnitSettings::FromSingleImage(const std::vector<uint8_t>& image) {
    LXover m;
    m.DecodeSingleImage(image);
    m.DecodeSingleImageLabels(image);
    return FromModel(m, Scope::File);
}

// --- text ---------------------------------------------------------------------------------

QString UnitSettings::ValueText(int place, const SettingValue& value) {
    // Switches write true or false, text kinds a quoted word, numbers their user value in the
    // kind's form. This is the text the document writer and Lines use.
    if (place < 0 || place >= int(Paths().size())) return QString();
    const KindInfo& k = info(Paths()[std::size_t(place)].kind);
    switch (k.type) {
    case Type::Switch:
        return value.step ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Text:
        return quoted(textOf(k.kind, value));
    case Type::Number:
        break;
    }
    return numberText(k, userValue(k, value.step));
}

// One "path = value" line per place held, in the Settings' iteration order.
QStringList UnitSettings::Lines(const Settings& settings) {
    QStringList out;
    for (const auto& [place, value] : settings)
        out << PathText(place) + QStringLiteral(" = ") + ValueText(place, value);
    return out;
}

QByteArray UnitSettings::Document(const Settings& settings) {
    return DocumentWriter(settings).write();
}

// --- reading ------------------------------------------------------------------------------

UnitSettings::Reading UnitSettings::Read(int place, const QJsonValue& given) {
    // r.ok stays false on every refusal; only a value that passes all checks reaches the end.
    Reading r;
    if (place < 0 || place >= int(Paths().size())) {
        r.error = QStringLiteral("unknown path");
        return r;
    }
    const QString path = PathText(place);
    const KindInfo& k = info(Paths()[std::size_t(place)].kind);
    // Every refusal is prefixed with the path, as the document reader shows it.
    auto refuse = [&](const QString& why) {
        r.error = path + QStringLiteral(": ") + why;
        return r;
    };
    switch (k.type) {
    case Type::Switch:
        if (!given.isBool())
            return refuse(
                QStringLiteral("expects true or false, not %1").arg(describeGiven(given)));
        r.value.step = given.toBool() ? 1 : 0;
        break;
    case Type::Text: {
        if (!given.isString())
            return refuse(QStringLiteral("expects a text, not %1").arg(describeGiven(given)));
        QString problem;
        if (!readText(k.kind, given.toString(), r.value, problem))
            return refuse(quoted(given.toString()) + QLatin1Char(' ') + problem);
        break;
    }
    case Type::Number: {
        if (!given.isDouble())
            return refuse(QStringLiteral("expects a number, not %1").arg(describeGiven(given)));
        const double v = given.toDouble();
        const FieldRange range = ValueRanges::Range(k.range);
        // The range's ends are turned into user values, so the check and the refusal text are in
        // dB, ms or Hz, not steps.
        const double low = userValue(k, range.low), high = userValue(k, range.high);
        // Lets a value that lands on an end after binary rounding through; beyond it the value is
        // refused, not clamped.
        const double eps = 1e-9;
        // NaN and infinities fail isfinite; JSON parsing itself gives no such values, but
        // ArgumentValue could.
        if (!std::isfinite(v) || v < low - eps || v > high + eps)
            return refuse(QStringLiteral("%1 is out of range (%2 .. %3%4)")
                              .arg(plain(v), plainValue(k, low), plainValue(k, high),
                                   QString::fromLatin1(k.unit)));
        // The clamp keeps a value within eps of an end on a valid step even when rounding lands
        // one past it.
        r.value.step = std::clamp(snappedStep(k, v), range.low, range.high);
        const double exact = userValue(k, r.value.step);
        // Example: 10.2 dB of gain becomes step 100, exactly 10 dB, and gives the note "<path>:
        // 10.2 → 10 dB". The value is taken, and only the note reports the move.
        if (std::abs(v - exact) > tolerance(k))
            r.note = QStringLiteral("%1: %2 → %3%4")
                         .arg(path, plain(v), plainValue(k, exact), QString::fromLatin1(k.unit));
        break;
    }
    }
    r.ok = true;
    return r;
}

// Turns a command-line word into the JSON type the kind's Read expects. A place out of range keeps
// the word as text, and Read then refuses the place.
QJsonValue UnitSettings::ArgumentValue(int place, const QString& word) {
    if (place < 0 || place >= int(Paths().size())) return QJsonValue(word);
    const KindInfo& k = info(Paths()[std::size_t(place)].kind);
    // A word that does not parse as a number stays text, so Read refuses it as "expects a number".
    if (k.type == Type::Number) {
        bool ok = false;
        const double v = word.trimmed().toDouble(&ok);
        return ok ? QJsonValue(v) : QJsonValue(word);
    }
    // Only "true" or "false" in any case become booleans; any other word stays text and is refused
    // by Read.
    if (k.type == Type::Switch) {
        const QString w = word.trimmed().toLower();
        if (w == QLatin1String("true")) return QJsonValue(true);
        if (w == QLatin1String("false")) return QJsonValue(false);
    }
    return QJsonValue(word);
}

// Checks run in order: size, JSON syntax, object at the top, duplicate keys, then the walk. The
// first three stop at their error.
UnitSettings::DocumentReading UnitSettings::ReadDocument(const QByteArray& json) {
    DocumentReader reader;
    // Compared against the bytes given; ReadFile reads one byte more than the limit so that a
    // larger file is caught here.
    if (json.size() > kMaxDocumentBytes) {
        reader.result.errors
            << QStringLiteral("the document is larger than %1 bytes").arg(kMaxDocumentBytes);
        return reader.result;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        reader.result.errors << QStringLiteral("not a settings document: %1 at byte %2")
                                    .arg(error.errorString())
                                    .arg(error.offset);
        return reader.result;
    }
    if (!doc.isObject()) {
        reader.result.errors << QStringLiteral("not a settings document: it is not a JSON object");
        return reader.result;
    }
    // A key given twice in one object: the parsed document holds only the last of them.
    reader.result.errors << JsonDuplicateKeys::Find(json);
    // Starts with no path parts, so the top object's members are walked and a top-level array is
    // refused.
    reader.walk(doc.object(), {});
    // Values and notes read so far are kept even when ok is false; callers should use them only
    // when ok.
    reader.result.ok = reader.result.errors.isEmpty();
    return reader.result;
}

// --- differences and changes --------------------------------------------------------------

QStringList UnitSettings::Differences(const Settings& a, const Settings& b) {
    // Lists only places held by both sets whose values differ, as "path: a | b"; a place held by
    // one set alone is not reported.
    QStringList out;
    for (const auto& [place, va] : a) {
        const auto it = b.find(place);
        if (it == b.end() || it->second == va) continue;
        out << QStringLiteral("%1: %2 | %3")
                   .arg(PathText(place), ValueText(place, va), ValueText(place, it->second));
    }
    return out;
}

// Changes hold the model's value before and the wanted value after; values the model already holds
// are left out.
UnitSettings::Plan UnitSettings::PlanChanges(const LXover& model, const Settings& wanted) {
    Plan plan;
    // A copy the changes are stored into, so the crossover check sees every change together, as
    // they will stand once applied.
    LXover after = model;
    std::set<int> crossovers; // outputs whose crossover frequencies change
    for (const auto& [place, value] : wanted) {
        // Places out of range are skipped silently, with no error or skipped line.
        if (place < 0 || place >= int(Paths().size())) continue;
        const SettingPath& p = Paths()[std::size_t(place)];
        const SettingValue now = valueOf(model, p);
        if (now == value) continue;
        // Channel names and the preset's number, label and name are listed as skipped with the
        // reason, not planned; they do not make the plan fail.
        if (!Settable(p.kind)) {
            plan.skipped
                << QStringLiteral("%1: %2 | %3 not set: the unit takes %4")
                       .arg(
                           PathText(place), ValueText(place, now), ValueText(place, value),
                           p.kind == SK::Name
                               ? QStringLiteral("no channel names")
                               : QStringLiteral(
                                     "a preset's name and number only by storing or recalling it"));
            continue;
        }
        // Stored into the copy in the same pass, so a later change of the same output's crossover
        // sees this one.
        plan.changes.push_back({place, now, value});
        Store(after, place, value);
        if (p.kind == SK::HighPassFreq || p.kind == SK::LowPassFreq) crossovers.insert(p.channel);
    }
    // Checked once per output after all changes, so lowering the low-pass and raising the
    // high-pass in one plan is judged on the final pair.
    for (int ch : crossovers) {
        const XoverParams x = after.GetXover(ch - LXover::kInputs);
        // A high-pass step above the low-pass step is an error; the changes stay in the plan, but
        // ok is false.
        if (x.hpFreqIndex > x.lpFreqIndex)
            plan.errors << QStringLiteral(
                               "%1.highpass.freq_hz: %2 Hz would lie above the low-pass at %3 Hz")
                               .arg(UnitWords::ChannelTag(ch),
                                    plain(userValue(info(SK::HighPassFreq), x.hpFreqIndex)),
                                    plain(userValue(info(SK::LowPassFreq), x.lpFreqIndex)));
    }
    plan.ok = plan.errors.isEmpty();
    return plan;
}

// Writes one value into the model without any range check; callers check first (Read, InRange).
void UnitSettings::Store(LXover& m, int place, const SettingValue& v) {
    if (place < 0 || place >= int(Paths().size())) return;
    const SettingPath& p = Paths()[std::size_t(place)];
    const int o = p.channel - LXover::kInputs;
    const int side = isOutput(p.channel) ? 1 : 0;
    // Fetched before the switch so that a crossover or limiter kind rewrites its whole struct with
    // one field changed.
    XoverParams x = m.GetXover(o);
    LimiterParams l = m.GetLimiter(o);
    // Band kinds change one field of this copy and leave the switch with break; the band is stored
    // back after it.
    PeqBand band = bandOf(m, p);
    switch (p.kind) {
    case SK::Bypass:
        m.bypassAll = v.step ? 1 : 0;
        return;
    case SK::DelayUnit:
        m.SetDelayUnit(0, v.step / kDelayUnits);
        m.SetDelayUnit(1, v.step % kDelayUnits);
        return;
    case SK::Source:
        m.SetMixSource(o, v.step);
        return;
    case SK::Gain:
        m.SetGain(p.channel, v.step);
        return;
    case SK::Mute:
        m.SetMute(o, v.step);
        return;
    case SK::Polarity:
        m.SetPolarity(o, v.step);
        return;
    case SK::Delay:
        m.SetDelay(side, side ? o : p.channel, v.step);
        return;
    case SK::BandType:
        band.type = uint8_t(v.step);
        break;
    case SK::BandFreq:
        band.freqIndex = v.step;
        break;
    case SK::BandGain:
        band.gainIndex = v.step;
        break;
    case SK::BandQ:
        band.qIndex = v.step;
        break;
    case SK::BandBypass:
        band.bypass = uint8_t(v.step);
        break;
    case SK::HighPassSlope:
        x.hpSlope = uint8_t(v.step);
        m.SetXover(o, x);
        return;
    case SK::HighPassFreq:
        x.hpFreqIndex = v.step;
        m.SetXover(o, x);
        return;
    case SK::LowPassSlope:
        x.lpSlope = uint8_t(v.step);
        m.SetXover(o, x);
        return;
    case SK::LowPassFreq:
        x.lpFreqIndex = v.step;
        m.SetXover(o, x);
        return;
    case SK::Threshold:
        l.threshold = uint8_t(v.step);
        m.SetLimiter(o, l);
        return;
    case SK::Ratio:
        l.ratio = uint8_t(v.step);
        m.SetLimiter(o, l);
        return;
    case SK::Attack:
        l.attack = uint8_t(v.step);
        m.SetLimiter(o, l);
        return;
    case SK::Release:
        l.release = v.step;
        m.SetLimiter(o, l);
        return;
    // Names, the preset's number, label and name fall here, so PlanChanges never plans them.
    default:
        return; // names and the preset are not stored this way
    }
    // Reached only by the band kinds; every other case returns inside the switch.
    m.SetPeq(side, side ? o : p.channel, p.band, band);
}

// Frames are built from the model after the change has been stored, so Store must run first. from
// is read only for the delay unit.
std::vector<LCmd> UnitSettings::Commands(const SettingValue& from, const LXover& after, int place,
                                         uint8_t unit) {
    if (place < 0 || place >= int(Paths().size())) return {};
    const SettingPath& p = Paths()[std::size_t(place)];
    const int o = p.channel - LXover::kInputs;
    const auto ch = uint8_t(p.channel), out = uint8_t(o);
    const XoverParams x = after.GetXover(o);
    switch (p.kind) {
    case SK::Bypass:
        // The unit takes the whole-unit bypass as 255 for on and 0 for off.
        return {CM_MCS_CMD(unit, McsCode::Bypass, {uint8_t(after.bypassAll ? 255 : 0)})};
    case SK::DelayUnit: {
        std::vector<LCmd> sides;
        // The value holds both sides: inputs × 3 + outputs.
        const std::array<int, 2> was = {from.step / kDelayUnits, from.step % kDelayUnits};
        // Only a side whose unit changed gets a frame, so a change of the outputs' unit alone
        // sends one frame, and from equal to after sends none.
        for (int side = 0; side < 2; ++side)
            if (was[std::size_t(side)] != after.GetDelayUnit(side))
                sides.push_back(
                    CM_MCS_DELAYUNIT(unit, uint8_t(side), uint8_t(after.GetDelayUnit(side))));
        return sides;
    }
    case SK::Source:
        return {CM_MCS_MIXER(unit, out, uint8_t(after.GetMixSource(o)))};
    case SK::Gain:
        return {CM_MCS_VOLUME(unit, ch, uint8_t(after.GetGain(p.channel)))};
    case SK::Mute:
        return {CM_MCS_MUTE(unit, out, after.GetMute(o) != 0)};
    case SK::Polarity:
        return {CM_MCS_POLARITY(unit, out, after.GetPolarity(o) != 0)};
    case SK::Delay: {
        const int side = isOutput(p.channel) ? 1 : 0;
        return {CM_MCS_DELAY(unit, ch, uint16_t(after.GetDelay(side, side ? o : p.channel)))};
    }
    case SK::BandType:
    case SK::BandFreq:
    case SK::BandGain:
    case SK::BandQ:
    case SK::BandBypass: {
        // The frame carries the whole band, so changing any one field resends all five.
        const PeqBand b = bandOf(after, p);
        return {CM_MCS_CHG_PEQ(unit, ch, uint8_t(p.band), uint8_t(b.gainIndex),
                               uint16_t(b.freqIndex), uint8_t(b.qIndex), b.type, b.bypass)};
    }
    case SK::HighPassSlope:
    case SK::HighPassFreq:
        // Each crossover side's frame carries its frequency and slope together.
        return {CM_MCS_HIGH_PASS(unit, out, uint16_t(x.hpFreqIndex), x.hpSlope)};
    case SK::LowPassSlope:
    case SK::LowPassFreq:
        return {CM_MCS_LOW_PASS(unit, out, uint16_t(x.lpFreqIndex), x.lpSlope)};
    case SK::Threshold:
    case SK::Ratio:
    case SK::Attack:
    case SK::Release:
        // Any limiter field sends the whole limiter as the model builds it.
        return {after.LimiterCommand(o, unit)};
    default:
        return {};
    }
}

// Milliseconds to wait after a kind's frame: 100 for gains and delays, 50 for band fields, 0 for
// every other kind.
int UnitSettings::PauseAfterMs(SettingKind kind) {
    switch (kind) {
    case SK::Gain:
    case SK::Delay:
        return 100;
    case SK::BandType:
    case SK::BandFreq:
    case SK::BandGain:
    case SK::BandQ:
    case SK::BandBypass:
        return 50;
    default:
        return 0;
    }
}

// The band field order used by buildPaths and BandChanges; the steps array in BandChanges follows
// it.
const std::array<SettingKind, 5>& UnitSettings::BandKinds() {
    static const std::array<SettingKind, 5> kinds = {SK::BandType, SK::BandFreq, SK::BandGain,
                                                     SK::BandQ, SK::BandBypass};
    return kinds;
}

std::vector<UnitSettings::Change> UnitSettings::BandChanges(int channel, int band,
                                                            const PeqBand& value) {
    std::vector<Change> changes;
    // Empty when the channel has no such band, checked through the first band kind.
    if (Place(SK::BandType, channel, band) < 0) return changes;
    const std::array<int, 5> steps = {value.type, value.freqIndex, value.gainIndex, value.qIndex,
                                      value.bypass};
    // Each change carries only its place and the new step; the before value is left default for
    // the caller to fill from the model.
    for (std::size_t i = 0; i < BandKinds().size(); ++i)
        changes.push_back({Place(BandKinds()[i], channel, band), {}, {steps[i], {}}});
    return changes;
}

// On success fills settings (and notes, for a document only); on failure sets problem to the path
// and the reason, and leaves settings as they were.
bool UnitSettings::ReadFile(const QString& path, Settings& settings, QStringList& notes,
                            QString& problem) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    // At most one byte past the document limit is read: enough to recognise a single-preset header
    // and to make an oversized document fail its size check.
    const QByteArray bytes = f.read(qint64(kMaxDocumentBytes) + 1);
    f.close();
    // A single-preset file is read again through PresetFiles from its path; the bytes read here
    // only recognise it.
    if (bytes.startsWith(PresetFiles::kSingleHeader)) {
        const PresetFiles::SingleRead r = PresetFiles::ReadSingleFile(path);
        if (!r.ok) {
            problem = path + QStringLiteral(": ") + r.message.trimmed() +
                      (r.detail.isEmpty() ? QString()
                                          : QStringLiteral(" (") + r.detail + QLatin1Char(')'));
            return false;
        }
        // The image must pass the preset checks before its values are taken; FromSingleImage gives
        // file-scope values, so no notes come with it.
        const PresetChecks::SingleCheck check = PresetChecks::CheckSingleImage(r.image);
        if (!check.ok) {
            problem = path + QStringLiteral(": ") + check.message;
            return false;
        }
        settings = FromSingleImage(r.image);
        return true;
    }
    // Anything without the single-preset header is read as a JSON settings document.
    const DocumentReading doc = ReadDocument(bytes);
    if (!doc.ok) {
        problem = path + QStringLiteral(": ") + doc.errors.join(QStringLiteral("; "));
        return false;
    }
    settings = doc.settings;
    notes = doc.notes;
    return true;
}
