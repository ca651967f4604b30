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

} // namespace

PresetFiles::SingleRead PresetFiles::ParseSingleFile(const QByteArray& leading, qint64 fileLength) {
    SingleRead r;
    if (fileLength >= kSingleTooLong) {
        r.message = QString::fromLatin1(kMsgNotSingle);
        return r;
    }
    if (!leading.startsWith(QByteArray(kSingleHeader))) {
        r.message = QString::fromLatin1(kMsgCannotOpen);
        return r;
    }
    // The file without its header and its line end; a shorter file leaves zeros behind.
    r.image.assign(kSingleBufferSize, 0);
    const qint64 wanted = std::max<qint64>(0, fileLength - kHeaderSize - kLineEndSize);
    const qint64 have = std::min<qint64>(wanted, leading.size() - kHeaderSize);
    std::copy_n(leading.constData() + kHeaderSize, std::size_t(have), r.image.begin());
    r.ok = true;
    return r;
}

PresetFiles::SingleRead PresetFiles::ReadSingleFile(const QString& path) {
    SingleRead r;
    QFile file(path);
    if (!openForReading(file, r, kMsgCannotOpen)) return r;
    const qint64 length = file.size();
    if (length >= kSingleTooLong) return ParseSingleFile(QByteArray(), length);
    const QByteArray contents = file.read(kSingleTooLong);
    return ParseSingleFile(contents, std::min<qint64>(length, contents.size()));
}

PresetFiles::AllRead PresetFiles::ParseAllPresetsFile(const QByteArray& leading,
                                                      qint64 fileLength) {
    AllRead r;
    for (auto& slot : r.images)
        slot.fill(LXover::kEmptySlotByte);
    if (fileLength < kAllTooShort) {
        r.message = QString::fromLatin1(kMsgNotAll);
        return r;
    }
    if (!leading.startsWith(QByteArray(kAllHeader))) {
        r.message = QString::fromLatin1(kMsgNotMachine);
        return r;
    }
    const qint64 end = std::min<qint64>({fileLength, qint64(leading.size()), kAllFileSize});
    for (int k = 0; k < kAllSlots; ++k) {
        const qint64 start = kHeaderSize + qint64(k) * kAllLineSize;
        if (start >= end) break;
        const qint64 n = std::min<qint64>(LXover::kSlotSize, end - start);
        std::copy_n(leading.constData() + start, std::size_t(n), r.images[std::size_t(k)].begin());
    }
    r.ok = true;
    return r;
}

PresetFiles::AllRead PresetFiles::ReadAllPresetsFile(const QString& path) {
    AllRead r;
    QFile file(path);
    if (!openForReading(file, r, kMsgNotAll)) return r;
    const qint64 length = file.size();
    const QByteArray contents = file.read(kAllFileSize);
    return ParseAllPresetsFile(contents, length);
}

void PresetFiles::TakeAllPresets(LXover& model, const Slots& images) {
    std::copy(images.begin(), images.end(), model.presetImages.begin());
}

QString PresetFiles::SingleFileName(const QString& chosen) {
    if (chosen.trimmed().isEmpty()) return QString();
    const QFileInfo info(chosen);
    if (info.exists() && !info.isDir()) return chosen;
    if (chosen.endsWith(kSingleSuffix, Qt::CaseInsensitive)) return chosen;
    return chosen + kSingleSuffix;
}

QString PresetFiles::AllPresetsFileName(const QString& chosen) {
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    const QString folder = chosen.left(slash + 1);
    const QString name = chosen.mid(slash + 1);
    if (name.isEmpty()) return QString();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return folder + (dot >= 0 ? name.left(dot) : name) + kAllSuffix;
}

QByteArray PresetFiles::SingleFileBytes(const LXover& model) {
    const std::vector<uint8_t> image = model.BuildSingleImage();
    QByteArray out(kSingleHeader);
    out.append(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
    out.append(kLineEnd);
    return out;
}

QByteArray PresetFiles::AllPresetsFileBytes(const LXover& model) {
    QByteArray out;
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
    if (path.isEmpty()) return SaveResult{};
    return WriteWholeFile(path, SingleFileBytes(model));
}

PresetFiles::SaveResult PresetFiles::SaveAllPresetsFile(const QString& chosen,
                                                        const LXover& model) {
    const QString path = AllPresetsFileName(chosen);
    if (path.isEmpty()) return SaveResult{};
    return WriteWholeFile(path, AllPresetsFileBytes(model));
}
