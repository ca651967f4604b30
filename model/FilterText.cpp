#include "FilterText.h"

#include "PeqSteps.h"
#include "UnitWords.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The filter types of the texts, as the text names them (upper case, single spaces).
struct TypeInfo {
    const char* token;
    int bandType; // 0 Peak, 1 Low Shelf, 2 High Shelf; -1: the unit has no such filter
    const char* words;
};

constexpr TypeInfo kTypes[] = {
    {"PK", 0, "peaking"},
    {"PEQ", 0, "peaking"},
    {"LS", 1, "low shelf"},
    {"LSC", 1, "low shelf"},
    {"LSQ", 1, "low shelf"},
    {"LS 12DB", 1, "low shelf"},
    {"HS", 2, "high shelf"},
    {"HSC", 2, "high shelf"},
    {"HSQ", 2, "high shelf"},
    {"HS 12DB", 2, "high shelf"},
    {"LS 6DB", -1, "first-order low shelf"},
    {"HS 6DB", -1, "first-order high shelf"},
    {"NO", -1, "notch"},
    {"AP", -1, "all-pass"},
    {"HP", -1, "high-pass"},
    {"HPQ", -1, "high-pass"},
    {"LP", -1, "low-pass"},
    {"LPQ", -1, "low-pass"},
    {"BP", -1, "band-pass"},
    {"MODAL", -1, "modal"},
};

const TypeInfo* typeOf(const QString& type) {
    const QString key = type.toUpper();
    for (const TypeInfo& t : kTypes)
        if (key == QLatin1String(t.token)) return &t;
    return nullptr;
}

bool isNone(const TextFilter& f) {
    return f.type.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
}

constexpr int kPeak = 0;

// The unit's ends, half a step beyond the first and last entries of each table: a value whose
// nearest step lies inside the table is in range.
constexpr int kLowestFreqStep = -170; // steps from 1 kHz, 1/30 octave each
constexpr int kHighestFreqStep = 130;
constexpr double kMaxGainDb = 12.0;

int freqStepsFrom1k(double hz) {
    return int(std::lround(30.0 * std::log2(hz / 1000.0)));
}
bool freqInRange(double hz) {
    const int s = freqStepsFrom1k(hz);
    return s >= kLowestFreqStep && s <= kHighestFreqStep;
}
bool gainInRange(double db) {
    return std::fabs(std::round(db * 2.0) / 2.0) <= kMaxGainDb;
}
double qLow() {
    return PeqQTable.front() / std::sqrt(PeqQTable[1] / PeqQTable[0]);
}
double qHigh() {
    const std::size_t n = PeqQTable.size();
    return PeqQTable[n - 1] * std::sqrt(PeqQTable[n - 1] / PeqQTable[n - 2]);
}
bool qInRange(double q) {
    return q >= qLow() && q <= qHigh();
}

int gainIndexOf(double db) {
    const double clamped = std::clamp(db, -kMaxGainDb, kMaxGainDb);
    return PeqZeroGainIndex + int(std::lround(clamped * 2.0));
}

// A value for a message; one far outside any range the unit has ("Gain 1000…0" of 300
// digits) is written with an exponent rather than in full.
QString num(double v, int decimals) {
    if (!(std::fabs(v) < 1e6)) return QString::number(v, 'g', 4);
    return QString::number(v, 'f', decimals);
}
QString signedDb(double v) {
    return (v > 0 ? QStringLiteral("+") : QString()) + num(v, 1) + QStringLiteral(" dB");
}
QString hz(double v) {
    return QString::number(v, 'g', 6) + QStringLiteral(" Hz");
}

// ---- reading ----------------------------------------------------------------------------

// "Filter 3: ON PK Fc ...", "Filter: OFF ...": the number may be missing.
const QRegularExpression kFilterLine(QStringLiteral(R"(^Filter\s*(\d*)\s*:\s*(.*)$)"),
                                     QRegularExpression::CaseInsensitiveOption);
// Equalizer APO: the filters that follow are for these channels only ("Channel: L R").
const QRegularExpression kChannelLine(QStringLiteral(R"(^Channel\s*:\s*(.*)$)"),
                                      QRegularExpression::CaseInsensitiveOption);
const QRegularExpression kPreamp(QStringLiteral(R"(^Preamp\s*:\s*([^\s]+?)\s*(dB)?$)"),
                                 QRegularExpression::CaseInsensitiveOption);

// The words of a line, split at white space (a plain scan: lines are many, and a regular
// expression per line costs more than the rest of reading it).
QStringList wordsOf(QStringView text) {
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            words << text.mid(start, i - start).toString();
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

// The length of the number a word starts with ("-5" of "-5dB": sign, digits with at most one
// point, an exponent); 0 when it starts with none.
qsizetype numberLength(QStringView w) {
    qsizetype i = 0;
    const auto digits = [&w, &i] {
        const qsizetype from = i;
        while (i < w.size() && w[i].isDigit() && w[i].unicode() < 128)
            ++i;
        return i - from;
    };
    if (i < w.size() && (w[i] == QLatin1Char('-') || w[i] == QLatin1Char('+'))) ++i;
    qsizetype mantissa = digits();
    if (i < w.size() && w[i] == QLatin1Char('.')) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0;
    if (i < w.size() && (w[i] == QLatin1Char('e') || w[i] == QLatin1Char('E'))) {
        const qsizetype mark = i++;
        if (i < w.size() && (w[i] == QLatin1Char('-') || w[i] == QLatin1Char('+'))) ++i;
        if (digits() == 0) i = mark; // "1e" is the number 1 and the word "e"
    }
    return i;
}

// The values of a filter line: the word that names each, its unit words (the first is the one
// a number without a unit is read in) and their factors.
struct ValueWord {
    const char* word;
    const char* what; // in messages
    const char* units[2];
    double factors[2];
};
enum ValueKey { kFcKey, kGainKey, kQKey, kBwKey, kValueKeys };
constexpr ValueWord kValueWords[kValueKeys] = {
    {"Fc", "frequency", {"Hz", "kHz"}, {1.0, 1000.0}},
    {"Gain", "gain", {"dB", nullptr}, {1.0, 0.0}},
    {"Q", "Q", {nullptr, nullptr}, {0.0, 0.0}},
    {"BW", "bandwidth", {nullptr, nullptr}, {0.0, 0.0}}, // "BW Oct 1.5"
};

int valueKeyOf(const QString& word) {
    for (int k = 0; k < kValueKeys; ++k)
        if (word.compare(QLatin1String(kValueWords[k].word), Qt::CaseInsensitive) == 0) return k;
    return -1;
}

// The factor of a unit word for the value key, 0 when the word is not one of its units.
double unitFactor(int key, const QString& word) {
    for (int u = 0; u < 2; ++u) {
        const char* unit = kValueWords[key].units[u];
        if (unit != nullptr && word.compare(QLatin1String(unit), Qt::CaseInsensitive) == 0)
            return kValueWords[key].factors[u];
    }
    return 0.0;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + TextFile::Shortened(text) + QLatin1Char('"');
}

// Reads the words after "Filter n:" one by one; the first word not understood makes the line
// unreadable.
class FilterLineReader {
  public:
    FilterLineReader(const QStringList& words, TextFilter& f) : words(words), f(f) {}

    void read() {
        if (words.isEmpty()) return fail(QStringLiteral("ON or OFF is missing"));
        const QString& state = words[0];
        if (state.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0)
            f.enabled = true;
        else if (state.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
            f.enabled = false;
        else
            return fail(QStringLiteral("%1 is not ON or OFF").arg(quoted(state)));
        // The type is every word up to the first value.
        int i = 1;
        QStringList type;
        while (i < words.size() && valueKeyOf(words[i]) < 0)
            type << words[i++];
        f.type = type.join(QLatin1Char(' '));
        while (i < words.size() && f.readable)
            i = readValue(i);
        if (!f.readable) return;
        if (!f.freq && !isNone(f)) return fail(QStringLiteral("no frequency (Fc) given"));
        if (bandwidth) {
            // A bandwidth in octaves N is the Q sqrt(2^N) / (2^N - 1).
            const double q =
                std::sqrt(std::pow(2.0, *bandwidth)) / (std::pow(2.0, *bandwidth) - 1.0);
            if (!(*bandwidth > 0.0) || !std::isfinite(q) || !(q > 0.0))
                return fail(QStringLiteral("bandwidth %1 octaves gives no Q")
                                .arg(QString::number(*bandwidth, 'g', 4)));
            if (!f.q) f.q = q;
        }
        if (f.q && !(*f.q > 0.0))
            return fail(QStringLiteral("Q %1 is not above 0").arg(QString::number(*f.q, 'g', 4)));
        if (f.freq && !(*f.freq > 0.0))
            return fail(QStringLiteral("frequency %1 is not above 0")
                            .arg(QString::number(*f.freq, 'g', 6)));
    }

  private:
    void fail(const QString& why) {
        f.readable = false;
        f.problem = why;
    }

    std::optional<double>& slot(int key) {
        switch (key) {
        case kFcKey:
            return f.freq;
        case kGainKey:
            return f.gain;
        case kQKey:
            return f.q;
        default:
            return bandwidth;
        }
    }

    // Reads the value named at words[i]; returns the index of the word after it.
    int readValue(int i) {
        const int key = valueKeyOf(words[i]);
        if (key < 0) {
            fail(QStringLiteral("the word %1 is not understood").arg(quoted(words[i])));
            return i + 1;
        }
        const ValueWord& v = kValueWords[key];
        ++i;
        if (key == kBwKey) {
            if (i >= words.size() || words[i].compare(QLatin1String("Oct"), Qt::CaseInsensitive)) {
                fail(QStringLiteral("BW is not followed by Oct"));
                return i;
            }
            ++i;
        }
        if (slot(key)) {
            fail(QStringLiteral("%1 is given twice").arg(QLatin1String(v.what)));
            return i;
        }
        if (i >= words.size()) {
            fail(QStringLiteral("%1 has no value").arg(QLatin1String(v.what)));
            return i;
        }
        // A number, with its unit perhaps written onto it ("63.5Hz", "-5dB").
        const qsizetype length = numberLength(words[i]);
        const std::optional<double> value =
            length > 0 ? TextFile::Number(words[i].left(length)) : std::nullopt;
        if (!value) {
            fail(QStringLiteral("%1 %2 is not a number")
                     .arg(QLatin1String(v.what), quoted(words[i])));
            return i + 1;
        }
        // A number without a unit is in the first unit of its value: Hz, dB.
        double factor = v.units[0] != nullptr ? v.factors[0] : 1.0;
        QString unit = words[i].mid(length);
        ++i;
        if (unit.isEmpty() && i < words.size() && unitFactor(key, words[i]) > 0.0)
            unit = words[i++];
        if (!unit.isEmpty()) {
            factor = unitFactor(key, unit);
            if (!(factor > 0.0)) {
                fail(QStringLiteral("%1 %2 has a unit that is not understood")
                         .arg(QLatin1String(v.what), quoted(words[i - 1])));
                return i;
            }
        }
        slot(key) = *value * factor;
        return i;
    }

    const QStringList& words;
    TextFilter& f;
    std::optional<double> bandwidth;
};

TextFilter readFilter(const QRegularExpressionMatch& line, int lineNumber,
                      const QStringList& channels) {
    TextFilter f;
    f.line = lineNumber;
    f.number = line.captured(1).toInt();
    f.channels = channels;
    const QStringList words = wordsOf(line.capturedView(2));
    FilterLineReader(words, f).read();
    return f;
}

// The channels a "Channel:" line names; empty for "all" (or no name), which ends the
// selection.
QStringList channelSelection(const QString& names) {
    const QStringList words = wordsOf(names);
    for (const QString& w : words)
        if (w.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) return {};
    return words;
}

// ---- planning ---------------------------------------------------------------------------

QString describeFilter(const TextFilter& f) {
    QString s = QStringLiteral("Filter %1 (line %2): ").arg(f.number).arg(f.line);
    if (f.number == 0) s = QStringLiteral("Filter on line %1: ").arg(f.line);
    if (!f.enabled) s += QStringLiteral("OFF ");
    s += f.type.isEmpty() ? QStringLiteral("?") : TextFile::Shortened(f.type);
    if (f.freq) s += QStringLiteral(" ") + hz(*f.freq);
    if (f.gain) s += QStringLiteral(" ") + signedDb(*f.gain);
    if (f.q) s += QStringLiteral(" Q ") + QString::number(*f.q, 'g', 4);
    return s;
}

QString describeBand(int band, const PeqBand& b) {
    QString s = QStringLiteral("band %1: %2 %3 %4")
                    .arg(band + 1)
                    .arg(UnitWords::BandTypeText(b.type))
                    .arg(hz(PeqFreqTable[std::size_t(b.freqIndex)]))
                    .arg(signedDb(PeqGainTable[std::size_t(b.gainIndex)]));
    if (b.type == kPeak)
        s += QStringLiteral(" Q ") + QString::number(PeqQTable[std::size_t(b.qIndex)]);
    return s;
}

// Checks a supported filter's values against the unit's ranges; notes each one outside.
QStringList outOfRange(int bandType, const TextFilter& f) {
    QStringList out;
    if (!freqInRange(*f.freq))
        out << QStringLiteral("frequency %1 is outside %2 to %3")
                   .arg(hz(*f.freq), hz(PeqFreqTable.front()), hz(PeqFreqTable.back()));
    if (f.gain && !gainInRange(*f.gain))
        out << QStringLiteral("gain %1 is outside -12 to +12 dB").arg(signedDb(*f.gain));
    if (bandType == kPeak && f.q && !qInRange(*f.q))
        out << QStringLiteral("Q %1 is outside %2 to %3")
                   .arg(QString::number(*f.q, 'g', 4))
                   .arg(PeqQTable.front())
                   .arg(PeqQTable.back());
    return out;
}

// The band a supported filter becomes, every value snapped (and clamped) to the unit's steps.
PeqBand snapped(int bandType, const TextFilter& f, const PeqBand& current) {
    PeqBand b = current;
    b.type = uint8_t(bandType);
    b.freqIndex = frequencyStep(*f.freq);
    b.gainIndex = gainIndexOf(f.gain.value_or(0.0));
    if (bandType == kPeak) b.qIndex = NearestQIndex(*f.q);
    b.bypass = f.enabled ? 0 : 1;
    return b;
}

// The filters a text with Equalizer APO "Channel:" sections holds for the chosen channel.
struct ChannelChoice {
    QStringList named; // every channel a "Channel:" line over a filter names, as first written
    int sections = 0;  // distinct channel selections that hold filters
    QString chosen;    // the channel taken ("" when the text has one section only)
    QString refusal;   // why no channel's filters can be taken

    ChannelChoice(const std::vector<TextFilter>& filters, const QString& wanted) {
        QStringList selections; // each as upper-case names, sorted and joined
        for (const TextFilter& f : filters) {
            QStringList key;
            for (const QString& c : f.channels) {
                key << c.toUpper();
                if (!named.contains(c, Qt::CaseInsensitive)) named << c;
            }
            key.sort();
            const QString joined = key.join(QLatin1Char(' '));
            if (!selections.contains(joined)) selections << joined;
        }
        sections = int(selections.size());
        QStringList shown;
        for (const QString& c : named)
            shown << TextFile::Shortened(c, 12);
        QString list = shown.join(QStringLiteral(", "));
        if (selections.contains(QString()) && sections > 1)
            list += QStringLiteral(", and some for every channel");
        // A text without sections holds every filter for every channel, the chosen one too.
        if (!wanted.isEmpty() && !named.isEmpty()) {
            for (const QString& c : named)
                if (chosen.isEmpty() && c.compare(wanted, Qt::CaseInsensitive) == 0) chosen = c;
            if (chosen.isEmpty())
                refusal = QStringLiteral("the text has no filters for channel %1 (its channels: "
                                         "%2)")
                              .arg(quoted(wanted), list);
        } else if (wanted.isEmpty() && sections > 1) {
            refusal = QStringLiteral("the text holds filters for several channels (%1): choose "
                                     "the channel to import")
                          .arg(list);
        } else if (named.size() == 1) {
            chosen = named[0];
        }
    }

    // The filter is for every channel, or for the chosen one. While a choice is wanted, no
    // section's filters are taken.
    bool takes(const TextFilter& f) const {
        if (f.channels.isEmpty()) return true;
        if (!refusal.isEmpty()) return false;
        return chosen.isEmpty() || f.channels.contains(chosen, Qt::CaseInsensitive);
    }
};

struct Planner {
    Planner(const FilterText::Options& o, FilterPlan& p) : options(o), plan(p) {}

    const FilterText::Options& options;
    FilterPlan& plan;
    int nextBand = 0;
    QStringList reasons; // why the whole plan is refused

    void refuse(FilterFate& fate, const QString& why) {
        fate.kind = FilterFate::Kind::Refused;
        fate.notes << why;
        if (!options.allowPartial)
            reasons << describeFilter(fate.filter) + QStringLiteral(": ") + why;
    }

    void skip(FilterFate& fate, const QString& why) {
        fate.kind = FilterFate::Kind::Skipped;
        fate.notes << why;
    }

    FilterFate take(const TextFilter& f, const ChannelChoice& choice) {
        FilterFate fate;
        fate.filter = f;
        if (!choice.takes(f)) {
            const QString channels = TextFile::Shortened(f.channels.join(QLatin1Char(' ')));
            skip(fate, choice.chosen.isEmpty()
                           ? QStringLiteral("for channel %1").arg(channels)
                           : QStringLiteral("for channel %1, not %2").arg(channels, choice.chosen));
            return fate;
        }
        if (isNone(f)) {
            skip(fate, QStringLiteral("no filter"));
            return fate;
        }
        const TypeInfo* t = typeOf(f.type);
        const bool unitHasType = t != nullptr && t->bandType >= 0;
        if (t != nullptr && !unitHasType && f.enabled) {
            refuse(fate, QStringLiteral("the unit has no %1 filter").arg(QLatin1String(t->words)));
            return fate;
        }
        if (!f.readable) {
            refuse(fate, QStringLiteral("cannot be read: ") + f.problem);
            return fate;
        }
        if (!unitHasType) {
            // A disabled filter the unit has no type for changes nothing where it is left out.
            if (!f.enabled)
                skip(fate, QStringLiteral("disabled; the unit has no such filter"));
            else
                refuse(fate, QStringLiteral("unknown filter type %1").arg(quoted(f.type)));
            return fate;
        }
        if (t->bandType == kPeak && !f.q) {
            refuse(fate, QStringLiteral("a peaking filter needs a Q"));
            return fate;
        }
        // The text's response holds an active filter, whether a band is left for it or not.
        if (f.enabled) fate.responseType = t->bandType;
        if (nextBand >= plan.bandCount) {
            refuse(fate, QStringLiteral("no band left: %1 has %2")
                             .arg(plan.channelWords)
                             .arg(plan.bandCount));
            return fate;
        }
        const QStringList outside = outOfRange(t->bandType, f);
        if (!outside.isEmpty() && !options.allowPartial) {
            refuse(fate, outside.join(QStringLiteral("; ")));
            return fate;
        }
        fate.kind = outside.isEmpty() ? FilterFate::Kind::Imported : FilterFate::Kind::Clamped;
        for (const QString& o : outside)
            fate.notes << o + QStringLiteral(": clamped");
        if (t->bandType != kPeak && f.q && std::fabs(*f.q - FilterText::ShelfQ) > 0.01)
            fate.notes << QStringLiteral("Q ignored: the unit's shelves have a fixed slope");
        // A disabled filter keeps its place and its settings in a bypassed band.
        if (!f.enabled) fate.notes << QStringLiteral("disabled: the band is bypassed");
        fate.band = nextBand++;
        fate.value = snapped(t->bandType, f, plan.bands[std::size_t(fate.band)]);
        plan.bands[std::size_t(fate.band)] = fate.value;
        return fate;
    }
};

} // namespace

TextFile::Read FilterText::ReadFile(const QString& path) {
    return TextFile::ReadFile(path, MaxFileBytes);
}

FilterTextFile FilterText::Parse(const QString& text) {
    FilterTextFile file;
    QString body = text;
    if (body.startsWith(QChar(0xFEFF))) body.remove(0, 1);
    const QStringList lines = TextFile::Lines(body);
    QStringList channels;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('#'))) continue;
        // Only a line that starts with the word is matched against its expression.
        const auto startsWith = [&line](const char* word) {
            return line.startsWith(QLatin1String(word), Qt::CaseInsensitive);
        };
        if (!startsWith("Filter") && !startsWith("Channel") && !startsWith("Preamp")) continue;
        const QRegularExpressionMatch m = kFilterLine.match(line);
        if (m.hasMatch()) {
            file.filters.push_back(readFilter(m, i + 1, channels));
            continue;
        }
        const QRegularExpressionMatch c = kChannelLine.match(line);
        if (c.hasMatch()) {
            channels = channelSelection(c.captured(1));
            continue;
        }
        const QRegularExpressionMatch p = kPreamp.match(line);
        if (p.hasMatch()) file.preampDb = TextFile::Number(p.captured(1));
    }
    return file;
}

FilterPlan FilterText::Plan(const FilterTextFile& file, const std::vector<PeqBand>& current,
                            const QString& channelWords, const Options& options) {
    FilterPlan plan;
    plan.bandCount = int(current.size());
    plan.channelWords = channelWords;
    plan.bands = current;
    plan.preampDb = file.preampDb;
    const ChannelChoice choice(file.filters, options.fileChannel);
    plan.fileChannels = choice.named;
    plan.fileChannel = choice.chosen;
    plan.needsFileChannel = !choice.refusal.isEmpty();
    Planner planner(options, plan);
    if (!choice.refusal.isEmpty()) planner.reasons << choice.refusal;
    for (const TextFilter& f : file.filters)
        plan.fates.push_back(planner.take(f, choice));

    // Bands no filter went to are set flat, so the channel holds the text's filters only.
    for (int b = 0; b < plan.bandCount; ++b) {
        PeqBand& band = plan.bands[std::size_t(b)];
        if (b >= planner.nextBand) {
            band.gainIndex = PeqZeroGainIndex;
            plan.flattened.push_back(b);
        }
        band.freqIndex = std::clamp(band.freqIndex, 0, int(PeqFreqTable.size()) - 1);
        band.qIndex = std::clamp(band.qIndex, 0, int(PeqQTable.size()) - 1);
        band.type = uint8_t(std::min<int>(band.type, 2));
    }

    if (planner.nextBand == 0 && planner.reasons.isEmpty())
        planner.reasons << QStringLiteral("the text holds no filter the unit can take");
    if (!planner.reasons.isEmpty())
        plan.refusal = QStringLiteral("The filter text cannot be imported into %1: %2; nothing was "
                                      "changed.")
                           .arg(channelWords, planner.reasons.join(QStringLiteral("; ")));
    plan.ok = plan.refusal.isEmpty();
    return plan;
}

FilterPlan FilterText::Plan(const FilterTextFile& file, const LXover& model, int channel,
                            const Options& options) {
    return Plan(file, ChannelBands(model, channel), ChannelWords(channel), options);
}

QStringList FilterPlan::Report() const {
    using Kind = FilterFate::Kind;
    QStringList out;
    if (!fileChannel.isEmpty())
        out << QStringLiteral("The text's filters for channel %1:")
                   .arg(TextFile::Shortened(fileChannel));
    for (const FilterFate& f : fates) {
        QString line = describeFilter(f.filter) + QStringLiteral(" -> ");
        switch (f.kind) {
        case Kind::Imported:
        case Kind::Clamped:
            line += describeBand(f.band, f.value);
            if (measured)
                line += QStringLiteral(", largest difference %1 dB").arg(num(f.differenceDb, 2));
            break;
        case Kind::Skipped:
            line += QStringLiteral("skipped");
            break;
        case Kind::Refused:
            line += QStringLiteral("not imported");
            break;
        }
        if (!f.notes.isEmpty())
            line += QStringLiteral(" (") + f.notes.join(QStringLiteral("; ")) + QLatin1Char(')');
        out << line;
    }
    for (int b : flattened)
        out << QStringLiteral("Band %1: no filter, set to 0 dB").arg(b + 1);
    if (preampDb)
        out << QStringLiteral("Preamp %1: not applied; the channel gain stays as it is")
                   .arg(signedDb(*preampDb));
    if (measured)
        out << QStringLiteral("Largest difference between the text's response and %1's: %2 dB")
                   .arg(channelWords, num(largestDifferenceDb, 2));
    if (!ok) out << refusal;
    return out;
}

std::vector<PeqBand> FilterText::ChannelBands(const LXover& model, int channel) {
    if (channel >= 0 && channel < LXover::kInputs) {
        const auto& bands = model.inPeq[std::size_t(channel)];
        return std::vector<PeqBand>(bands.begin(), bands.end());
    }
    if (channel >= LXover::kInputs && channel < LXover::kChannels) {
        const auto& bands = model.outPeq[std::size_t(channel - LXover::kInputs)];
        return std::vector<PeqBand>(bands.begin(), bands.end());
    }
    return {};
}

QString FilterText::ChannelWords(int channel) {
    return UnitWords::ChannelWords(channel);
}

namespace {

// "Butterworth -24dB/oct at 203.1 Hz": the slope as the slope lists name it, the family in
// full; "off" for BYPASS and for a code the unit does not have.
QString crossoverWords(int slopeCode, int freqIndex) {
    QString slope = slopeCode > 0 ? UnitWords::SlopeName(slopeCode) : QString();
    if (slope.isEmpty()) return QStringLiteral("off");
    slope.replace(QStringLiteral("Link/Riley"), QStringLiteral("Linkwitz-Riley"));
    const int index = std::clamp(freqIndex, 0, int(PeqFreqTable.size()) - 1);
    return QStringLiteral("%1 at %2").arg(slope, hz(PeqFreqTable[std::size_t(index)]));
}

// "Filter  1: ON  PK       Fc   63.5 Hz  Gain  -5.0 dB  Q  4.00"
QString bandLine(int n, const PeqBand& b) {
    static const char* const tokens[] = {"PK", "LS", "HS"};
    const int type = std::clamp<int>(b.type, 0, 2);
    const auto at = [](const auto& table, int i) {
        return table[std::size_t(std::clamp(i, 0, int(table.size()) - 1))];
    };
    QString line = QStringLiteral("Filter %1: %2%3Fc %4 Hz  Gain %5 dB")
                       .arg(n, 2)
                       .arg(QLatin1String(b.bypass ? "OFF" : "ON"), -4)
                       .arg(QLatin1String(tokens[type]), -9)
                       .arg(QString::number(at(PeqFreqTable, b.freqIndex), 'g', 6), 6)
                       .arg(at(PeqGainTable, b.gainIndex), 5, 'f', 1);
    if (type == kPeak) line += QStringLiteral("  Q %1").arg(at(PeqQTable, b.qIndex), 5, 'f', 2);
    return line;
}

} // namespace

QString FilterText::Export(const LXover& model, int channel) {
    const std::vector<PeqBand> bands = ChannelBands(model, channel);
    if (bands.empty()) return QString();
    QStringList out;
    out << QStringLiteral("Filter Settings file") << QString()
        << QStringLiteral("Notes: %1 (%2)")
               .arg(ChannelWords(channel), model.GetChannelName(channel));
    if (channel >= LXover::kInputs) {
        const XoverParams& x = model.xover[std::size_t(channel - LXover::kInputs)];
        out << QStringLiteral("# High-pass: ") + crossoverWords(x.hpSlope, x.hpFreqIndex)
            << QStringLiteral("# Low-pass: ") + crossoverWords(x.lpSlope, x.lpFreqIndex);
    }
    out << QString() << QStringLiteral("Equaliser: Generic");
    for (std::size_t b = 0; b < bands.size(); ++b)
        out << bandLine(int(b) + 1, bands[b]);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
