/*
 * Reads, checks, names and writes the two preset file kinds. The Parse functions make every length
 * and header check on bytes already in memory. The Read functions open the file, read at most one
 * byte past the longest valid size, and pass the bytes with the smaller of the file size and the
 * bytes read, so a short read is judged as a short file. Writing builds the bytes from the model
 * and hands them to WriteWholeFile, which replaces the target only on a successful commit; the
 * Save functions resolve the name first and write nothing when it comes out empty.
 */
#include "PresetFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

const char* const PresetFiles::kSingleHeader = "****XOV418File**";
const char* const PresetFiles::kAllHeader = "***XOV418File***";
const char* const PresetFiles::kMsgNotSingle = " The file can not be loaded as a single preset!! ";
const char* const PresetFiles::kMsgCannotOpen = "The file cannot be opened";
const char* const PresetFiles::kMsgNotAll = " The file can not be loaded all presets !! ";
const char* const PresetFiles::kMsgNotMachine = " The file not match the machine !! ";

namespace {

// Length given explicitly so the array holds exactly CR and LF.
const QByteArray kLineEnd("\r\n", 2);
constexpr int kLineEndSize = 2;
const QString kSingleSuffix = QStringLiteral(".single");
const QString kAllSuffix = QStringLiteral(".total");

// Opens path for reading; on failure fills message and detail.
template <typename Result> bool openForReading(QFile& file, Result& result, const char* message) {
    if (file.open(QIODevice::ReadOnly)) return true;
    result.message = QString::fromLatin1(message);
    result.detail = file.errorString();
    return false;
}

// A length refusal: the operator message of the file kind, then the file's size and the size
// it should have, so a cut or padded file is told apart from a file of another kind.
QString lengthRefusal(const char* message, qint64 fileLength, const QString& expected) {
    return QString::fromLatin1(message) + QLatin1Char('\n') +
           QStringLiteral("The file has %1 bytes; %2.").arg(fileLength).arg(expected);
}

} // namespace

PresetFiles::SingleRead PresetFiles::ParseSingleFile(const QByteArray& leading, qint64 fileLength) {
    SingleRead r;
    // Length is checked before the header, so a wrong-sized file gets the size refusal whatever
    // its first bytes are; valid lengths are 494..500.
    if (fileLength < kSingleFileSize || fileLength > kSingleLongest) {
        r.message = lengthRefusal(kMsgNotSingle, fileLength,
                                  QStringLiteral("a single-preset file has %1 to %2 bytes")
                                      .arg(kSingleFileSize)
                                      .arg(kSingleLongest));
        return r;
    }
    if (!leading.startsWith(QByteArray(kSingleHeader))) {
        r.message = QString::fromLatin1(kMsgCannotOpen);
        return r;
    }
    // The file without its header and its line end (up to 6 bytes past the image, unread).
    r.image.assign(kSingleBufferSize, 0);
    // Copies from byte 16 up to the last two bytes: a 494-byte file gives 476 image bytes, a
    // 500-byte file 482; the rest of the 500-byte buffer stays zero.
    const qint64 wanted = fileLength - kHeaderSize - kLineEndSize;
    // Limited by the bytes actually held, and the max below keeps a leading array shorter than the
    // header from giving a negative count.
    const qint64 have = std::min<qint64>(wanted, leading.size() - kHeaderSize);
    std::copy_n(leading.constData() + kHeaderSize, std::size_t(std::max<qint64>(0, have)),
                r.image.begin());
    r.ok = true;
    return r;
}

PresetFiles::SingleRead PresetFiles::ReadSingleFile(const QString& path) {
    SingleRead r;
    QFile file(path);
    if (!openForReading(file, r, kMsgCannotOpen)) return r;
    const qint64 length = file.size();
    // An over-long file is refused without reading it: the empty contents never reach the header
    // check because the length check fails first.
    if (length > kSingleLongest) return ParseSingleFile(QByteArray(), length);
    const QByteArray contents = file.read(kSingleLongest + 1);
    // A read that stops early counts as the shorter file it gave.
    return ParseSingleFile(contents, std::min<qint64>(length, contents.size()));
}

PresetFiles::AllRead PresetFiles::ParseAllPresetsFile(const QByteArray& leading,
                                                      qint64 fileLength) {
    AllRead r;
    // Slots are filled before any check, so a refused result also carries slots of kEmptySlotByte.
    for (auto& slot : r.images)
        slot.fill(LXover::kEmptySlotByte);
    if (fileLength < kAllShortest || fileLength > kAllFileSize) {
        r.message = lengthRefusal(kMsgNotAll, fileLength,
                                  QStringLiteral("an all-presets file has %1").arg(kAllFileSize));
        return r;
    }
    if (!leading.startsWith(QByteArray(kAllHeader))) {
        r.message = QString::fromLatin1(kMsgNotMachine);
        return r;
    }
    // Catches a caller whose bytes are fewer than the length it gave; the refusal then reports the
    // bytes held rather than fileLength.
    if (leading.size() < kAllShortest) { // contents shorter than the length given
        r.message = lengthRefusal(kMsgNotAll, leading.size(),
                                  QStringLiteral("an all-presets file has %1").arg(kAllFileSize));
        return r;
    }
    for (int k = 0; k < kAllSlots; ++k) {
        // Slot k starts 16 + 502 k bytes in; the line-end bytes after each slot are skipped, which
        // is why a file lacking its last line end still holds every slot.
        const qint64 start = kHeaderSize + qint64(k) * kAllLineSize;
        std::copy_n(leading.constData() + start, std::size_t(LXover::kSlotSize),
                    r.images[std::size_t(k)].begin());
    }
    r.ok = true;
    return r;
}

PresetFiles::AllRead PresetFiles::ReadAllPresetsFile(const QString& path) {
    AllRead r;
    QFile file(path);
    if (!openForReading(file, r, kMsgNotAll)) return r;
    const qint64 length = file.size();
    if (length > kAllFileSize) return ParseAllPresetsFile(QByteArray(), length);
    const QByteArray contents = file.read(kAllFileSize + 1);
    return ParseAllPresetsFile(contents, std::min<qint64>(length, contents.size()));
}

void PresetFiles::TakeAllPresets(LXover& model, const Slots& images) {
    // Overwrites the model's first kAllSlots preset images in slot order; the model keeps nothing
    // of what they held.
    std::copy(images.begin(), images.end(), model.presetImages.begin());
}

QString PresetFiles::SingleFileName(const QString& chosen) {
    // Blanks-only names are refused here but not for all-presets names, where a blank name only
    // gets the suffix.
    if (chosen.trimmed().isEmpty() || chosen.endsWith(QLatin1Char('/'))) return QString();
    const QFileInfo info(chosen);
    // An existing file keeps its name even without ".single", so saving over "show.bin" writes
    // "show.bin".
    if (info.exists() && !info.isDir()) return chosen;
    // Case is ignored, so "A.SINGLE" is kept as it is rather than becoming "A.SINGLE.single".
    if (chosen.endsWith(kSingleSuffix, Qt::CaseInsensitive)) return chosen;
    return chosen + kSingleSuffix;
}

QString PresetFiles::AllPresetsFileName(const QString& chosen) {
    if (chosen.isEmpty() || chosen.endsWith(QLatin1Char('/'))) return QString();
    if (chosen.endsWith(kAllSuffix, Qt::CaseInsensitive)) return chosen;
    return chosen + kAllSuffix;
}

QString PresetFiles::SingleSuffix() {
    // Drops the leading dot: ".single" gives "single".
    return kSingleSuffix.mid(1);
}

QString PresetFiles::AllSuffix() {
    return kAllSuffix.mid(1);
}

QByteArray PresetFiles::SingleFileBytes(const LXover& model) {
    const std::vector<uint8_t> image = model.BuildSingleImage();
    // The header is 16 characters; the image follows, then one CR LF.
    QByteArray out(kSingleHeader);
    out.append(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
    out.append(kLineEnd);
    return out;
}

QByteArray PresetFiles::AllPresetsFileBytes(const LXover& model) {
    QByteArray out;
    // One allocation for the full 30136 bytes: header then 60 lines of slot and CR LF.
    out.reserve(kAllFileSize);
    out.append(kAllHeader);
    for (int k = 0; k < kAllSlots; ++k) {
        const auto& slot = model.presetImages[std::size_t(k)];
        out.append(reinterpret_cast<const char*>(slot.data()), qsizetype(slot.size()));
        out.append(kLineEnd);
    }
    return out;
}

PresetFiles::SaveResult PresetFiles::WriteWholeFile(const QString& path, const QByteArray& bytes) {
    SaveResult r;
    r.path = path;
    r.outcome = SaveOutcome::Failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = file.errorString();
        return r;
    }
    // A short write is cancelled so the earlier file on disk is left as it was.
    if (file.write(bytes) != bytes.size()) {
        r.error = file.errorString();
        file.cancelWriting();
        return r;
    }
    if (!file.commit()) {
        r.error = file.errorString();
        return r;
    }
    r.outcome = SaveOutcome::Written;
    return r;
}

PresetFiles::SaveResult PresetFiles::SaveSingleFile(const QString& chosen, const LXover& model) {
    const QString path = SingleFileName(chosen);
    // A default result: outcome NoName with an empty path, and nothing is written.
    if (path.isEmpty()) return SaveResult{};
    return WriteWholeFile(path, SingleFileBytes(model));
}

PresetFiles::SaveResult PresetFiles::SaveAllPresetsFile(const QString& chosen,
                                                        const LXover& model) {
    const QString path = AllPresetsFileName(chosen);
    if (path.isEmpty()) return SaveResult{};
    return WriteWholeFile(path, AllPresetsFileBytes(model));
}
