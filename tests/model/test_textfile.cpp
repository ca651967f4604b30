// Text files of other programs: the encodings Windows and Unix editors save in, the three line
// ends, the size limit that refuses a file rather than reading part of it, and the shortening
// of outside text quoted in messages.
#include "TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "Fc é\nQ" (é is U+00E9) in the encodings under test, written byte by byte.
const QString kText = QStringLiteral("Fc \u00e9\nQ");

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT
  private slots:
    void decodes_data();
    void decodes();
    void splitsLines_data();
    void splitsLines();
    void readsUpToTheLimit_data();
    void readsUpToTheLimit();
    void missingFileGivesTheReason();
    void shortens_data();
    void shortens();
};

void TestTextFile::decodes_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << bytes({'F', 'c', ' ', 0xC3, 0xA9, '\n', 'Q'}) << kText;
    QTest::newRow("UTF-8 with its mark")
        << bytes({0xEF, 0xBB, 0xBF, 'F', 'c', ' ', 0xC3, 0xA9, '\n', 'Q'}) << kText;
    // Notepad's "Unicode": UTF-16 little-endian after FF FE.
    QTest::newRow("UTF-16 LE with its mark")
        << bytes({0xFF, 0xFE, 'F', 0, 'c', 0, ' ', 0, 0xE9, 0, '\n', 0, 'Q', 0}) << kText;
    QTest::newRow("UTF-16 BE with its mark")
        << bytes({0xFE, 0xFF, 0, 'F', 0, 'c', 0, ' ', 0, 0xE9, 0, '\n', 0, 'Q'}) << kText;
    QTest::newRow("UTF-16 LE without a mark")
        << bytes({'F', 0, 'c', 0, ' ', 0, 0xE9, 0, '\n', 0, 'Q', 0}) << kText;
    QTest::newRow("UTF-16 BE without a mark")
        << bytes({0, 'F', 0, 'c', 0, ' ', 0, 0xE9, 0, '\n', 0, 'Q'}) << kText;
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("one byte") << QByteArray("Q") << QStringLiteral("Q");
    QTest::newRow("the mark alone") << bytes({0xFF, 0xFE}) << QString();
}

void TestTextFile::decodes() {
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QCOMPARE(TextFile::Decode(data), text);
}

void TestTextFile::splitsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    const QStringList abc = {"a", "b", "c"};
    QTest::newRow("LF") << "a\nb\nc\n" << abc;
    QTest::newRow("CR LF") << "a\r\nb\r\nc\r\n" << abc;
    QTest::newRow("CR only") << "a\rb\rc\r" << abc;
    QTest::newRow("mixed, no final end") << "a\r\nb\rc" << abc;
    // LF, LF, CR, CR: four ends, three empty lines between a and b.
    QTest::newRow("empty lines kept") << "a\n\n\r\rb" << QStringList{"a", "", "", "", "b"};
    QTest::newRow("LF CR is two ends") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestTextFile::splitsLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(TextFile::Lines(text), lines);
}

void TestTextFile::readsUpToTheLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("one byte under") << 999 << true;
    QTest::newRow("at the limit") << 1000 << true;
    QTest::newRow("one byte over") << 1001 << false;
    QTest::newRow("far over") << 50000 << false;
}

// A file over the limit is refused whole, with its size in the reason; one at the limit is
// read whole.
void TestTextFile::readsUpToTheLimit() {
    QFETCH(int, size);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QByteArray data(size, 'x');
    for (int i = 99; i < size; i += 100)
        data[i] = '\n';
    QVERIFY(writeFile(path, data));
    const TextFile::Read r = TextFile::ReadFile(path, 1000);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.size, qint64(size));
    if (ok) {
        QCOMPARE(r.text, QString::fromLatin1(data));
        QVERIFY(r.error.isEmpty());
    } else {
        QVERIFY(r.text.isEmpty());
        QVERIFY2(r.error.contains(QStringLiteral("%1 bytes").arg(size)), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("too large")), qPrintable(r.error));
    }
}

void TestTextFile::missingFileGivesTheReason() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.txt"));
    const TextFile::Read r = TextFile::ReadFile(path, 1000);
    QVERIFY(!r.ok);
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QCOMPARE(r.error, probe.errorString());
}

void TestTextFile::shortens_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("shortened");
    QTest::newRow("short enough") << "-3.0" << 4 << "-3.0";
    QTest::newRow("one too long") << "-3.00" << 4 << QStringLiteral("-3.\u2026");
    QTest::newRow("300 digits") << QString(300, QLatin1Char('9')) << 24
                                << QString(23, QLatin1Char('9')) + QChar(0x2026);
    // U+1F50A is two UTF-16 units: it is not cut in two.
    QTest::newRow("wide character at the cut")
        << QStringLiteral("ab\U0001F50Acd") << 4 << QStringLiteral("ab\u2026");
}

void TestTextFile::shortens() {
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, shortened);
    QCOMPARE(TextFile::Shortened(text, max), shortened);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "test_textfile.moc"
