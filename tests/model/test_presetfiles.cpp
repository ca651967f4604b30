/*
 * Tests the preset file writer and reader against exact byte layouts. A single-preset file is a
 * 16-byte header, the 476-byte single image and CR LF, 494 bytes in all. An all-presets file is a
 * 16-byte header, then sixty 500-byte slots each followed by CR LF, so 16 + 60 × 502 = 30136
 * bytes. Files are written through PresetFiles or raw through writeRaw into the one temporary
 * folder held by the test object. The tests then check sizes and offsets, which lengths are
 * accepted or refused, the refusal messages and how a chosen name becomes the written path.
 */
#include "ModelFill.h"
#include "PresetFiles.h"

#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file shows up as a size
// mismatch in the comparison that follows.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Succeeds only when the file opens and every byte is written. Used to lay down files the program
// would not write itself, such as cut or lengthened files and swapped headers.
bool writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Slot k byte j runs through every byte value, 0, 10, 13, 26 and 255 among them.
LXover modelWithSlotPattern() {
    // All 80 slots get the pattern, though an all-presets file carries only the first 60; slot 1
    // byte 0, for example, is 7.
    LXover m;
    for (int k = 0; k < 80; ++k)
        for (int j = 0; j < 500; ++j)
            m.presetImages[std::size_t(k)][std::size_t(j)] = uint8_t((k * 7 + j) % 256);
    return m;
}

// Pads the header text with fillByte up to totalLength, giving a file of one kind's size with the
// other kind's header; totalLength must not be below the header's own length.
QByteArray header(const char* h, int totalLength, char fillByte) {
    QByteArray b(h);
    b.append(QByteArray(totalLength - b.size(), fillByte));
    return b;
}

} // namespace

// Every slot works in dir, one temporary folder kept for the whole run; at() resolves names inside
// it and init only checks that the folder exists.
class TestPresetFiles : public QObject {
    Q_OBJECT
  private slots:
    void init() { QVERIFY(dir.isValid()); }
    void singleRoundTripKeepsEveryByte();
    void allRoundTripKeepsEveryByte();
    void wholeFilesAreRead_data();
    void wholeFilesAreRead();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void swappedHeaders();
    void missingFiles();
    void singleNames_data();
    void singleNames();
    void allNames_data();
    void allNames();
    void datedNamesKeepEarlierFiles();
    void noNameGivesNoFile_data();
    void noNameGivesNoFile();
    void saveToMissingFolderFails();

  private:
    QString at(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

void TestPresetFiles::singleRoundTripKeepsEveryByte() {
    // Starts from the filled model, then overrides five gains and two output delays so that bytes
    // text-mode input or output would alter land inside the image.
    LXover src = fill::model();
    // Bytes that text handling would damage: 0, 10 (LF), 13 (CR), 26 (Ctrl-Z), 255.
    src.SetGain(0, 0);
    src.SetGain(1, 10);
    src.SetGain(2, 13);
    src.SetGain(3, 26);
    src.SetGain(4, 255);
    // 13 × 256 + 10 = 3338 gives a delay whose high and low bytes are CR then LF, a line end
    // inside the data.
    src.SetDelay(1, 0, 13 * 256 + 10);
    // 26 × 256 + 255 = 6911 puts Ctrl-Z directly before 255.
    src.SetDelay(1, 1, 26 * 256 + 255);
    const PresetFiles::SaveResult saved = PresetFiles::SaveSingleFile(at("live"), src);
    QCOMPARE(saved.outcome, PresetFiles::SaveOutcome::Written);
    QCOMPARE(saved.path, at("live.single"));
    // Bytes 0..15 are the header, 16..491 the image and 492..493 CR LF.
    const QByteArray bytes = readAll(saved.path);
    QCOMPARE(bytes.size(), 494);
    QCOMPARE(bytes.left(16), QByteArray("****XOV418File**"));
    const std::vector<uint8_t> image = src.BuildSingleImage();
    QCOMPARE(bytes.mid(16, 476),
             QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size())));
    QCOMPARE(bytes.right(2), QByteArray("\r\n"));

    const PresetFiles::SingleRead read = PresetFiles::ReadSingleFile(saved.path);
    QVERIFY(read.ok);
    // The reader always hands back 500 bytes: the 476 read, then 24 zeros.
    QCOMPARE(read.image.size(), std::size_t(500));
    for (std::size_t j = 0; j < 476; ++j)
        QCOMPARE(read.image[j], image[j]);
    for (std::size_t j = 476; j < 500; ++j)
        QCOMPARE(int(read.image[j]), 0);

    LXover dst;
    // Decoding into a default model shows the round trip holds for values, not only for bytes.
    dst.DecodeSingleImage(read.image);
    for (int ch = 0; ch < 8; ++ch)
        QCOMPARE(dst.GetGain(ch), src.GetGain(ch));
    QCOMPARE(dst.GetDelay(1, 0), 13 * 256 + 10);
    QCOMPARE(dst.GetDelay(1, 1), 26 * 256 + 255);
    QVERIFY(dst.inPeq == src.inPeq);
    QVERIFY(dst.outPeq == src.outPeq);
    QVERIFY(dst.limiter == src.limiter);
    QVERIFY(dst.xover == src.xover);
    QVERIFY(dst.mixSource == src.mixSource);
    QVERIFY(dst.polarity == src.polarity);
}

void TestPresetFiles::allRoundTripKeepsEveryByte() {
    const LXover src = modelWithSlotPattern();
    const PresetFiles::SaveResult saved = PresetFiles::SaveAllPresetsFile(at("backup"), src);
    QCOMPARE(saved.outcome, PresetFiles::SaveOutcome::Written);
    // The .total extension is appended because the chosen name has none.
    QCOMPARE(saved.path, at("backup.total"));
    const QByteArray bytes = readAll(saved.path);
    QCOMPARE(bytes.size(), 30136);
    QCOMPARE(bytes.left(16), QByteArray("***XOV418File***"));
    // Slot k starts at 16 + 502k and its CR LF follows at 516 + 502k; slot 59, for example, starts
    // at 29634 and its line end is at 30134.
    for (int k = 0; k < 60; ++k) {
        const auto& slot = src.presetImages[std::size_t(k)];
        QCOMPARE(bytes.mid(16 + 502 * k, 500),
                 QByteArray(reinterpret_cast<const char*>(slot.data()), 500));
        QCOMPARE(bytes.mid(516 + 502 * k, 2), QByteArray("\r\n"));
    }

    const PresetFiles::AllRead read = PresetFiles::ReadAllPresetsFile(saved.path);
    QVERIFY(read.ok);
    LXover dst;
    // Slots 60 and 79 get marker bytes that TakeAllPresets must leave in place, since the file
    // covers only slots 0..59.
    dst.presetImages[60].fill(1);
    dst.presetImages[79].fill(2);
    PresetFiles::TakeAllPresets(dst, read.images);
    for (int k = 0; k < 60; ++k)
        QVERIFY2(dst.presetImages[std::size_t(k)] == src.presetImages[std::size_t(k)],
                 qPrintable(QString::number(k)));
    for (auto b : dst.presetImages[60])
        QCOMPARE(int(b), 1);
    for (auto b : dst.presetImages[79])
        QCOMPARE(int(b), 2);
}

namespace {
// A file as this program writes it, each data byte from a pattern that runs through every
// value, cut or lengthened to the given length.
QByteArray patternedFile(bool single, int length) {
    QByteArray bytes = single ? PresetFiles::SingleFileBytes(fill::model())
                              : PresetFiles::AllPresetsFileBytes(modelWithSlotPattern());
    // Shorter lengths cut the written file; longer ones are padded with 0x07 bytes.
    if (length <= bytes.size()) return bytes.left(length);
    return bytes + QByteArray(length - bytes.size(), '\x07');
}
} // namespace

void TestPresetFiles::wholeFilesAreRead_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("length");
    QTest::newRow("single, as written") << true << 494;
    QTest::newRow("single, one byte more") << true << 495;
    QTest::newRow("single, 500") << true << 500;
    QTest::newRow("total, as written") << false << 30136;
    QTest::newRow("total, last line end missing") << false << 30134;
    QTest::newRow("total, last LF missing") << false << 30135;
}

void TestPresetFiles::wholeFilesAreRead() {
    QFETCH(bool, single);
    QFETCH(int, length);
    const QByteArray bytes = patternedFile(single, length);
    const QString path = at(QStringLiteral("whole"));
    QVERIFY(writeRaw(path, bytes));
    // The reader takes length − 18 bytes after the header and drops the last two, whatever they
    // are. For 495 that is 477 bytes, the 476-byte image plus the original CR, then 23 zeros.
    if (single) {
        const PresetFiles::SingleRead read = PresetFiles::ReadSingleFile(path);
        QVERIFY(read.ok);
        QVERIFY(read.message.isEmpty());
        // The file without header and its last two bytes, zeros after.
        for (int j = 0; j < length - 18; ++j)
            QCOMPARE(int(read.image[std::size_t(j)]), int(uint8_t(bytes[16 + j])));
        for (int j = length - 18; j < 500; ++j)
            QCOMPARE(int(read.image[std::size_t(j)]), 0);
        return;
    }
    // Files of 30134 or 30135 bytes, lacking the final CR LF or only its LF, still yield all 60
    // slots intact.
    const PresetFiles::AllRead read = PresetFiles::ReadAllPresetsFile(path);
    QVERIFY(read.ok);
    const LXover pattern = modelWithSlotPattern();
    for (int k = 0; k < 60; ++k)
        QVERIFY2(read.images[std::size_t(k)] == pattern.presetImages[std::size_t(k)],
                 qPrintable(QString::number(k)));
}

void TestPresetFiles::damagedFilesAreRefused_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("length");
    QTest::newRow("single, empty") << true << 0;
    QTest::newRow("single, header only") << true << 16;
    QTest::newRow("single, cut inside the image") << true << 300;
    QTest::newRow("single, one byte short") << true << 493;
    QTest::newRow("single, one byte long") << true << 501;
    QTest::newRow("single, an all-presets file's length") << true << 30136;
    QTest::newRow("total, empty") << false << 0;
    QTest::newRow("total, header only") << false << 16;
    QTest::newRow("total, 500") << false << 500;
    // Slot 1 holds bytes 518..1017; its stored mark is its byte 359, file byte 877.
    QTest::newRow("total, cut before slot 1's mark") << false << 700;
    QTest::newRow("total, cut inside slot 1 past its mark") << false << 883;
    QTest::newRow("total, cut after slot 0's line") << false << 518;
    // 16 + 502 × 59 = 29634: slots 0..58 are complete with their line ends and slot 59 is missing.
    QTest::newRow("total, cut after slot 58's line") << false << 16 + 502 * 59;
    QTest::newRow("total, one byte short") << false << 30133;
    QTest::newRow("total, one byte long") << false << 30137;
    // 30638 bytes, a complete file plus one extra 502-byte line, is refused as too long.
    QTest::newRow("total, a 61st line") << false << 30136 + 502;
}

void TestPresetFiles::damagedFilesAreRefused() {
    QFETCH(bool, single);
    QFETCH(int, length);
    const QString path = at(QStringLiteral("damaged"));
    QVERIFY(writeRaw(path, patternedFile(single, length)));
    // Every refusal ends with the actual size followed by the accepted size, so a 300-byte single
    // file's message ends "The file has 300 bytes; a single-preset file has 494 to 500 bytes."
    const QString size = QStringLiteral("The file has %1 bytes; ").arg(length);
    QString message;
    if (single) {
        const PresetFiles::SingleRead read = PresetFiles::ReadSingleFile(path);
        QVERIFY(!read.ok);
        // A refused single read returns no image at all, unlike the 500 bytes of an accepted one.
        QVERIFY(read.image.empty());
        message = read.message;
        QVERIFY2(message.startsWith(" The file can not be loaded as a single preset!! \n"),
                 qPrintable(message));
        QVERIFY2(message.endsWith(size + "a single-preset file has 494 to 500 bytes."),
                 qPrintable(message));
    } else {
        const PresetFiles::AllRead read = PresetFiles::ReadAllPresetsFile(path);
        QVERIFY(!read.ok);
        message = read.message;
        QVERIFY2(message.startsWith(" The file can not be loaded all presets !! \n"),
                 qPrintable(message));
        QVERIFY2(message.endsWith(size + "an all-presets file has 30136."), qPrintable(message));
    }
}

void TestPresetFiles::swappedHeaders() {
    const QString single = at("swapped.single");
    // A file of single-preset length with the all-presets header is refused as unopenable. The
    // reverse case below gets a different message.
    QVERIFY(writeRaw(single, header("***XOV418File***", 494, 'x')));
    const PresetFiles::SingleRead s = PresetFiles::ReadSingleFile(single);
    QVERIFY(!s.ok);
    QCOMPARE(s.message, QString("The file cannot be opened"));

    const QString all = at("swapped.total");
    QVERIFY(writeRaw(all, header("****XOV418File**", 30136, 'x')));
    const PresetFiles::AllRead a = PresetFiles::ReadAllPresetsFile(all);
    QVERIFY(!a.ok);
    QCOMPARE(a.message, QString(" The file not match the machine !! "));
}

// On a missing file each reader puts its own fixed text in message and the reason in detail.
void TestPresetFiles::missingFiles() {
    const PresetFiles::SingleRead s = PresetFiles::ReadSingleFile(at("nothing.single"));
    QVERIFY(!s.ok);
    QCOMPARE(s.message, QString("The file cannot be opened"));
    QVERIFY(!s.detail.isEmpty());
    const PresetFiles::AllRead a = PresetFiles::ReadAllPresetsFile(at("nothing.total"));
    QVERIFY(!a.ok);
    QCOMPARE(a.message, QString(" The file can not be loaded all presets !! "));
    QVERIFY(!a.detail.isEmpty());
}

void TestPresetFiles::singleNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("written"); // empty: nothing written
    QTest::newRow("new live") << "live" << false << "live.single";
    QTest::newRow("new live.single gets no second suffix")
        << "live.single" << false << "live.single";
    QTest::newRow("existing file overwritten") << "mine.cfg" << true << "mine.cfg";
    QTest::newRow("existing .single") << "old.single" << true << "old.single";
    QTest::newRow("new with other dot") << "show.v2" << false << "show.v2.single";
    QTest::newRow("blank") << "   " << false << "";
    QTest::newRow("folder, not a file") << "my.shows/" << false << "";
}

void TestPresetFiles::singleNames() {
    QFETCH(QString, chosen);
    QFETCH(bool, exists);
    QFETCH(QString, written);
    // A blank name is passed as it stands, not joined to the folder, so the saver sees only the
    // spaces.
    const QString full = chosen.trimmed().isEmpty() ? chosen : at(chosen);
    // An existing file keeps the chosen name even without the extension, and its old contents are
    // replaced.
    if (exists) QVERIFY(writeRaw(full, QByteArray("previous contents")));
    const PresetFiles::SaveResult r = PresetFiles::SaveSingleFile(full, fill::model());
    if (written.isEmpty()) {
        QCOMPARE(r.outcome, PresetFiles::SaveOutcome::NoName);
        return;
    }
    QCOMPARE(r.outcome, PresetFiles::SaveOutcome::Written);
    QCOMPARE(r.path, at(written));
    QCOMPARE(readAll(at(written)).size(), 494);
    // Also checks that no file with a doubled suffix is created next to it.
    QVERIFY(!QFileInfo::exists(at(written) + ".single"));
}

void TestPresetFiles::allNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The extension follows unless the name ends with it; a dot elsewhere is the name's own.
    QTest::newRow("backup") << "backup"
                            << "backup.total";
    QTest::newRow("backup.total") << "backup.total"
                                  << "backup.total";
    QTest::newRow("capital extension") << "BACKUP.TOTAL"
                                       << "BACKUP.TOTAL";
    QTest::newRow("backup.dat") << "backup.dat"
                                << "backup.dat.total";
    QTest::newRow("dated name") << "club.2024-05-01"
                                << "club.2024-05-01.total";
    QTest::newRow("dot in folder, none in name") << "my.shows/backup"
                                                 << "my.shows/backup.total";
    QTest::newRow("dot in folder and name") << "my.shows/backup.dat"
                                            << "my.shows/backup.dat.total";
}

void TestPresetFiles::allNames() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // Gives the dotted-folder rows a place to write; the dot in the folder must not count as an
    // extension.
    QVERIFY(QDir(dir.path()).mkpath("my.shows"));
    const PresetFiles::SaveResult r = PresetFiles::SaveAllPresetsFile(at(chosen), LXover());
    QCOMPARE(r.outcome, PresetFiles::SaveOutcome::Written);
    QCOMPARE(r.path, at(written));
    QCOMPARE(readAll(at(written)).size(), 30136);
}

void TestPresetFiles::datedNamesKeepEarlierFiles() {
    // Two backups named by their dates: the second must not replace the first.
    LXover first;
    first.presetImages[0].fill('1');
    LXover second;
    second.presetImages[0].fill('2');
    // Both names keep their own dotted suffix and get .total appended, so names that differ only
    // after their last dot give two separate files.
    const auto a = PresetFiles::SaveAllPresetsFile(at("club.2024-05-01"), first);
    const auto b = PresetFiles::SaveAllPresetsFile(at("club.2024-06-01"), second);
    QCOMPARE(a.outcome, PresetFiles::SaveOutcome::Written);
    QCOMPARE(b.outcome, PresetFiles::SaveOutcome::Written);
    QVERIFY(a.path != b.path);
    // Slot 0 of each file shows which model was written there.
    QCOMPARE(readAll(a.path).mid(16, 500), QByteArray(500, '1'));
    QCOMPARE(readAll(b.path).mid(16, 500), QByteArray(500, '2'));
}

void TestPresetFiles::noNameGivesNoFile_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("empty") << "";
    QTest::newRow("ends in a separator") << "no.names/";
}

void TestPresetFiles::noNameGivesNoFile() {
    QFETCH(QString, chosen);
    // The folder exists and must stay empty, showing that NoName leaves no file behind.
    QVERIFY(QDir(dir.path()).mkpath("no.names"));
    const QString path = chosen.isEmpty() ? chosen : at(chosen);
    QCOMPARE(PresetFiles::SaveAllPresetsFile(path, LXover()).outcome,
             PresetFiles::SaveOutcome::NoName);
    QVERIFY(QDir(at("no.names")).isEmpty());
}

void TestPresetFiles::saveToMissingFolderFails() {
    const PresetFiles::SaveResult r =
        PresetFiles::SaveSingleFile(at("no/such/folder/live"), fill::model());
    // A missing parent folder is not created; both kinds of save report Failed and give error
    // text.
    QCOMPARE(r.outcome, PresetFiles::SaveOutcome::Failed);
    QVERIFY(!r.error.isEmpty());
    const PresetFiles::SaveResult a =
        PresetFiles::SaveAllPresetsFile(at("no/such/folder/all"), LXover());
    QCOMPARE(a.outcome, PresetFiles::SaveOutcome::Failed);
    QVERIFY(!a.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPresetFiles)
#include "test_presetfiles.moc"
