#include "ModelFill.h"
#include "PresetFiles.h"

#include <QtTest>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

bool writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Slot k byte j runs through every byte value, 0, 10, 13, 26 and 255 among them.
LXover modelWithSlotPattern() {
    LXover m;
    for (int k = 0; k < 80; ++k)
        for (int j = 0; j < 500; ++j)
            m.presetImages[std::size_t(k)][std::size_t(j)] = uint8_t((k * 7 + j) % 256);
    return m;
}

QByteArray header(const char* h, int totalLength, char fillByte) {
    QByteArray b(h);
    b.append(QByteArray(totalLength - b.size(), fillByte));
    return b;
}

} // namespace

class TestPresetFiles : public QObject {
    Q_OBJECT
  private slots:
    void init() { QVERIFY(dir.isValid()); }
    void singleRoundTripKeepsEveryByte();
    void allRoundTripKeepsEveryByte();
    void singleLength_data();
    void singleLength();
    void allTooShort_data();
    void allTooShort();
    void swappedHeaders();
    void missingFiles();
    void truncatedSingleFileLoadsZeros();
    void shortAllFileLeavesEmptySlots();
    void longAllFileFillsSixtySlots();
    void singleNames_data();
    void singleNames();
    void allNames_data();
    void allNames();
    void saveToMissingFolderFails();

  private:
    QString at(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

void TestPresetFiles::singleRoundTripKeepsEveryByte() {
    LXover src = fill::model();
    // Bytes that text handling would damage: 0, 10 (LF), 13 (CR), 26 (Ctrl-Z), 255.
    src.SetGain(0, 0);
    src.SetGain(1, 10);
    src.SetGain(2, 13);
    src.SetGain(3, 26);
    src.SetGain(4, 255);
    src.SetDelay(1, 0, 13 * 256 + 10);
    src.SetDelay(1, 1, 26 * 256 + 255);
    const PresetFiles::SaveResult saved = PresetFiles::SaveSingleFile(at("live"), src);
    QCOMPARE(saved.outcome, PresetFiles::SaveOutcome::Written);
    QCOMPARE(saved.path, at("live.single"));
    const QByteArray bytes = readAll(saved.path);
    QCOMPARE(bytes.size(), 494);
    QCOMPARE(bytes.left(16), QByteArray("****XOV418File**"));
    const std::vector<uint8_t> image = src.BuildSingleImage();
    QCOMPARE(bytes.mid(16, 476),
             QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size())));
    QCOMPARE(bytes.right(2), QByteArray("\r\n"));

    const PresetFiles::SingleRead read = PresetFiles::ReadSingleFile(saved.path);
    QVERIFY(read.ok);
    QCOMPARE(read.image.size(), std::size_t(500));
    for (std::size_t j = 0; j < 476; ++j)
        QCOMPARE(read.image[j], image[j]);
    for (std::size_t j = 476; j < 500; ++j)
        QCOMPARE(int(read.image[j]), 0);

    LXover dst;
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
    const PresetFiles::SaveResult saved = PresetFiles::SaveAllPresetsFile(at("backup.dat"), src);
    QCOMPARE(saved.outcome, PresetFiles::SaveOutcome::Written);
    QCOMPARE(saved.path, at("backup.total"));
    const QByteArray bytes = readAll(saved.path);
    QCOMPARE(bytes.size(), 30136);
    QCOMPARE(bytes.left(16), QByteArray("***XOV418File***"));
    for (int k = 0; k < 60; ++k) {
        const auto& slot = src.presetImages[std::size_t(k)];
        QCOMPARE(bytes.mid(16 + 502 * k, 500),
                 QByteArray(reinterpret_cast<const char*>(slot.data()), 500));
        QCOMPARE(bytes.mid(516 + 502 * k, 2), QByteArray("\r\n"));
    }

    const PresetFiles::AllRead read = PresetFiles::ReadAllPresetsFile(saved.path);
    QVERIFY(read.ok);
    LXover dst;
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

void TestPresetFiles::singleLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ok");
    QTest::newRow("494") << 494 << true;
    QTest::newRow("500") << 500 << true;
    QTest::newRow("501") << 501 << false;
    QTest::newRow("30136") << 30136 << false;
}

void TestPresetFiles::singleLength() {
    QFETCH(int, length);
    QFETCH(bool, ok);
    QByteArray bytes("****XOV418File**");
    for (int j = 16; j < length; ++j)
        bytes.append(char(j % 251));
    const QString path = at(QStringLiteral("len%1.single").arg(length));
    QVERIFY(writeRaw(path, bytes));
    const PresetFiles::SingleRead read = PresetFiles::ReadSingleFile(path);
    QCOMPARE(read.ok, ok);
    if (!ok) {
        QCOMPARE(read.message, QString(" The file can not be loaded as a single preset!! "));
        return;
    }
    QVERIFY(read.message.isEmpty());
    // The file without header and its last two bytes.
    for (int j = 0; j < length - 18; ++j)
        QCOMPARE(int(read.image[std::size_t(j)]), (j + 16) % 251);
    for (int j = length - 18; j < 500; ++j)
        QCOMPARE(int(read.image[std::size_t(j)]), 0);
}

void TestPresetFiles::allTooShort_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ok");
    QTest::newRow("499") << 499 << false;
    QTest::newRow("16") << 16 << false;
    QTest::newRow("500") << 500 << true;
}

void TestPresetFiles::allTooShort() {
    QFETCH(int, length);
    QFETCH(bool, ok);
    const QString path = at(QStringLiteral("len%1.total").arg(length));
    QVERIFY(writeRaw(path, header("***XOV418File***", length, '\xff')));
    const PresetFiles::AllRead read = PresetFiles::ReadAllPresetsFile(path);
    QCOMPARE(read.ok, ok);
    if (!ok) QCOMPARE(read.message, QString(" The file can not be loaded all presets !! "));
}

void TestPresetFiles::swappedHeaders() {
    const QString single = at("swapped.single");
    QVERIFY(writeRaw(single, header("***XOV418File***", 494, 'x')));
    const PresetFiles::SingleRead s = PresetFiles::ReadSingleFile(single);
    QVERIFY(!s.ok);
    QCOMPARE(s.message, QString("The file cannot be opened"));

    const QString all = at("swapped.total");
    QVERIFY(writeRaw(all, header("****XOV418File**", 30136, 'x')));
    const PresetFiles::AllRead a = PresetFiles::ReadAllPresetsFile(all);
    QVERIFY(!a.ok);
    QCOMPARE(a.message, QString(" The file not match the machine !! "));

    // A file shorter than its header cannot carry it.
    const QString tiny = at("tiny.single");
    QVERIFY(writeRaw(tiny, QByteArray("****XOV")));
    QCOMPARE(PresetFiles::ReadSingleFile(tiny).message, QString("The file cannot be opened"));
}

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

void TestPresetFiles::truncatedSingleFileLoadsZeros() {
    const LXover src = fill::model();
    const QByteArray full = PresetFiles::SingleFileBytes(src);
    // Cut after Input B's delay (image byte 125, file byte 141) and two more bytes, which
    // a load takes for the line end.
    const QString path = at("cut.single");
    QVERIFY(writeRaw(path, full.left(16 + 126 + 2)));
    const PresetFiles::SingleRead read = PresetFiles::ReadSingleFile(path);
    QVERIFY(read.ok);
    LXover dst = fill::model();
    dst.DecodeSingleImage(read.image);
    QCOMPARE(dst.GetGain(0), fill::gains[0]);
    QCOMPARE(dst.GetDelay(0, 1), fill::inDelay[1]);
    QCOMPARE(dst.GetPeq(0, 1, 7), fill::inBand(1, 7));
    for (int o = 0; o < 6; ++o) {
        QCOMPARE(dst.GetGain(o + 2), 0);
        QCOMPARE(dst.GetDelay(1, o), 0);
        QCOMPARE(dst.GetLimiter(o), LimiterParams{});
        QCOMPARE(dst.GetXover(o), XoverParams{});
        QCOMPARE(dst.GetPeq(1, o, 0), PeqBand{});
    }
}

void TestPresetFiles::shortAllFileLeavesEmptySlots() {
    const QByteArray full = PresetFiles::AllPresetsFileBytes(modelWithSlotPattern());
    const QString path = at("short.total");
    QVERIFY(writeRaw(path, full.left(16 + 502 * 2 + 100)));
    const PresetFiles::AllRead read = PresetFiles::ReadAllPresetsFile(path);
    QVERIFY(read.ok);
    const LXover pattern = modelWithSlotPattern();
    QVERIFY(read.images[0] == pattern.presetImages[0]);
    QVERIFY(read.images[1] == pattern.presetImages[1]);
    for (int j = 0; j < 100; ++j)
        QCOMPARE(read.images[2][std::size_t(j)], pattern.presetImages[2][std::size_t(j)]);
    for (int j = 100; j < 500; ++j)
        QCOMPARE(int(read.images[2][std::size_t(j)]), '0');
    for (int k = 3; k < 60; ++k)
        for (auto b : read.images[std::size_t(k)])
            QCOMPARE(int(b), '0');
}

void TestPresetFiles::longAllFileFillsSixtySlots() {
    QByteArray bytes = PresetFiles::AllPresetsFileBytes(modelWithSlotPattern());
    bytes.append(QByteArray(120000, '\x07')); // more lines, well over 100000 bytes
    const QString path = at("long.total");
    QVERIFY(writeRaw(path, bytes));
    const PresetFiles::AllRead read = PresetFiles::ReadAllPresetsFile(path);
    QVERIFY(read.ok);
    const LXover pattern = modelWithSlotPattern();
    for (int k = 0; k < 60; ++k)
        QVERIFY(read.images[std::size_t(k)] == pattern.presetImages[std::size_t(k)]);
    LXover dst;
    dst.ClearPresetImages();
    PresetFiles::TakeAllPresets(dst, read.images);
    for (int k = 60; k < 80; ++k)
        for (auto b : dst.presetImages[std::size_t(k)])
            QCOMPARE(int(b), '0');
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
}

void TestPresetFiles::singleNames() {
    QFETCH(QString, chosen);
    QFETCH(bool, exists);
    QFETCH(QString, written);
    const QString full = chosen.trimmed().isEmpty() ? chosen : at(chosen);
    if (exists) QVERIFY(writeRaw(full, QByteArray("previous contents")));
    const PresetFiles::SaveResult r = PresetFiles::SaveSingleFile(full, fill::model());
    if (written.isEmpty()) {
        QCOMPARE(r.outcome, PresetFiles::SaveOutcome::NoName);
        return;
    }
    QCOMPARE(r.outcome, PresetFiles::SaveOutcome::Written);
    QCOMPARE(r.path, at(written));
    QCOMPARE(readAll(at(written)).size(), 494);
    QVERIFY(!QFileInfo::exists(at(written) + ".single"));
}

void TestPresetFiles::allNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("backup.dat") << "backup.dat"
                                << "backup.total";
    QTest::newRow("backup") << "backup"
                            << "backup.total";
    QTest::newRow("backup.total") << "backup.total"
                                  << "backup.total";
    QTest::newRow("dot in folder, none in name") << "my.shows/backup"
                                                 << "my.shows/backup.total";
    QTest::newRow("dot in folder and name") << "my.shows/backup.dat"
                                            << "my.shows/backup.total";
    QTest::newRow("several dots cut at the last") << "tour.2026.dat"
                                                  << "tour.2026.total";
}

void TestPresetFiles::allNames() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QVERIFY(QDir(dir.path()).mkpath("my.shows"));
    const PresetFiles::SaveResult r = PresetFiles::SaveAllPresetsFile(at(chosen), LXover());
    QCOMPARE(r.outcome, PresetFiles::SaveOutcome::Written);
    QCOMPARE(r.path, at(written));
    QCOMPARE(readAll(at(written)).size(), 30136);
    QCOMPARE(PresetFiles::AllPresetsFileName(QString()), QString());
}

void TestPresetFiles::saveToMissingFolderFails() {
    const PresetFiles::SaveResult r =
        PresetFiles::SaveSingleFile(at("no/such/folder/live"), fill::model());
    QCOMPARE(r.outcome, PresetFiles::SaveOutcome::Failed);
    QVERIFY(!r.error.isEmpty());
    const PresetFiles::SaveResult a =
        PresetFiles::SaveAllPresetsFile(at("no/such/folder/all"), LXover());
    QCOMPARE(a.outcome, PresetFiles::SaveOutcome::Failed);
    QVERIFY(!a.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPresetFiles)
#include "test_presetfiles.moc"
