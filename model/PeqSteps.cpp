#include "PeqSteps.h"

#include <algorithm>
#include <cmath>

namespace {

// The tables hold decimal steps; two distances that differ only by the binary representation
// of those decimals count as equal, so a value half-way between two steps goes to the lower.
constexpr double kTieTolerance = 1e-9;

// Position of the entry nearest to value: an exactly equal entry first, otherwise the lowest
// index among the nearest. Never fails: a non-number value gives 0.
template <std::size_t N> int nearestIndex(const std::array<double, N>& table, double value) {
    // Beyond either end the end entry is nearest; clamping also settles infinite values.
    if (value < table.front()) value = table.front();
    if (value > table.back()) value = table.back();
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == value) return static_cast<int>(i);
    std::size_t best = 0;
    double bestDistance = std::fabs(table[0] - value);
    for (std::size_t i = 1; i < N; ++i) {
        const double d = std::fabs(table[i] - value);
        if (d < bestDistance - kTieTolerance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<int>(best);
}

template <std::size_t N> int exactIndex(const std::array<double, N>& table, double value) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == value) return static_cast<int>(i);
    return -1;
}

// Shortest decimal form with up to 15 significant digits, no trailing zeros.
QString shortestText(double v) {
    if (v == 0.0) v = 0.0; // no "-0"
    return QString::number(v, 'g', 15);
}

} // namespace

int frequencyStep(double f) {
    if (!(f > 0.0)) return 0;
    const double steps = std::round(30.0 * std::log2(f / 1000.0));
    if (steps < -170.0) return 0;
    if (steps > 130.0) return 300;
    return PeqFreqOneKhzIndex + static_cast<int>(steps);
}

double StepHz(int index) {
    return 1000.0 * std::pow(2.0, (index - PeqFreqOneKhzIndex) / 30.0);
}

double StepFrequency(int index) {
    return PeqFreqTable[std::size_t(std::clamp(index, 0, int(PeqFreqTable.size()) - 1))];
}

double StepQ(int index) {
    return PeqQTable[std::size_t(std::clamp(index, 0, int(PeqQTable.size()) - 1))];
}

double StepGainDb(int index) {
    return std::clamp((index - PeqZeroGainIndex) * 0.5, PeqGainTable.front(), PeqGainTable.back());
}

int BandGainIndex(double gainDb) {
    return int(std::lround(2.0 * gainDb + PeqZeroGainIndex));
}

double FormatDoublePre(int n, double x) {
    const double scale = std::pow(10.0, n);
    const double c = scale * std::fabs(x);
    const double e = std::trunc(c);
    const double d = std::trunc((c - e) * 10.0);
    const double r = (d > 4.0 ? e + 1.0 : e) / scale;
    return x < 0.0 ? -r : r;
}

QString duplStr(int n) {
    return QStringLiteral("0.") + QString(qMax(n, 0), QLatin1Char('0'));
}

QString FormatDoublePreToStr(int n, double x) {
    double v = FormatDoublePre(n, x);
    if (v == 0.0) v = 0.0; // the pattern shows no sign on zero
    return QString::number(v, 'f', qMax(n, 0));
}

QString Covert_freQ_to_EQFreqs(double f) {
    if (f >= 1000.0)
        return QString::number(FormatDoublePre(2, f * 0.001), 'f', 2) + QStringLiteral("KHz");
    return FormatDoublePreToStr(1, f) + QStringLiteral("Hz");
}

double Get_LOW_NearFreq(double hz) {
    return PeqLowFreqTable[static_cast<std::size_t>(nearestIndex(PeqLowFreqTable, hz))];
}

double Get_HIGH_NearFreq(double khz) {
    return PeqHighFreqTable[static_cast<std::size_t>(nearestIndex(PeqHighFreqTable, khz))];
}

int convered_freqs_To_Index(int part, double value) {
    if (part == 0) return exactIndex(PeqLowFreqTable, value);
    if (part == 1) {
        const int k = exactIndex(PeqHighFreqTable, value);
        return k < 0 ? -1 : PeqFreqOneKhzIndex + k;
    }
    return -1;
}

int QToIndex(double q) {
    return nearestIndex(PeqQTable, q);
}

int GainToIndex(double gainDb) {
    return nearestIndex(PeqGainTable, gainDb);
}

int NearestQIndex(double x) {
    return nearestIndex(PeqQTable, x);
}

bool IsDigits(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int SnapFrequencyIndex(double f) {
    if (f >= 1000.0) {
        const double khz = FormatDoublePre(2, FormatDoublePre(1, f) * 0.001);
        return convered_freqs_To_Index(1, Get_HIGH_NearFreq(khz));
    }
    return convered_freqs_To_Index(0, Get_LOW_NearFreq(FormatDoublePre(1, f)));
}

QString QValueText(double q) {
    return shortestText(q);
}

QString GainValueText(double gainDb) {
    return shortestText(gainDb) + QStringLiteral("dB");
}
