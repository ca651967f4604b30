// Feeds arbitrary text as room-measurement filter text to an input and an output, whole and in
// part: a plan that may be applied leaves every band within the unit's ranges and sends only
// commands within them, and what the channel then exports reads back as the same bands.
#include "FilterText.h"
#include "ValueRanges.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "filter text broken: %s\n", what);
    std::abort();
}

void importInto(const FilterTextFile& file, int channel, bool partial, bool readBack) {
    const auto m = std::make_unique<LXover>();
    m->LoadFactoryPreset(0);
    const FilterPlan plan = FilterText::Plan(file, *m, channel, FilterText::Options{partial});
    (void)plan.Report();
    require(plan.ok == plan.refusal.isEmpty(), "verdict and refusal agree");
    require(FilterText::Apply(plan, *m, channel) == plan.ok, "a plan that may be applied applies");
    if (!plan.ok) return;
    require(ValueRanges::OutOfRange(*m, ValueRanges::Scope::Live).empty(), "bands in range");
    for (const LCmd& cmd : FilterText::BandCommands(plan, channel, 1))
        require(ValueRanges::CommandOutOfRange(cmd).isEmpty(), "band command in range");
    if (!readBack) return;
    const FilterPlan again =
        FilterText::Plan(FilterText::Parse(FilterText::Export(*m, channel)), *m, channel, {});
    require(again.ok && again.bands == FilterText::ChannelBands(*m, channel), "export reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const FilterTextFile file = FilterText::Parse(text);
    // Every response costs 1024 points under the sanitizers: two plans per input.
    importInto(file, 0, false, false);
    importInto(file, 7, true, true);
    return 0;
}
