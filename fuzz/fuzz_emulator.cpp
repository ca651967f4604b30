// Arbitrary bytes through the unit emulator's receive path and its state file reader.
#include "UnitEmulator.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // One emulator for the whole run: its state carries over between inputs, as a unit's
    // does between connections.
    static UnitEmulator emulator;
    static bool ready = false;
    if (!ready) {
        emulator.setOutputSink([](const std::vector<uint8_t>& frame) {
            // Every answer is a well-formed frame of at most 263 bytes.
            if (frame.size() < 9 || frame.size() > 263 || frame.size() != frame[4] + 8u)
                std::abort();
        });
        ready = true;
    }
    if (size > 0 && data[0] == 0xA5) {
        // Inputs starting with A5 go to the state file reader; a refused file changes
        // nothing, an accepted one must save back to the same size.
        UnitCore unit;
        QString why;
        const QByteArray file(reinterpret_cast<const char*>(data + 1), int(size - 1));
        if (unit.loadState(file, &why) && unit.saveState().size() != file.size())
            std::abort();
        return 0;
    }
    emulator.receiveBytes(data, size);
    return 0;
}
