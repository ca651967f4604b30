// Feeds arbitrary bytes as a house curve: a file that is taken holds at least one point with
// strictly rising, positive, finite frequencies and a finite level for each, and its level is
// finite everywhere and stays within its points' levels; a file that is refused says why and
// holds no points.
#include "TargetCurveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "house curve reader broken: %s\n", what);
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
    for (std::size_t k = 0; k < c.freq.size(); ++k) {
        require(std::isfinite(c.freq[k]) && c.freq[k] > 0, "frequencies above 0");
        require(std::isfinite(c.db[k]), "finite levels");
        require(k == 0 || c.freq[k] > c.freq[k - 1], "frequencies rise");
    }
    const auto [lo, hi] = std::minmax_element(c.db.begin(), c.db.end());
    for (double f : {1.0, 19.7, 100.0, 1000.0, 12345.6, 24000.0, c.freq.front(), c.freq.back()}) {
        const double level = c.LevelAt(f);
        require(std::isfinite(level), "a finite level at every frequency");
        require(level >= *lo - 1e-9 && level <= *hi + 1e-9, "a level between the points' levels");
    }
    return 0;
}
