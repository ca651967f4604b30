/*
 * Maps the unit's numeric codes to the words that the editor, the command-line tool and the
 * settings text use, and reads those words back into codes. The word tables live in the unnamed
 * namespace. Most pairs share two lookups: wordAt turns a code into the word at that index, and
 * indexOf finds a name's index after folding case and blanks on both sides. A code outside a table
 * gives an empty string, and an unknown name gives -1. The channel, ratio, preset and
 * slope-display routines build or parse their text directly instead of using a table.
 */
#include "UnitWords.h"

#include <algorithm>

namespace UnitWords {

namespace {

// Indexed by channel 0..7. Its size is also the bound that the three channel-name routines check
// before building text.
constexpr std::array<const char*, 8> kChannelTags = {"InA",  "InB",  "Out1", "Out2",
                                                     "Out3", "Out4", "Out5", "Out6"};
constexpr std::array<const char*, 4> kSources = {"InA", "InB", "Sum1", "Sum2"};
constexpr std::array<const char*, 3> kBandTypes = {"peak", "low shelf", "high shelf"};
// Same order as kBandTypes, so one type code names both the tool's word and the list's text.
constexpr std::array<const char*, 3> kBandTypeTexts = {"Peak", "Low Shelf", "High Shelf"};
constexpr std::array<const char*, 3> kDelayUnits = {"ms", "m", "ft"};
// The ratio code that reads as "Limit" instead of "1:N"; codes below it stand for N - 1.
constexpr int kRatioLimit = 99;
constexpr int kLowestGainCode = 0;
constexpr int kHighestGainCode = 104;
// Gain codes run 0..104 in half-dB steps, and this code is 0 dB.
constexpr int kZeroGainCode = 80;
// The highest slope code a crossover list can show; ShownSlope caps stored codes here.
constexpr int kHighestSlope = 20;
// Preset numbers below this are factory presets; PresetLine and FactorySlopesRaised both split on
// it.
constexpr int kFactoryPresets = 10;

// Lower case with surrounding blanks dropped and inner runs of blanks made one.
QString folded(const QString& text) {
    // Example: "  Low   Shelf " becomes "low shelf", so name matching ignores case and spacing.
    return text.simplified().toLower();
}

// Linear search that returns the first index whose folded word equals the folded text, or -1.
// Folding the table word as well is what lets "BYPASS " with its trailing blank match "bypass".
template <std::size_t N> int indexOf(const std::array<const char*, N>& words, const QString& text) {
    const QString t = folded(text);
    for (std::size_t i = 0; i < N; ++i)
        if (t == folded(QLatin1String(words[i]))) return int(i);
    return -1;
}

template <std::size_t N> QString wordAt(const std::array<const char*, N>& words, int i) {
    // The bounds test comes before indexing, so a negative or too-large code yields an empty
    // string.
    return i >= 0 && std::size_t(i) < N ? QString::fromLatin1(words[std::size_t(i)]) : QString();
}

} // namespace

QString SlopeName(int code) {
    // trimmed() drops the list's trailing blank on the two items that have one; an out-of-range
    // code is already empty and stays so.
    return wordAt(SlopeTexts, code).trimmed();
}

int SlopeCode(const QString& name) {
    return indexOf(SlopeTexts, name);
}

QString ChannelWords(int channel) {
    if (channel < 0 || channel >= int(kChannelTags.size())) return QString();
    // Inputs are lettered: channel 0 gives 'A', and 'A' + 1 gives 'B'.
    if (channel < 2) return QStringLiteral("Input ") + QChar(u'A' + channel);
    // Outputs count from 1: channel 2 gives "Output 1" and channel 7 gives "Output 6".
    return QStringLiteral("Output %1").arg(channel - 1);
}

QString ChannelShortName(int channel) {
    if (channel < 0 || channel >= int(kChannelTags.size())) return QString();
    if (channel < 2) return QStringLiteral("In ") + QChar(u'A' + channel);
    return QStringLiteral("Out %1").arg(channel - 1);
}

QString DesignedChannelName(int channel) {
    if (channel < 0 || channel >= int(kChannelTags.size())) return QString();
    if (channel < 2) return QStringLiteral("InPut") + QChar(u'A' + channel);
    return QStringLiteral("OutPut%1").arg(channel - 1);
}

double ChannelGainDb(int code) {
    // Clamped before conversion: code 104 gives (104 - 80) * 0.5 = 12 dB, code 0 gives -40 dB, and
    // code 200 also gives 12 dB.
    return (std::clamp(code, kLowestGainCode, kHighestGainCode) - kZeroGainCode) * 0.5;
}

QString ThresholdText(int threshold) {
    // Half-dB steps up from -90: 0 gives "-90.0dB", and 180 gives " 0.0dB" because the field width
    // of 4 pads with a blank.
    return QString::asprintf("%4.1fdB", double(threshold) * 0.5 - 90.0);
}

QString MillisecondsText(int ms) {
    return QString::number(ms) + QStringLiteral("ms");
}

QString ChannelTag(int channel) {
    return wordAt(kChannelTags, channel);
}

int ChannelOfTag(const QString& tag) {
    // Tags never contain an inner blank, so text such as "Out 1" gives -1 at once. Otherwise case
    // and surrounding blanks are ignored.
    return tag.trimmed().contains(QLatin1Char(' ')) ? -1 : indexOf(kChannelTags, tag);
}

QString SourceName(int source) {
    return wordAt(kSources, source);
}

int SourceCode(const QString& name) {
    return indexOf(kSources, name);
}

QString BandTypeName(int type) {
    return wordAt(kBandTypes, type);
}

QString BandTypeText(int type) {
    return wordAt(kBandTypeTexts, type);
}

int BandTypeCode(const QString& name) {
    return indexOf(kBandTypes, name);
}

QString RatioText(int ratio) {
    // Code 99 is tested first because it lies outside the 1:N range. Codes 0..98 give
    // "1:1".."1:99", and anything else gives an empty string.
    if (ratio == kRatioLimit) return QStringLiteral("Limit");
    return ratio >= 0 && ratio < kRatioLimit ? QStringLiteral("1:%1").arg(ratio + 1) : QString();
}

int RatioCode(const QString& text) {
    const QString t = text.trimmed();
    // Case is ignored only for "Limit"; the "1:" prefix must be written exactly.
    if (t.compare(QLatin1String("Limit"), Qt::CaseInsensitive) == 0) return kRatioLimit;
    if (!t.startsWith(QLatin1String("1:"))) return -1;
    // Blanks after the colon are allowed: "1:  4" reads as 4.
    const QString n = t.mid(2).trimmed();
    bool ok = false;
    const int v = n.toInt(&ok);
    // Digits only: "1:+4" or "1:4.0" are not ratios the page writes.
    for (const QChar c : n)
        if (!c.isDigit()) return -1;
    // N is stored one lower: "1:4" gives 3 and "1:99" gives 98. "1:0" and "1:100" give -1, and an
    // empty N fails toInt.
    return ok && v >= 1 && v <= kRatioLimit ? v - 1 : -1;
}

QString DelayUnitName(int unit) {
    return wordAt(kDelayUnits, unit);
}

int DelayUnitCode(const QString& name) {
    return indexOf(kDelayUnits, name);
}

QString PresetLabel(int number) {
    // Factory numbers pad to two digits: 3 gives "F03".
    if (number >= 0 && number < 10)
        return QStringLiteral("F%1").arg(number, 2, 10, QLatin1Char('0'));
    // User numbers count from 10: 15 gives "U05", and 69 gives "U59".
    if (number >= 10 && number < 70)
        return QStringLiteral("U%1").arg(number - 10, 2, 10, QLatin1Char('0'));
    // Any other number, negative ones included, is written as plain digits.
    return QString::number(number);
}

int PresetOfLabel(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed().toUpper();
    // Only three-character text is read as an F or U label. "U5" falls through to the plain-number
    // parse and fails there.
    if (t.size() == 3 && (t[0] == QLatin1Char('F') || t[0] == QLatin1Char('U'))) {
        const int n = t.mid(1).toInt(&ok);
        // The first-digit test rejects a sign, as in "F+1", which toInt alone would accept as 1.
        if (!ok || n < 0 || !t[1].isDigit()) return -1;
        if (t[0] == QLatin1Char('F')) return n < 10 ? n : -1;
        // A U label adds the ten factory slots back: "U05" gives 15, and "U60" or higher gives -1.
        return n < 60 ? n + 10 : -1;
    }
    const int n = t.toInt(&ok);
    // A bare number is accepted only in 0..69, so "42" gives 42.
    return ok && n >= 0 && n < 70 ? n : -1;
}

QString PresetLine(int number, const QString& name) {
    // Factory line: 3 and "Rock" give "F03 : Rock".
    if (number < kFactoryPresets)
        return QStringLiteral("F0") + QString::number(number) + QStringLiteral(" : ") + name;
    const int user = number - kFactoryPresets;
    // User lines pad only below 10 and put no blank after the colon: 12 gives "U02 :name", and 25
    // gives "U15 :name".
    return (user < 10 ? QStringLiteral("U0") : QStringLiteral("U")) + QString::number(user) +
           QStringLiteral(" :") + name;
}

int ShownSlope(int code, bool factoryCodesRaised) {
    // Codes above 20 are capped first, so a raised 25 shows as 19.
    const int shown = std::min(code, kHighestSlope);
    // Code 0 is never lowered: a raised 1 shows as 0, and a raised 0 stays 0.
    return factoryCodesRaised && shown > 0 ? shown - 1 : shown;
}

bool FactorySlopesRaised(bool editorFilled, int presetNumber) {
    return !editorFilled && presetNumber < kFactoryPresets;
}

} // namespace UnitWords
