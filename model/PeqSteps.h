// Step tables of the equaliser band values and the pure routines that snap a value to a step
// and format band values as the band control shows them. Every frequency, Q and gain the
// unit stores is one entry of these tables; an entry's position is the index the unit keeps.
#pragma once

#include <QString>

#include <array>
#include <cstddef>

namespace peqsteps_detail {
template <std::size_t From, std::size_t Count, typename Src>
constexpr std::array<double, Count> slice(const Src& src, double divisor) {
    std::array<double, Count> out{};
    for (std::size_t i = 0; i < Count; ++i)
        out[i] = src[From + i] / divisor;
    return out;
}

constexpr std::array<double, 49> gainSteps() {
    std::array<double, 49> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = -12.0 + 0.5 * static_cast<double>(i);
    return out;
}
} // namespace peqsteps_detail

// 301 frequencies in Hz, 1/30 octave apart, index 170 = 1000 Hz.
inline constexpr std::array<double, 301> PeqFreqTable = {
    19.7,  20.1,  20.6,  21.1,  21.6,  22.1,  22.6,  23.1,  23.7,  24.2,  //   0
    24.8,  25.4,  26.0,  26.6,  27.2,  27.8,  28.5,  29.2,  29.8,  30.5,  //  10
    31.2,  32.0,  32.7,  33.5,  34.3,  35.1,  35.9,  36.7,  37.6,  38.5,  //  20
    39.4,  40.3,  41.2,  42.2,  43.2,  44.2,  45.2,  46.3,  47.4,  48.5,  //  30
    49.6,  50.8,  52.0,  53.2,  54.4,  55.7,  57.0,  58.3,  59.7,  61.1,  //  40
    62.5,  64.0,  65.5,  67.0,  68.6,  70.2,  71.8,  73.5,  75.2,  76.9,  //  50
    78.7,  80.6,  82.5,  84.4,  86.4,  88.4,  90.5,  92.6,  94.7,  96.9,  //  60
    99.2,  101.5, 103.9, 106.3, 108.8, 111.4, 114.0, 116.6, 119.4, 122.1, //  70
    125.0, 127.9, 130.9, 134.0, 137.1, 140.3, 143.6, 146.9, 150.4, 153.9, //  80
    157.5, 161.2, 164.9, 168.8, 172.7, 176.8, 180.9, 185.1, 189.5, 193.9, //  90
    198.4, 203.1, 207.8, 212.7, 217.6, 222.7, 227.9, 233.3, 238.7, 244.3, // 100
    250.0, 255.8, 261.8, 267.9, 274.2, 280.6, 287.2, 293.9, 300.8, 307.8, // 110
    315.0, 322.3, 329.9, 337.6, 345.5, 353.6, 361.8, 370.3, 378.9, 387.8, // 120
    396.9, 406.1, 415.6, 425.3, 435.3, 445.4, 455.9, 466.5, 477.4, 488.6, // 130
    500.0, 511.7, 523.6, 535.9, 548.4, 561.2, 574.3, 587.8, 601.5, 615.6, // 140
    630.0, 644.7, 659.8, 675.2, 691.0, 707.1, 723.6, 740.5, 757.9, 775.6, // 150
    793.7, 812.3, 831.2, 850.7, 870.6, 890.9, 911.7, 933.0, 954.8, 977.2, // 160
    1000,  1030,  1050,  1080,  1100,  1130,  1150,  1180,  1210,  1240,  // 170
    1260,  1290,  1320,  1360,  1390,  1420,  1450,  1490,  1520,  1560,  // 180
    1590,  1630,  1670,  1710,  1750,  1790,  1830,  1870,  1910,  1960,  // 190
    2010,  2050,  2100,  2150,  2200,  2250,  2300,  2360,  2410,  2470,  // 200
    2520,  2580,  2640,  2710,  2770,  2830,  2900,  2970,  3040,  3110,  // 210
    3180,  3250,  3330,  3410,  3490,  3570,  3650,  3740,  3820,  3910,  // 220
    4010,  4100,  4190,  4290,  4390,  4490,  4600,  4710,  4820,  4930,  // 230
    5040,  5160,  5280,  5410,  5530,  5660,  5790,  5930,  6070,  6210,  // 240
    6350,  6500,  6650,  6810,  6970,  7130,  7300,  7470,  7640,  7820,  // 250
    8010,  8190,  8380,  8580,  8780,  8980,  9190,  9410,  9630,  9850,  // 260
    10080, 10320, 10560, 10810, 11060, 11320, 11580, 11850, 12130, 12410, // 270
    12700, 13000, 13300, 13620, 13930, 14260, 14590, 14930, 15280, 15640, // 280
    16000, 16380, 16760, 17150, 17550, 17960, 18380, 18810, 19250, 19700, // 290
    20160,                                                                // 300
};

// Index of 1000 Hz; the steps below it are searched in Hz, those from it on in kHz.
inline constexpr int PeqFreqOneKhzIndex = 170;

// The 170 steps below 1 kHz, in Hz (frequency indices 0..169).
inline constexpr std::array<double, 170> PeqLowFreqTable =
    peqsteps_detail::slice<0, 170>(PeqFreqTable, 1.0);

// The 131 steps from 1 kHz on, in kHz; position k is frequency index 170 + k.
inline constexpr std::array<double, 131> PeqHighFreqTable =
    peqsteps_detail::slice<170, 131>(PeqFreqTable, 1000.0);

// 101 Q values; index 35 (Q 3) is the initial Q of every band.
inline constexpr std::array<double, 101> PeqQTable = {
    0.4,  0.42, 0.45, 0.47, 0.5,  0.53, 0.56, 0.59, 0.63, 0.67, //  0
    0.71, 0.75, 0.79, 0.84, 0.89, 0.94, 1,    1.06, 1.12, 1.19, // 10
    1.26, 1.3,  1.4,  1.5,  1.6,  1.7,  1.8,  1.9,  2,    2.1,  // 20
    2.2,  2.4,  2.5,  2.7,  2.8,  3,    3.2,  3.4,  3.6,  3.8,  // 30
    4,    4.2,  4.5,  4.8,  5,    5.3,  5.7,  6,    6.3,  6.7,  // 40
    7.1,  7.6,  8,    8.5,  9,    9.5,  10.1, 10.7, 11.3, 12,   // 50
    12.7, 13.5, 14,   15,   16,   17,   18,   19,   20,   21,   // 60
    23,   24,   25,   27,   29,   30,   32,   34,   36,   38,   // 70
    40,   43,   45,   48,   51,   54,   57,   60,   64,   68,   // 80
    72,   76,   81,   85,   91,   96,   102,  108,  114,  121,  // 90
    128,                                                        // 100
};
inline constexpr int PeqInitialQIndex = 35;

// 49 gains in dB: index i is -12 + 0.5 i (index 24 = 0 dB).
inline constexpr std::array<double, 49> PeqGainTable = peqsteps_detail::gainSteps();
inline constexpr int PeqZeroGainIndex = 24;

// Nearest frequency step: 170 + the nearest integer to 30 log2(f / 1000), clamped to 0..300.
// Every entry of PeqFreqTable gives its own index. A frequency that is not a positive number
// gives 0.
int frequencyStep(double f);

// The frequency of step index as the unit defines its steps: 1000 * 2^((index - 170) / 30) Hz,
// for any index (outside 0..300 it runs on beyond the table's ends).
double StepHz(int index);

// The table's frequency, Q and gain of a step, the index taken at the nearest end of its range
// first: PeqFreqTable (0..300), PeqQTable (0..100), and the gain (index - 24) / 2 dB within
// -12..12.
double StepFrequency(int index);
double StepQ(int index);
double StepGainDb(int index);

// The gain step of a band gain: the nearest integer to 2 * gainDb + 24, halves away from zero
// (not limited to 0..48).
int BandGainIndex(double gainDb);

// Rounds |x| to n decimals deciding only on the one digit after the n-th decimal (> 4 rounds
// up), keeping the sign of x.
double FormatDoublePre(int n, double x);

// FormatDoublePre(n, x) as text with the pattern of duplStr(n) ("0.0" for n = 1).
QString FormatDoublePreToStr(int n, double x);

// "0." followed by n zeros.
QString duplStr(int n);

// Box text of a frequency: "1.00KHz", "20.16KHz" from 1000 Hz on, "19.7Hz" below.
QString Covert_freQ_to_EQFreqs(double f);

// Nearest entry of PeqLowFreqTable (Hz) / PeqHighFreqTable (kHz): an exactly equal entry is
// the value itself; otherwise the nearest entry, the lower one when two are equally near.
double Get_LOW_NearFreq(double hz);
double Get_HIGH_NearFreq(double khz);

// Index of a search result by exact equality: part 0 looks in PeqLowFreqTable (0..169),
// part 1 in PeqHighFreqTable (170..300); -1 when the value is not an entry.
int convered_freqs_To_Index(int part, double value);

// Nearest Q step (0..100) and gain step (0..48), the lower one when two are equally near.
int QToIndex(double q);
int GainToIndex(double gainDb);

// Nearest entry of PeqQTable, the lowest index when several are equally near.
int NearestQIndex(double x);

// True when every character is one of "0123456789" (true for an empty text).
bool IsDigits(const QString& text);

// The frequency step a band control snaps a frequency to: from 1000 Hz on, the value rounded
// to 0.1 Hz then to 0.01 kHz and searched among the kHz steps; below, rounded to 0.1 Hz and
// searched among the Hz steps. Always 0..300.
int SnapFrequencyIndex(double f);

// Box texts of a Q value ("0.42", "3", "128") and a gain ("-12dB", "-0.5dB", "0dB").
QString QValueText(double q);
QString GainValueText(double gainDb);
