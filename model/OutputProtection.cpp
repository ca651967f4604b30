/*
 * Holds each output's loudspeaker limits and checks the unit's values against them. An output's
 * present values are read from the model in step form, and a set of changes is applied to a copy
 * of them. Each limit is then measured as an excess in Hz or dB, where a positive excess beyond
 * kEps is a breach. Refusals, allowed step ranges and preset-file checks all reduce to comparing
 * those breaches, either before against after or against zero. Limits are entered through set(),
 * either from a word or, by way of fromJson, from a JSON number. Gain jumps are found apart from
 * the limits, from the rise of each gain over the model's value.
 */
#include "OutputProtection.h"

#include "PeqSteps.h"
#include "PresetChecks.h"
#include "UnitWords.h"
#include "ValueRanges.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace {

using SK = SettingKind;

// Tolerance for comparing doubles: a value exactly at its limit, or within 1e-9 of it, is no
// breach, and a range bound may be passed by this much.
constexpr double kEps = 1e-9;
// The excess of a protected crossover at BYPASS (slope 0). Being infinite, no frequency step can
// bring it within the limit.
constexpr double kBypassed = std::numeric_limits<double>::infinity();

// The values of one output that its limits look at, in the unit's steps.
struct OutputValues {
    int gain = 0;
    XoverParams xover{};
    int threshold = 0;
    std::array<int, LXover::kOutBands> bandGain{};
    int mute = 0;
};

// Gathers only the values that excessOf and applyChange use, so the check can run on a copy
// without touching the model. The output's gain sits at channel kInputs + o, after the inputs'
// channels.
OutputValues valuesOf(const LXover& m, int o) {
    OutputValues v;
    v.gain = m.GetGain(LXover::kInputs + o);
    v.xover = m.GetXover(o);
    v.threshold = m.GetLimiter(o).threshold;
    for (int b = 0; b < LXover::kOutBands; ++b)
        v.bandGain[std::size_t(b)] = m.GetPeq(1, o, b).gainIndex;
    v.mute = m.GetMute(o);
    return v;
}

// A change of one of the output's values; the others leave them as they are.
void applyChange(OutputValues& v, const SettingPath& p, int step) {
    // Kinds that no limit looks at, such as Q or the band frequency, fall to the default and leave
    // v unchanged. Mute is kept so that refusal() can spot an unmute.
    switch (p.kind) {
    case SK::Gain:
        v.gain = step;
        break;
    case SK::Mute:
        v.mute = step;
        break;
    case SK::BandGain:
        // A band outside 0..kOutBands-1 is ignored rather than written out of the array's bounds.
        if (p.band >= 0 && p.band < LXover::kOutBands) v.bandGain[std::size_t(p.band)] = step;
        break;
    case SK::HighPassSlope:
        v.xover.hpSlope = uint8_t(step);
        break;
    case SK::HighPassFreq:
        v.xover.hpFreqIndex = step;
        break;
    case SK::LowPassSlope:
        v.xover.lpSlope = uint8_t(step);
        break;
    case SK::LowPassFreq:
        v.xover.lpFreqIndex = step;
        break;
    case SK::Threshold:
        v.threshold = step;
        break;
    default:
        break;
    }
}

// The output is 0-based here; the tag is looked up by channel number, which counts the inputs
// first.
QString tagOf(int output) {
    return UnitWords::ChannelTag(LXover::kInputs + output);
}

// Builds the breach text in the form "Out1: high-pass 812.3 Hz is below this output's protection,
// 1.5 kHz". refusal() later cuts this text at its first ": ".
QString protectionText(int output, const QString& value, const char* side, const QString& limit) {
    return QStringLiteral("%1: %2 is %3 this output's protection, %4")
        .arg(tagOf(output), value, QLatin1String(side), limit);
}

// How far one value of an output lies beyond its limit (more than kEps: it breaks it); infinite
// for a protected crossover at BYPASS. band is the band of a boost.
double excessOf(const OutputLimits& l, ProtectionLimit limit, const OutputValues& v, int band) {
    // Each case reads its optional limit without checking it; every caller first checks that the
    // limit is set.
    switch (limit) {
    case ProtectionLimit::HighPass:
        return v.xover.hpSlope == 0 ? kBypassed
                                    : *l.highpassMinHz - StepFrequency(v.xover.hpFreqIndex);
    case ProtectionLimit::LowPass:
        return v.xover.lpSlope == 0 ? kBypassed
                                    : StepFrequency(v.xover.lpFreqIndex) - *l.lowpassMaxHz;
    case ProtectionLimit::Gain:
        // Gain, boost and threshold are each the step's user value in dB minus the maximum. For
        // example, a gain of +4 dB against a 0 dB limit gives an excess of 4.
        return UnitSettings::UserValue(SK::Gain, v.gain) - *l.gainMaxDb;
    case ProtectionLimit::Boost:
        return UnitSettings::UserValue(SK::BandGain, v.bandGain[std::size_t(band)]) -
               *l.boostMaxDb;
    case ProtectionLimit::Threshold:
        return UnitSettings::UserValue(SK::Threshold, v.threshold) - *l.thresholdMaxDb;
    }
    return 0;
}

// Every limit of one output that its values break.
std::vector<ProtectionBreach> breachesOf(const OutputLimits& l, int o, const OutputValues& v) {
    std::vector<ProtectionBreach> out;
    // Records a breach only when the excess exceeds kEps. The value text is built even when it is
    // not used.
    auto add = [&](ProtectionLimit limit, int band, const QString& value, const char* side,
                   const QString& bound) {
        const double excess = excessOf(l, limit, v, band);
        if (excess > kEps)
            out.push_back(ProtectionBreach{o, limit, band, excess,
                                           protectionText(o, value, side, bound)});
    };
    // Names a crossover at slope 0 as BYPASS, not by the frequency its step would show.
    auto crossoverText = [](const char* side, int slope, int step) {
        return QLatin1String(side) + (slope == 0 ? QStringLiteral("BYPASS")
                                                 : OutputProtection::hzText(StepFrequency(step)));
    };
    // Checks run in the order of ProtectionLimit, which is the order that breaches() promises. A
    // limit that is not set adds nothing.
    if (l.highpassMinHz)
        add(ProtectionLimit::HighPass, -1,
            crossoverText("high-pass ", v.xover.hpSlope, v.xover.hpFreqIndex), "below",
            OutputProtection::hzText(*l.highpassMinHz));
    if (l.lowpassMaxHz)
        add(ProtectionLimit::LowPass, -1,
            crossoverText("low-pass ", v.xover.lpSlope, v.xover.lpFreqIndex), "above",
            OutputProtection::hzText(*l.lowpassMaxHz));
    if (l.gainMaxDb)
        add(ProtectionLimit::Gain, -1,
            QStringLiteral("gain ") +
                OutputProtection::dbText(UnitSettings::UserValue(SK::Gain, v.gain)),
            "above", OutputProtection::dbText(*l.gainMaxDb));
    // Each band is checked on its own against the one boost limit, so several bands can each add a
    // breach, told apart by band.
    if (l.boostMaxDb)
        for (int b = 0; b < LXover::kOutBands; ++b)
            add(ProtectionLimit::Boost, b,
                QStringLiteral("band %1 boost %2")
                    .arg(b + 1)
                    .arg(OutputProtection::dbText(
                        UnitSettings::UserValue(SK::BandGain, v.bandGain[std::size_t(b)]))),
                "above", OutputProtection::dbText(*l.boostMaxDb));
    if (l.thresholdMaxDb)
        add(ProtectionLimit::Threshold, -1,
            QStringLiteral("limiter threshold ") +
                OutputProtection::dbText(UnitSettings::UserValue(SK::Threshold, v.threshold)),
            "above", OutputProtection::dbText(*l.thresholdMaxDb));
    return out;
}

QStringList textsOf(const std::vector<ProtectionBreach>& breaches) {
    QStringList out;
    for (const ProtectionBreach& b : breaches)
        out << b.text;
    return out;
}

// How a key's value is read and held.
struct KeyInfo {
    // The name used by set(), Keys() and the JSON file.
    const char* key;
    bool hz;          // a frequency (Hz, or kHz with "k"); otherwise a level in dB
    double low, high; // the values a limit may take
    // Points to the member of OutputLimits that this key fills, so one table drives set(), toJson
    // and Keys().
    std::optional<double> OutputLimits::*field;
};

// The order of the rows here sets the order of Keys() and of the keys toJson inserts. The low and
// high columns bound what set() accepts.
const std::array<KeyInfo, 5> kLimitKeys = {{
    {"highpass_min_hz", true, 10, 24000, &OutputLimits::highpassMinHz},
    {"lowpass_max_hz", true, 10, 24000, &OutputLimits::lowpassMaxHz},
    {"gain_max_db", false, -40, 12, &OutputLimits::gainMaxDb},
    {"boost_max_db", false, -12, 12, &OutputLimits::boostMaxDb},
    {"threshold_max_db", false, -90, 0, &OutputLimits::thresholdMaxDb},
}};

// A linear search by exact, case-sensitive name; nullptr when the key is unknown.
const KeyInfo* keyInfo(const QString& key) {
    for (const KeyInfo& k : kLimitKeys)
        if (key == QLatin1String(k.key)) return &k;
    return nullptr;
}

// A number with its unit's word after it, if any: "1500", "1500 Hz", "1.5k", "1.5kHz", "-6dB".
bool readNumber(const KeyInfo& k, QString word, double& value) {
    // The word is lowercased so that "kHz", "KHZ" and "Hz" all match the lowercase suffixes.
    word = word.trimmed().toLower();
    double scale = 1;
    const QStringList suffixes = k.hz ? QStringList{QStringLiteral("khz"), QStringLiteral("k"),
                                                    QStringLiteral("hz")}
                                      : QStringList{QStringLiteral("db")};
    for (const QString& s : suffixes)
        if (word.endsWith(s)) {
            word.chop(s.size());
            if (s.startsWith(QLatin1Char('k'))) scale = 1000;
            break;
        }
    bool ok = false;
    // Trimmed again so that "1500 Hz" parses once its suffix is gone. For example, "1.5kHz"
    // becomes "1.5" times 1000, giving 1500.
    value = word.trimmed().toDouble(&ok) * scale;
    // Refuses unparsable text and any infinite or NaN result.
    return ok && std::isfinite(value);
}

QString plainNumber(double x) {
    // Up to 10 significant digits with no trailing zeros, so 24000 prints as "24000" in messages.
    return QString::number(x, 'g', 10);
}

} // namespace

// --- limits ----------------------------------------------------------------------------------

bool OutputLimits::limits() const {
    // The kind is left out on purpose: an output with only a kind is never checked or refused.
    return highpassMinHz || lowpassMaxHz || gainMaxDb || boostMaxDb || thresholdMaxDb;
}

bool OutputLimits::empty() const {
    // Used by toJson to skip outputs that have neither a kind nor a limit.
    return kind.isEmpty() && !limits();
}

bool OutputLimits::operator==(const OutputLimits& o) const {
    return kind == o.kind && highpassMinHz == o.highpassMinHz && lowpassMaxHz == o.lowpassMaxHz &&
           gainMaxDb == o.gainMaxDb && boostMaxDb == o.boostMaxDb &&
           thresholdMaxDb == o.thresholdMaxDb;
}

bool OutputProtection::any() const {
    // True as soon as one output has a real limit. The checks below return at once when this is
    // false.
    return std::any_of(outputs.begin(), outputs.end(),
                       [](const OutputLimits& l) { return l.limits(); });
}

const QStringList& OutputProtection::Keys() {
    // Built once, on first call. "kind" comes first, then the limit keys in kLimitKeys order.
    static const QStringList keys = [] {
        QStringList out{QStringLiteral("kind")};
        for (const KeyInfo& k : kLimitKeys)
            out << QLatin1String(k.key);
        return out;
    }();
    return keys;
}

const QStringList& OutputProtection::Kinds() {
    static const QStringList kinds = {QStringLiteral("sub"), QStringLiteral("low"),
                                      QStringLiteral("mid"), QStringLiteral("high"),
                                      QStringLiteral("full")};
    return kinds;
}

QString OutputProtection::set(int output, const QString& key, const QString& word) {
    // The message counts outputs from 1, so -1 is shown as output 0.
    if (output < 0 || output >= LXover::kOutputs)
        return QStringLiteral("no such output (%1)").arg(output + 1);
    OutputLimits& l = outputs[std::size_t(output)];
    // Any word that trims to "none", in any case, clears the key instead of setting it.
    const bool remove = word.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
    if (key == QLatin1String("kind")) {
        const QString kind = word.trimmed().toLower();
        // For kind, "none" is handled before the word is checked against Kinds(), because "none"
        // is not one of them.
        if (remove) {
            l.kind.clear();
            return QString();
        }
        if (!Kinds().contains(kind))
            return QStringLiteral("kind: \"%1\" is none of %2")
                .arg(word, Kinds().join(QStringLiteral(", ")));
        l.kind = kind;
        return QString();
    }
    const KeyInfo* k = keyInfo(key);
    // An unknown key is refused before "none" is looked at, so "none" cannot clear an unknown key.
    if (k == nullptr)
        return QStringLiteral("\"%1\" is no protection key (%2)")
            .arg(key, Keys().join(QStringLiteral(", ")));
    if (remove) {
        (l.*(k->field)).reset();
        return QString();
    }
    double value = 0;
    if (!readNumber(*k, word, value))
        return QStringLiteral("%1: \"%2\" is not %3")
            .arg(key, word,
                 k->hz ? QStringLiteral("a frequency (Hz, or kHz as 1.5k)")
                       : QStringLiteral("a level in dB"));
    // A value a hair past a bound (within kEps) is still taken and stored as given.
    if (value < k->low - kEps || value > k->high + kEps)
        return QStringLiteral("%1: %2 is out of range (%3 .. %4 %5)")
            .arg(key, plainNumber(value), plainNumber(k->low), plainNumber(k->high),
                 k->hz ? QStringLiteral("Hz") : QStringLiteral("dB"));
    l.*(k->field) = value;
    return QString();
}

// --- texts -----------------------------------------------------------------------------------

QString OutputProtection::hzText(double hz) {
    // Values from 1000 - kEps upward show in kHz, with 4 significant digits. For example, 1500
    // shows as "1.5 kHz" and 812.3 as "812.3 Hz".
    if (hz >= 1000 - kEps) return QString::number(hz / 1000.0, 'g', 4) + QStringLiteral(" kHz");
    return QString::number(hz, 'g', 4) + QStringLiteral(" Hz");
}

QString OutputProtection::dbText(double db) {
    // Prints near-zero values as "0.0 dB". Otherwise "%+.1f" would print -0.04 as "-0.0 dB" and 0
    // as "+0.0 dB".
    if (std::abs(db) < 0.05) return QStringLiteral("0.0 dB");
    return QString::asprintf("%+.1f dB", db);
}

QStringList OutputProtection::presentValues(const LXover& model) const {
    // The three outcomes share the opening "Present values", so a caller always gets at least one
    // line.
    if (!any()) return {QStringLiteral("Present values: no limits to check")};
    const std::vector<ProtectionBreach> found = breaches(model);
    if (found.empty()) return {QStringLiteral("Present values: within every limit")};
    QStringList lines{QStringLiteral("Present values that break a limit:")};
    for (const ProtectionBreach& b : found)
        lines << presentLine(b, model);
    return lines;
}

QString OutputProtection::presentLine(const ProtectionBreach& breach, const LXover& model) {
    // Only the model's mute is read; a muted output's breaches are still listed.
    return breach.text + (model.GetMute(breach.output) != 0 ? QStringLiteral(" (muted)") : QString());
}

QString OutputProtection::line(int output) const {
    // The output must be in 0..kOutputs-1; unlike set(), this method does not check it.
    const OutputLimits& l = outputs[std::size_t(output)];
    QString head = tagOf(output);
    // A kind with no limits still shows here, and the line then reads "no limits".
    if (!l.kind.isEmpty()) head += QStringLiteral(" (") + l.kind + QLatin1Char(')');
    QStringList parts;
    if (l.highpassMinHz) parts << QStringLiteral("high-pass at least ") + hzText(*l.highpassMinHz);
    if (l.lowpassMaxHz) parts << QStringLiteral("low-pass at most ") + hzText(*l.lowpassMaxHz);
    if (l.gainMaxDb) parts << QStringLiteral("gain at most ") + dbText(*l.gainMaxDb);
    if (l.boostMaxDb) parts << QStringLiteral("boost at most ") + dbText(*l.boostMaxDb);
    if (l.thresholdMaxDb)
        parts << QStringLiteral("limiter threshold at most ") + dbText(*l.thresholdMaxDb);
    if (parts.isEmpty()) parts << QStringLiteral("no limits");
    return head + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QJsonObject OutputProtection::toJson() const {
    QJsonObject out;
    for (int o = 0; o < LXover::kOutputs; ++o) {
        const OutputLimits& l = outputs[std::size_t(o)];
        // Outputs with neither a kind nor a limit are left out, so a protection with nothing set
        // writes "{}".
        if (l.empty()) continue;
        QJsonObject limits;
        if (!l.kind.isEmpty()) limits.insert(QStringLiteral("kind"), l.kind);
        for (const KeyInfo& k : kLimitKeys)
            if (const auto& v = l.*(k.field)) limits.insert(QLatin1String(k.key), *v);
        out.insert(tagOf(o), limits);
    }
    return out;
}

bool OutputProtection::fromJson(const QJsonValue& json, OutputProtection& out, QString& problem) {
    // Everything is read into a fresh object, and out is assigned only after every key has passed.
    // On any failure, out keeps its old limits.
    OutputProtection read;
    if (!json.isObject()) {
        problem = QStringLiteral("the limits are not a JSON object");
        return false;
    }
    const QJsonObject o = json.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const int channel = UnitWords::ChannelOfTag(it.key());
        // A tag that names no channel, or names an input, is refused.
        if (channel < LXover::kInputs) {
            problem = QStringLiteral("\"%1\" is no output (Out1..Out6)").arg(it.key());
            return false;
        }
        if (!it.value().isObject()) {
            problem = QStringLiteral("%1: the limits are not a JSON object").arg(it.key());
            return false;
        }
        const QJsonObject limits = it.value().toObject();
        for (auto l = limits.begin(); l != limits.end(); ++l) {
            const bool kind = l.key() == QLatin1String("kind");
            // Kind must be a JSON string and every other key a JSON number. The key's name is
            // checked later, by set().
            if (kind ? !l.value().isString() : !l.value().isDouble()) {
                problem = QStringLiteral("%1.%2: expects %3")
                              .arg(it.key(), l.key(),
                                   kind ? QStringLiteral("a word") : QStringLiteral("a number"));
                return false;
            }
            const QString word =
                kind ? l.value().toString() : QString::number(l.value().toDouble(), 'g', 17);
            const QString why = read.set(channel - LXover::kInputs, l.key(), word);
            if (!why.isEmpty()) {
                // Prefixes set()'s reason with the output's tag, giving messages such as
                // "Out1.gain_max_db: 20 is out of range (-40 .. 12 dB)".
                problem = it.key() + QLatin1Char('.') + why;
                return false;
            }
        }
    }
    // Any output that the JSON leaves out ends up with no limits.
    out = read;
    return true;
}

// --- checks ----------------------------------------------------------------------------------

std::vector<ProtectionBreach> OutputProtection::breaches(const LXover& model) const {
    std::vector<ProtectionBreach> out;
    for (int o = 0; o < LXover::kOutputs; ++o) {
        const OutputLimits& l = outputs[std::size_t(o)];
        // Outputs with only a kind, or with nothing set, are skipped.
        if (!l.limits()) continue;
        for (ProtectionBreach& b : breachesOf(l, o, valuesOf(model, o)))
            out.push_back(std::move(b));
    }
    return out;
}

std::vector<int> OutputProtection::outputsOf(const std::vector<ProtectionBreach>& breaches) {
    std::vector<int> out;
    for (const ProtectionBreach& b : breaches)
        if (std::find(out.begin(), out.end(), b.output) == out.end()) out.push_back(b.output);
    return out;
}

QString OutputProtection::refusal(const LXover& model,
                                  const std::vector<UnitSettings::Change>& changes) const {
    if (!any()) return QString();
    const auto& paths = UnitSettings::Paths();
    // Marks the outputs that have limits and that some change touches; other outputs are not
    // checked at all.
    std::array<bool, LXover::kOutputs> touched{};
    bool bypassOn = false;
    for (const UnitSettings::Change& c : changes) {
        if (c.place < 0 || c.place >= int(paths.size())) continue;
        const SettingPath& p = paths[std::size_t(c.place)];
        // A later bypass change overrides an earlier one. The check counts only when the bypass is
        // switched from off to on; a bypass that is already on is not refused again.
        if (p.kind == SK::Bypass) bypassOn = c.to.step != 0 && model.bypassAll == 0;
        // Changes to input channels need no limit check, but a Bypass change is noted first
        // because it is a whole-unit value.
        if (p.channel < LXover::kInputs) continue;
        const int o = p.channel - LXover::kInputs;
        if (outputs[std::size_t(o)].limits()) touched[std::size_t(o)] = true;
    }
    QStringList why;
    for (int o = 0; o < LXover::kOutputs; ++o) {
        if (!touched[std::size_t(o)]) continue;
        const OutputLimits& l = outputs[std::size_t(o)];
        const OutputValues before = valuesOf(model, o);
        OutputValues after = before;
        // Every change to this output is applied in order, so the last change to a value wins, as
        // it would on the unit.
        for (const UnitSettings::Change& c : changes)
            if (c.place >= 0 && c.place < int(paths.size()) &&
                paths[std::size_t(c.place)].channel == LXover::kInputs + o)
                applyChange(after, paths[std::size_t(c.place)], c.to.step);
        const std::vector<ProtectionBreach> was = breachesOf(l, o, before);
        const std::vector<ProtectionBreach> will = breachesOf(l, o, after);
        const int refusedBefore = why.size();
        for (const ProtectionBreach& b : will) {
            const auto same = std::find_if(was.begin(), was.end(), [&](const ProtectionBreach& w) {
                return w.limit == b.limit && w.band == b.band;
            });
            // A limit is refused if it is newly broken, or broken further than before. For
            // example, with a 0 dB gain limit and the gain at +4 dB, going to +2 dB passes while
            // +5 dB is refused.
            if (same == was.end() || b.excess > same->excess + kEps) why << b.text;
        }
        // An unmute is refused only when no other reason was found for this output, so the output
        // gets one message. The tag is then cut off the first breach's text, as in "Out1: not
        // unmuted, high-pass 812.3 Hz is below ...".
        if (why.size() == refusedBefore && before.mute != 0 && after.mute == 0 && !will.empty())
            why << QStringLiteral("%1: not unmuted, %2")
                       .arg(tagOf(o), will.front().text.section(QStringLiteral(": "), 1));
    }
    if (bypassOn)
        for (int o = 0; o < LXover::kOutputs; ++o) {
            const OutputLimits& l = outputs[std::size_t(o)];
            // Every output with a high-pass or low-pass limit adds its own reason, whether or not
            // its crossover is in use.
            if (l.highpassMinHz || l.lowpassMaxHz)
                why << QStringLiteral("bypass: the whole-unit bypass would bypass the crossover of "
                                      "%1, which this output's protection holds")
                           .arg(tagOf(o));
        }
    return why.join(QStringLiteral("; "));
}

OutputProtection::StepRange OutputProtection::allowedSteps(const LXover& model, int place) const {
    const auto& paths = UnitSettings::Paths();
    // An unknown place gets an empty range of 0..0.
    if (place < 0 || place >= int(paths.size())) return {};
    const SettingPath& p = paths[std::size_t(place)];
    const FieldRange range = ValueRanges::Range(UnitSettings::RangeKind(p.kind));
    const StepRange whole{range.low, range.high};
    // Values of input channels and unlimited kinds keep the full range of their kind.
    if (p.channel < LXover::kInputs) return whole;
    const int o = p.channel - LXover::kInputs;
    const OutputLimits& l = outputs[std::size_t(o)];
    // Gain is both the default and the limit for SK::Gain, which is why that case only sets
    // limited.
    ProtectionLimit limit = ProtectionLimit::Gain;
    bool limited = false;
    switch (p.kind) {
    case SK::HighPassFreq:
        limit = ProtectionLimit::HighPass;
        limited = l.highpassMinHz.has_value();
        break;
    case SK::LowPassFreq:
        limit = ProtectionLimit::LowPass;
        limited = l.lowpassMaxHz.has_value();
        break;
    case SK::Gain:
        limited = l.gainMaxDb.has_value();
        break;
    case SK::BandGain:
        limit = ProtectionLimit::Boost;
        limited = l.boostMaxDb.has_value() && p.band >= 0 && p.band < LXover::kOutBands;
        break;
    case SK::Threshold:
        limit = ProtectionLimit::Threshold;
        limited = l.thresholdMaxDb.has_value();
        break;
    default:
        break;
    }
    if (!limited) return whole;
    const OutputValues now = valuesOf(model, o);
    // The current excess: negative or up to kEps when within the limit, positive when already past
    // it, and infinite for a high-pass or low-pass at BYPASS. In the BYPASS case every step counts
    // as allowed.
    const double was = excessOf(l, limit, now, p.band);
    // As refusal() decides for a change of this value alone.
    auto allowed = [&](int step) {
        OutputValues v = now;
        applyChange(v, p, step);
        const double excess = excessOf(l, limit, v, p.band);
        // Gives the same answer as refusal() does for a single value: within the limit, or, if the
        // value already breaks it, no further past it than now.
        return excess <= kEps || (was > kEps && excess <= was + kEps);
    };
    // The excess falls as a high-pass rises and grows as any other of these values rises.
    StepRange out = whole;
    // The search starts from the far end and moves inward until it finds an allowed step. It stops
    // when low meets high, so the range always keeps at least one step even if none is allowed.
    // For example, with a 0 dB gain limit and the gain at +4 dB, high stops at the +4 dB step.
    if (limit == ProtectionLimit::HighPass) {
        while (out.low < out.high && !allowed(out.low))
            ++out.low;
    } else {
        while (out.high > out.low && !allowed(out.high))
            --out.high;
    }
    return out;
}

QString OutputProtection::singleImageRefusal(const std::vector<uint8_t>& image) const {
    if (!any()) return QString();
    // The image is decoded into a blank model of its own, so the live model is never touched.
    const auto decoded = std::make_unique<LXover>();
    decoded->DecodeSingleImage(image);
    // One text per breach across all outputs, joined with "; " into a single refusal.
    const QStringList texts = textsOf(breaches(*decoded));
    if (texts.isEmpty()) return QString();
    return QStringLiteral("The file breaks this unit's loudspeaker protection: ") +
           texts.join(QStringLiteral("; ")) + QStringLiteral("; nothing was sent.");
}

QString OutputProtection::presetSlotsRefusal(const PresetFiles::Slots& images) const {
    if (!any()) return QString();
    QStringList presets;
    for (std::size_t k = 0; k < images.size(); ++k) {
        // Slots that PresetChecks::SlotSent turns down are not checked.
        if (!PresetChecks::SlotSent(images[k])) continue;
        const QStringList texts =
            textsOf(breaches(*PresetChecks::DecodeStateImage(images[k].data() + 1)));
        if (!texts.isEmpty())
            presets << PresetChecks::PresetWords(int(k)) + QStringLiteral(" (") +
                           texts.join(QStringLiteral("; ")) + QLatin1Char(')');
    }
    if (presets.isEmpty()) return QString();
    return QStringLiteral("The file holds presets that break this unit's loudspeaker protection: ") +
           presets.join(QStringLiteral(", ")) + QStringLiteral("; nothing was sent.");
}

std::vector<GainJump> OutputProtection::jumps(const LXover& model,
                                              const std::vector<UnitSettings::Change>& changes) {
    const auto& paths = UnitSettings::Paths();
    // Intermediate values are ignored: only the first-change order and the last value of each
    // place count.
    std::vector<int> order;     // the gains changed, in the order first changed
    std::map<int, int> lastTo;  // and the last value each is given
    for (const UnitSettings::Change& c : changes) {
        if (c.place < 0 || c.place >= int(paths.size())) continue;
        const SK kind = paths[std::size_t(c.place)].kind;
        if (kind != SK::Gain && kind != SK::BandGain) continue;
        if (lastTo.find(c.place) == lastTo.end()) order.push_back(c.place);
        lastTo[c.place] = c.to.step;
    }
    std::vector<GainJump> out;
    for (const int place : order) {
        const SettingPath& p = paths[std::size_t(place)];
        // For example, a gain at 0 dB changed to +3 dB and then to +10 dB gives a rise of 10. That
        // is above kJumpDb, so it is asked about. Falls in gain are never jumps.
        const double rise = UnitSettings::UserValue(p.kind, lastTo[place]) -
                            UnitSettings::UserValue(p.kind, UnitSettings::Value(model, place).step);
        // A rise of exactly 6 dB, within kEps, is not a jump.
        if (rise <= kJumpDb + kEps) continue;
        const QString channel = UnitWords::ChannelWords(p.channel);
        const QString what = p.kind == SK::Gain
                                 ? channel + QStringLiteral(" gain")
                                 : QStringLiteral("%1 band %2 gain").arg(channel).arg(p.band + 1);
        out.push_back(GainJump{place, rise, what,
                               QStringLiteral("Raise %1 by %2 dB?").arg(what, plainNumber(rise))});
    }
    return out;
}

std::vector<UnitSettings::Change> OutputProtection::gainsOf(const LXover& state) {
    std::vector<UnitSettings::Change> gains;
    for (int place = 0; place < int(UnitSettings::Paths().size()); ++place) {
        const SK kind = UnitSettings::Paths()[std::size_t(place)].kind;
        if (kind == SK::Gain || kind == SK::BandGain)
            gains.push_back({place, {}, UnitSettings::Value(state, place)});
    }
    return gains;
}
