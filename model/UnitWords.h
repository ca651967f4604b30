// The words the unit's settings are named with, kept once for the editor, the command-line
// tool and the settings text: crossover slope names, channel tags, output sources, band types,
// limiter ratios, delay units and preset labels.
#pragma once

#include <QString>

#include <array>

namespace UnitWords {

constexpr int kSlopeCount = 21;

// The slope lists' items, item index = slope code, exactly as the lists show them (two carry
// a trailing space).
inline constexpr std::array<const char*, kSlopeCount> SlopeTexts = {
    "BYPASS ",
    "Butterworth -6dB/oct",
    "Bessel -6dB/oct",
    "Butterworth -12dB/oct",
    "Bessel -12dB/oct",
    "Link/Riley -12dB/oct",
    "Butterworth -18dB/oct",
    "Bessel -18dB/oct",
    "Butterworth -24dB/oct",
    "Bessel -24dB/oct",
    "Link/Riley -24dB/oct ",
    "Butterworth -30dB/oct",
    "Bessel -30dB/oct",
    "Butterworth -36dB/oct",
    "Bessel -36dB/oct",
    "Link/Riley -36dB/oct",
    "Butterworth -42dB/oct",
    "Bessel -42dB/oct",
    "Butterworth -48dB/oct",
    "Bessel -48dB/oct",
    "Link/Riley -48dB/oct",
};

// A slope's name without the list's trailing blank ("BYPASS", "Link/Riley -24dB/oct"); empty
// for a code outside 0..20.
QString SlopeName(int code);
// The code of a slope name, matched without regard to case, surrounding blanks or repeated
// blanks; -1 when no slope has that name.
int SlopeCode(const QString& name);

// Channel tags of the command-line tool: "InA", "InB", "Out1".."Out6" for channels 0..7.
QString ChannelTag(int channel);
// The channel of a tag (any case); -1 when it is none.
int ChannelOfTag(const QString& tag);
// A channel in words, as the editor's controls are named: "Input A", "Input B",
// "Output 1".."Output 6"; empty for a channel outside 0..7.
QString ChannelWords(int channel);
// A channel as a page caption names it: "In A", "In B", "Out 1".."Out 6".
QString ChannelShortName(int channel);
// The name a channel's name boxes show before the unit's names arrive: "InPutA", "InPutB",
// "OutPut1".."OutPut6"; empty for a channel outside 0..7.
QString DesignedChannelName(int channel);

// A channel's gain code 0..104 in dB: (code - 80) / 2, the code taken at the nearest end of
// its range first (80 is 0 dB).
double ChannelGainDb(int code);

// Output sources 0..3 as the tool names them: "InA", "InB", "Sum1", "Sum2".
QString SourceName(int source);
int SourceCode(const QString& name); // any case; -1 when unknown

// Band types 0..2: "peak", "low shelf", "high shelf".
QString BandTypeName(int type);
int BandTypeCode(const QString& name); // any case and blanks; -1 when unknown
// Band types 0..2 as the band control's type lists show them: "Peak", "Low Shelf", "High Shelf".
QString BandTypeText(int type);

// Limiter ratio 0..99 as the limiter page writes it: "1:1".."1:99", "Limit" at 99.
QString RatioText(int ratio);
// "1:N" (N 1..99, blanks allowed after the colon) or "Limit" (any case); -1 otherwise.
int RatioCode(const QString& text);

// Limiter texts as the limiter page's boxes show them: the threshold 0..180 as
// "%4.1fdB" of threshold / 2 - 90 ("-90.0dB", " 0.0dB"), attack and release as the number and
// "ms".
QString ThresholdText(int threshold);
QString MillisecondsText(int ms);

// Delay units 0..2: "ms", "m", "ft".
QString DelayUnitName(int unit);
int DelayUnitCode(const QString& name); // any case; -1 when unknown

// Preset labels: "F00".."F09" for 0..9, "U00".."U59" for 10..69; other numbers as digits.
QString PresetLabel(int number);
// A preset given as "U05", "F03" (any case) or its number 0..69; -1 otherwise.
int PresetOfLabel(const QString& text);

// The preset line of preset n named name: "F0n : name" for n up to 9, "U0k :name" for n 10..19
// (k = n - 10), "Ukk :name" from 20 on. The name is taken as it is, trailing blanks kept.
QString PresetLine(int number, const QString& name);

// The slope a crossover's list shows for a stored slope code. Codes above 20 show as 20. While
// the editor has not yet been filled from the unit, a factory preset's codes arrive one higher
// than the list's items, so each non-zero code then shows one lower.
int ShownSlope(int code, bool factoryCodesRaised);
// Whether a preset's slope codes are raised: the editor not yet filled and the preset a
// factory one (number below 10).
bool FactorySlopesRaised(bool editorFilled, int presetNumber);

} // namespace UnitWords
