#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Collects received bytes into frames, one byte at a time.
//
// A frame starts with 0x10 0x02 (bytes before it are dropped until that pair arrives) and
// ends at exactly L + 8 bytes, L being its length byte (offset 4), whatever bytes it
// carries. Each complete frame is handed to the callback synchronously, before
// AssembleByte returns; frames with code 0x06 (the poll) are dropped instead and assembly
// goes on with the next byte. The unit's side of the link (the emulator) answers polls and
// turns that dropping off with setSkipPollFrames(false).
class FrameAssembler {
public:
    using Deliver = std::function<void(const std::vector<uint8_t>&)>;

    explicit FrameAssembler(Deliver deliver);

    void AssembleByte(uint8_t b);
    // Convenience: feeds every byte in order.
    void AssembleBytes(const uint8_t* data, std::size_t count);
    // Drops a partly assembled frame.
    void reset();

    // Whether complete frames with code 0x06 are dropped (true, the default) or delivered.
    void setSkipPollFrames(bool skip) { skipPolls = skip; }

    // Bytes of the frame being assembled (for diagnostics and tests).
    const std::vector<uint8_t>& pending() const { return rxFrame; }

private:
    Deliver deliver;
    std::vector<uint8_t> rxFrame;
    bool skipPolls = true;
};
