#include "FrameAssembler.h"

#include <utility>

namespace {
constexpr uint8_t kStart1 = 0x10;
constexpr uint8_t kStart2 = 0x02;
constexpr uint8_t kPollCode = 0x06;
constexpr std::size_t kCodeOffset = 5;
constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kFrameOverhead = 8; // marks, addresses, length byte, end marks, check
} // namespace

FrameAssembler::FrameAssembler(Deliver d) : deliver(std::move(d)) {
    rxFrame.reserve(263);
}

void FrameAssembler::AssembleByte(uint8_t b) {
    if (rxFrame.empty() && b != kStart1)
        return;
    if (rxFrame.size() == 1 && b != kStart2)
        return; // keep the single 0x10 and wait for 0x02
    rxFrame.push_back(b);

    if (rxFrame.size() <= kCodeOffset)
        return;
    if (rxFrame.size() != rxFrame[kLengthOffset] + kFrameOverhead)
        return;

    // Complete. Move the bytes out first, so that a callback which feeds more bytes
    // (or resets) starts from an empty buffer.
    std::vector<uint8_t> frame;
    frame.swap(rxFrame);
    rxFrame.reserve(263);
    if (deliver && !(skipPolls && frame[kCodeOffset] == kPollCode))
        deliver(frame);
}

void FrameAssembler::AssembleBytes(const uint8_t* data, std::size_t count) {
    if (data == nullptr)
        return;
    for (std::size_t i = 0; i < count; ++i)
        AssembleByte(data[i]);
}

void FrameAssembler::reset() { rxFrame.clear(); }
