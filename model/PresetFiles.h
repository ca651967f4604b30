// The two preset file formats: a single-preset file (".single", the file image of one
// preset) and an all-presets file (".total", the 60 user-preset slots). Both are raw bytes
// written as lines ending in CR LF. Reading returns the data or the operator message; the
// model is changed only by the caller, and only with data that passed every check.
#pragma once

#include "Lxover.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class PresetFiles {
  public:
    static constexpr int kHeaderSize = 16;
    static constexpr int kSingleFileSize = 494;   // header, 476-byte image, CR LF
    static constexpr int kSingleBufferSize = 500; // what a load hands to ApplySingleImage
    static constexpr int kSingleLongest = 500;    // a longer file is refused
    static constexpr int kAllLineSize = 502;      // one slot and CR LF
    static constexpr int kAllSlots = LXover::kUserPresets;
    static constexpr int kAllFileSize = kHeaderSize + kAllSlots * kAllLineSize; // 30136
    // The shortest whole all-presets file: every slot's data, the last line end missing.
    static constexpr int kAllShortest = kAllFileSize - 2;

    static const char* const kSingleHeader;  // "****XOV418File**"
    static const char* const kAllHeader;     // "***XOV418File***"
    static const char* const kMsgNotSingle;  // file too long for a single preset
    static const char* const kMsgCannotOpen; // wrong header of a single-preset file
    static const char* const kMsgNotAll;     // file too short for all presets
    static const char* const kMsgNotMachine; // wrong header of an all-presets file

    using Slots = std::array<LXover::PresetSlot, kAllSlots>;

    struct SingleRead {
        bool ok = false;
        QString message;            // operator message when refused
        QString detail;             // the system's reason when the file could not be read
        std::vector<uint8_t> image; // kSingleBufferSize bytes, zero past the file's data
    };
    struct AllRead {
        bool ok = false;
        QString message;
        QString detail;
        Slots images{}; // slot k of the file; bytes the file does not hold are "0"
    };

    // Checks and reads a single-preset file: 494 to 500 bytes long (a shorter one is cut short,
    // its image incomplete), header "****XOV418File**", then the file without header and the
    // two line-end bytes.
    static SingleRead ReadSingleFile(const QString& path);
    // The same checks on file contents already in memory: the first bytes of the file (at
    // least the first 500 when it is that long) and the file's whole length.
    static SingleRead ParseSingleFile(const QByteArray& leading, qint64 fileLength);

    // Checks and reads an all-presets file: 30136 bytes long, or 30134 to 30135 when the last
    // line end is missing; header "***XOV418File***"; then lines of 502 bytes into slots 0..59.
    // Every such file holds 60 slots, so a shorter file was cut (inside a slot, or before
    // slots whose presets would be lost without a word) and a longer one carries bytes that
    // belong to no slot: both are refused, with the file's size and the size expected.
    static AllRead ReadAllPresetsFile(const QString& path);
    static AllRead ParseAllPresetsFile(const QByteArray& leading, qint64 fileLength);
    // Puts the slots read from a file into slots 0..59 of the model.
    static void TakeAllPresets(LXover& model, const Slots& images);

    // Name rules. Single: an existing file keeps its name; a new one gets ".single" unless it
    // already ends with it. All presets: ".total" follows unless the name already ends with
    // it; a dot elsewhere in the name is part of the name ("club.2024-05-01" gives
    // "club.2024-05-01.total"). An empty name (blanks only for a single file), or one that
    // ends in a folder separator, gives "".
    static QString SingleFileName(const QString& chosen);
    static QString AllPresetsFileName(const QString& chosen);
    // The name a file dialog adds by itself to a name without an extension ("single", "total").
    static QString SingleSuffix();
    static QString AllSuffix();

    // File contents as they are written.
    static QByteArray SingleFileBytes(const LXover& model);
    static QByteArray AllPresetsFileBytes(const LXover& model);

    enum class SaveOutcome { Written, NoName, Failed };
    struct SaveResult {
        SaveOutcome outcome = SaveOutcome::NoName;
        QString path;  // the file written (or attempted)
        QString error; // the reason when Failed
    };
    // Writes the current model as a single-preset file under the name rule above.
    static SaveResult SaveSingleFile(const QString& chosen, const LXover& model);
    // Writes slots 0..59 of the model as an all-presets file under the name rule above.
    static SaveResult SaveAllPresetsFile(const QString& chosen, const LXover& model);
    // Writes bytes to path whole (a failed write leaves any earlier file as it was).
    static SaveResult WriteWholeFile(const QString& path, const QByteArray& bytes);
};
