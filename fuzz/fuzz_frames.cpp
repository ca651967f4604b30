// Arbitrary received bytes through the frame assembler and the frame parser.
#include "FrameAssembler.h"
#include "Lcmd.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void checkFrame(const std::vector<uint8_t>& frame) {
    // Every delivered frame starts with the start pair and has exactly L + 8 bytes.
    if (frame.size() < 8 || frame[0] != 0x10 || frame[1] != 0x02 ||
        frame.size() != std::size_t(frame[4]) + 8 || frame[5] == 0x06)
        std::abort();

    const LCmd cmd = LCmd::FromFrame(frame);
    if (cmd.payload.size() > 254)
        std::abort();

    // Serialising the parsed command and parsing it again keeps code and payload.
    const std::vector<uint8_t> again = cmd.ToFrame();
    if (again.size() != cmd.payload.size() + 9)
        std::abort();
    const LCmd back = LCmd::FromFrame(again);
    if (back.code != cmd.code || back.payload != cmd.payload || back.deviceId != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The raw input as one "frame" must parse without reading past its end.
    const std::vector<uint8_t> raw(data, data + size);
    const LCmd loose = LCmd::FromFrame(raw);
    if (loose.payload.size() > size)
        std::abort();

    FrameAssembler assembler(checkFrame);
    assembler.AssembleBytes(data, size);
    if (assembler.pending().size() > 263)
        std::abort();
    return 0;
}
