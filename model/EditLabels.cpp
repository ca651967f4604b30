/*
 * Builds the Edit menu's words for an edit. Change looks up a parameter's place in
 * UnitSettings::Paths() and writes the channel, band and kind, then adds Value. Value writes the
 * setting in the form its kind needs: on/off, a named slope or source, or a number with its unit.
 * The remaining functions name whole actions (import, fit, align, copy) by channel alone. One
 * switch, wordsOf, holds the name and unit for each kind, and both Change and numberWords read it.
 */
#include "EditLabels.h"

#include "UnitWords.h"

#include <QStringList>

namespace EditLabels {

namespace {

using SK = SettingKind;

// The name a kind's value goes by after the channel (and band), and the unit written after
// a number.
struct KindWords {
    const char* words;
    const char* unit;
};

// Kinds without a case here, such as Name and PresetName, get empty words and no unit, so Change
// writes only the channel and the value for them.
KindWords wordsOf(SK kind) {
    switch (kind) {
    case SK::Bypass:
        return {"Bypass", ""};
    case SK::DelayUnit:
        return {"Delay unit", ""};
    case SK::Source:
        return {"source", ""};
    case SK::Gain:
        return {"gain", " dB"};
    case SK::Mute:
        return {"mute", ""};
    case SK::Polarity:
        return {"polarity", ""};
    case SK::Delay:
        return {"delay", " ms"};
    case SK::BandType:
        return {"type", ""};
    case SK::BandFreq:
        return {"frequency", " Hz"};
    case SK::BandGain:
        return {"gain", " dB"};
    case SK::BandQ:
        return {"Q", ""};
    case SK::BandBypass:
        return {"bypass", ""};
    case SK::HighPassSlope:
        return {"high-pass slope", ""};
    case SK::HighPassFreq:
        return {"high-pass frequency", " Hz"};
    case SK::LowPassSlope:
        return {"low-pass slope", ""};
    case SK::LowPassFreq:
        return {"low-pass frequency", " Hz"};
    case SK::Threshold:
        return {"limiter threshold", " dB"};
    case SK::Ratio:
        return {"limiter ratio", ""};
    case SK::Attack:
        return {"limiter attack time", " ms"};
    case SK::Release:
        return {"limiter release time", " ms"};
    default:
        return {"", ""};
    }
}

bool isFrequency(SK kind) {
    return kind == SK::BandFreq || kind == SK::HighPassFreq || kind == SK::LowPassFreq;
}

QString sourceWords(int source) {
    // Source numbers below kInputs are input channels and are named like them; any higher number
    // is named through SourceName.
    return source < LXover::kInputs ? UnitWords::ChannelWords(source)
                                    : UnitWords::SourceName(source);
}

// A number as the settings text writes it, frequencies without a trailing ".0", and a true
// minus sign.
QString numberWords(int place, SK kind, const SettingValue& value) {
    QString t = UnitSettings::ValueText(place, value);
    // Only frequencies lose a trailing ".0": a ValueText of "1000.0" for BandFreq becomes "1000
    // Hz", while a gain of "-6.0" keeps its decimal.
    if (isFrequency(kind) && t.endsWith(QLatin1String(".0"))) t.chop(2);
    // Only a leading minus is replaced, so "-6.0" becomes "−6.0", and the unit from wordsOf is
    // then appended.
    if (t.startsWith(QLatin1Char('-'))) t.replace(0, 1, QChar(0x2212));
    return t + QLatin1String(wordsOf(kind).unit);
}

} // namespace

QString Value(int place, const SettingValue& value) {
    // A place outside the path table gives an empty string rather than an out-of-range index.
    if (place < 0 || place >= int(UnitSettings::Paths().size())) return QString();
    const SK kind = UnitSettings::Paths()[std::size_t(place)].kind;
    switch (kind) {
    case SK::Bypass:
    case SK::Mute:
    case SK::BandBypass:
        return value.step ? QStringLiteral("on") : QStringLiteral("off");
    case SK::Polarity:
        return value.step ? QStringLiteral("inverted") : QStringLiteral("normal");
    case SK::Source:
        return sourceWords(value.step);
    case SK::BandType:
        return UnitWords::BandTypeName(value.step);
    case SK::HighPassSlope:
    case SK::LowPassSlope:
        return UnitWords::SlopeName(value.step);
    case SK::Ratio:
        return UnitWords::RatioText(value.step);
    case SK::DelayUnit: {
        QString t = UnitSettings::ValueText(place, value);
        // A quoted value text loses its first and last characters; a text shorter than two
        // characters, or one not starting with a quote, is kept as it is.
        return t.size() >= 2 && t.startsWith(QLatin1Char('"')) ? t.mid(1, t.size() - 2) : t;
    }
    case SK::Name:
    case SK::PresetName:
        return value.text;
    default:
        return numberWords(place, kind, value);
    }
}

QString Change(int place, const SettingValue& value) {
    if (place < 0 || place >= int(UnitSettings::Paths().size())) return QString();
    const SettingPath& p = UnitSettings::Paths()[std::size_t(place)];
    QString label = UnitWords::ChannelWords(p.channel);
    // Bands are counted from 0 in the path and shown from 1, so band 1 is written "band 2"; a band
    // below 0 means the parameter belongs to the channel as a whole.
    if (p.band >= 0) label += QStringLiteral(" band %1").arg(p.band + 1);
    const QString words = QLatin1String(wordsOf(p.kind).words);
    // The space goes in only after non-empty channel words, so "Output 3" plus "gain" gives
    // "Output 3 gain", and empty channel words never leave a leading space.
    if (!words.isEmpty()) label += (label.isEmpty() ? QString() : QStringLiteral(" ")) + words;
    return label + QLatin1Char(' ') + Value(place, value);
}

QString Import(int channel) {
    return QStringLiteral("Import EQ into ") + UnitWords::ChannelWords(channel);
}

QString Fit(int channel) {
    return QStringLiteral("Fit ") + UnitWords::ChannelWords(channel) + QStringLiteral(" to target");
}

QString Align(int channel) {
    return QStringLiteral("Align ") + UnitWords::ChannelWords(channel);
}

QString ChannelList(const std::vector<int>& channels) {
    QStringList words;
    for (int c : channels)
        words << UnitWords::ChannelWords(c);
    // An empty list of channels gives an empty string.
    return words.join(QStringLiteral(", "));
}

QString Copy(int source, const std::vector<int>& targets) {
    return QStringLiteral("Copy %1 to %2")
        .arg(UnitWords::ChannelWords(source), ChannelList(targets));
}

} // namespace EditLabels
