// Feeds arbitrary bytes as room-measurement filter text (decoded as a file would be) to an
// input and an output, whole and in part, with and without a choice of the text's channel: a
// plan that may be applied leaves every band within the unit's ranges and sends only commands
// within them, and what the channel then exports reads back as the same bands. The 1024-point
// response comparison reads no text and would cost most of the time; its own tests cover it.
#include "FilterText.h"
#include "Lcmd.h"
#include "TextFile.h"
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

// The unit's model with factory preset 0, its bands as the preset sets them. The model is
// large and made once; an import changes only equaliser bands, which are put back each time.
LXover& factoryModel() {
    static const std::unique_ptr<LXover> model = [] {
        auto m = std::make_unique<LXover>();
        m->LoadFactoryPreset(0);
        return m;
    }();
    static const auto inPeq = model->inPeq;
    static const auto outPeq = model->outPeq;
    model->inPeq = inPeq;
    model->outPeq = outPeq;
    return *model;
}

void importInto(const FilterTextFile& file, int channel, const FilterText::Options& options,
                bool readBack) {
    LXover& m = factoryModel();
    const FilterPlan plan = FilterText::Plan(file, m, channel, options);
    // The report's text, every filter described, for the whole import (the partial one says
    // the same of the same filters).
    if (!options.allowPartial) (void)plan.Report();
    require(plan.ok == plan.refusal.isEmpty(), "verdict and refusal agree");
    require(!(plan.ok && plan.needsFileChannel), "a text of several channels needs a choice");
    if (!plan.ok) return;
    require(plan.bands.size() == FilterText::ChannelBands(m, channel).size(), "a band per band");
    const int side = channel < LXover::kInputs ? 0 : 1;
    const int index = side == 0 ? channel : channel - LXover::kInputs;
    for (std::size_t b = 0; b < plan.bands.size(); ++b) {
        m.SetPeq(side, index, int(b), plan.bands[b]);
        const PeqBand& v = plan.bands[b];
        require(
            ValueRanges::CommandOutOfRange(
                CM_MCS_CHG_PEQ(1, uint8_t(channel), uint8_t(b), uint8_t(v.gainIndex),
                               uint16_t(v.freqIndex), uint8_t(v.qIndex), v.type, v.bypass ? 1 : 0))
                .isEmpty(),
            "band command in range");
    }
    require(ValueRanges::OutOfRange(m, ValueRanges::Scope::Live).empty(), "bands in range");
    if (!readBack) return;
    const FilterPlan again =
        FilterText::Plan(FilterText::Parse(FilterText::Export(m, channel)), m, channel, {});
    require(again.ok && again.bands == FilterText::ChannelBands(m, channel), "export reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = TextFile::Decode(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const FilterTextFile file = FilterText::Parse(text);
    const FilterText::Options whole;
    importInto(file, 0, whole, false);
    // In part, taking the channel the last filter is for when the text names channels.
    FilterText::Options partial = whole;
    partial.allowPartial = true;
    if (!file.filters.empty()) partial.fileChannel = file.filters.back().channels.value(0);
    importInto(file, 7, partial, true);
    return 0;
}
