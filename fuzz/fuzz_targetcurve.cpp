// Feeds arbitrary bytes as a house-curve file: a curve that is taken has at least one point,
// strictly rising, positive, finite frequencies and a finite level for each, and every level
// read from it (between, at and beyond its points) is finite and within its points' levels; a
// file that is refused says why and holds no points.
#include "TargetCurveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "house-curve reader broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TargetCurveFile::Read r = TargetCurveFile::Parse(bytes);
    const TargetCurve& c = r.curve;
    require(c.db.size() == c.freq.size(), "one level per point");
    if (!r.ok) {
        require(!r.message.isEmpty() && c.empty(), "a refusal says why and keeps nothing");
        return 0;
    }
    require(!c.empty(), "a point at least");
    for (std::size_t i = 0; i < c.freq.size(); ++i) {
        require(std::isfinite(c.freq[i]) && c.freq[i] > 0, "frequencies above 0");
        require(std::isfinite(c.db[i]), "finite levels");
        require(i == 0 || c.freq[i] > c.freq[i - 1], "frequencies rise");
    }
    const auto [low, high] = std::minmax_element(c.db.begin(), c.db.end());
    for (double hz : {1.0, 20.0, 1000.0, 20000.0, 1e9, c.freq.front(), c.freq.back()}) {
        const double level = c.LevelAt(hz);
        require(std::isfinite(level) && level >= *low - 1e-9 && level <= *high + 1e-9,
                "levels stay within the curve's points");
    }
    return 0;
}
