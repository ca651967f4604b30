// Feeds arbitrary bytes as a measurement export: a file that is taken holds at least two
// points with strictly rising, positive, finite frequencies and a level and phase for each, and
// the same points written with decimal commas between tabs read back as the same numbers; a
// file that is refused says why and holds no points.
#include "MeasurementFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "measurement reader broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const MeasurementFile::Read r = MeasurementFile::Parse(bytes);
    const Measurement& m = r.measurement;
    require(m.db.size() == m.freq.size() && m.phase.size() == m.freq.size(), "one level per point");
    if (!r.ok) {
        require(!r.message.isEmpty() && m.empty(), "a refusal says why and keeps nothing");
        return 0;
    }
    require(m.size() >= 2, "two points at least");
    for (int i = 0; i < m.size(); ++i) {
        const auto k = size_t(i);
        require(std::isfinite(m.freq[k]) && m.freq[k] > 0, "frequencies above 0");
        require(std::isfinite(m.db[k]) && std::isfinite(m.phase[k]), "finite levels and phases");
        require(i == 0 || m.freq[k] > m.freq[k - 1], "frequencies rise");
        require(m.hasPhase || m.phase[k] == 0.0, "no phase column reads as 0");
    }
    QByteArray commas;
    for (int i = 0; i < m.size(); ++i) {
        const auto k = size_t(i);
        QByteArray line = QByteArray::number(m.freq[k], 'g', 17) + '\t' +
                          QByteArray::number(m.db[k], 'g', 17);
        if (m.hasPhase) line += '\t' + QByteArray::number(m.phase[k], 'g', 17);
        commas += line.replace('.', ',') + '\n';
    }
    const MeasurementFile::Read again = MeasurementFile::Parse(commas);
    require(again.ok, "decimal commas read");
    require(again.measurement.freq == m.freq && again.measurement.db == m.db &&
                again.measurement.phase == m.phase && again.measurement.hasPhase == m.hasPhase,
            "decimal commas read as the same numbers");
    return 0;
}
