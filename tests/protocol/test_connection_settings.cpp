/*
 * Tests a store that keeps a server address and port as the keys Server---IP and Server-Port in
 * the [config] section of a config.ini. Each test builds ConnectionSettings from two temporary
 * folders, the program folder first and a fallback second, plus a function returning a fixed local
 * address; init deletes the file in both folders before every test. The read rules checked are
 * that a missing file reads as port 23 and is then created holding port 5000 and the local
 * address, that section and key names match in any letter case, and that absent or unusable values
 * give those defaults. Writes must keep unrelated lines, skip rewriting an unchanged value, move
 * to the fallback folder when the program folder cannot be written, and report failure through an
 * error string.
 */
#include "ConnectionSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returned by the injected local-address function, so every expected default is independent of the
// test machine's network.
const QString kLocal = QStringLiteral("192.0.2.7");

// Returns an empty string when the file cannot be opened, so contains() checks on a missing file
// fail instead of aborting; Latin-1 maps each byte to one character.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readAll());
}

// On a failed open, QVERIFY records the failure and returns from this helper only; the calling
// test then carries on.
void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestConnectionSettings : public QObject {
    Q_OBJECT

    QTemporaryDir program;
    // Both folders live as long as the test object, so files in them persist from one test
    // function to the next unless init removes them.
    QTemporaryDir fallback;

    // The lambda stands in for the system local-address lookup; program folder first, fallback
    // second.
    ConnectionSettings settings() const {
        return ConnectionSettings(program.path(), fallback.path(), [] { return kLocal; });
    }

  private slots:
    // Qt Test runs init before every test function, so each one starts with no config file in
    // either folder.
    void init() {
        QFile::remove(QDir(program.path()).filePath("config.ini"));
        QFile::remove(QDir(fallback.path()).filePath("config.ini"));
    }

    // A writable program folder is chosen even before any file exists there.
    void fileBesideWritableProgram() {
        const ConnectionSettings s = settings();
        QCOMPARE(s.filePath(), QDir(program.path()).filePath("config.ini"));
    }

    // The two defaults differ: 23 is the answer for a missing file, 5000 the value written into
    // the file that read creates.
    void missingFileGives23AndCreatesDefaults() {
        const ConnectionSettings s = settings();
        QVERIFY(!QFile::exists(s.filePath()));
        QCOMPARE(s.readPort(), 23);
        QVERIFY(QFile::exists(s.filePath()));
        // The created file holds the defaults, so the next read finds them.
        QCOMPARE(s.readPort(), 5000);
        QCOMPARE(s.readAddress(), kLocal);
        const QString text = readText(s.filePath());
        QVERIFY(text.contains("[config]"));
        QVERIFY(text.contains("Server---IP=192.0.2.7"));
        QVERIFY(text.contains("Server-Port=5000"));
    }

    void missingFileAddressIsLocalAddress() {
        const ConnectionSettings s = settings();
        QCOMPARE(s.readAddress(), kLocal);
        QVERIFY(QFile::exists(s.filePath()));
    }

    // Content is written raw; rows where a key is absent or unusable expect 5000 and the local
    // address, not 23, because the file exists.
    void reads_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("address");
        QTest::newRow("both keys")
            << QByteArray("[config]\r\nServer---IP=10.0.0.5\r\nServer-Port=4001\r\n") << 4001
            << "10.0.0.5";
        QTest::newRow("unix line ends")
            << QByteArray("[config]\nServer---IP=10.1.2.3\nServer-Port=6001\n") << 6001
            << "10.1.2.3";
        QTest::newRow("no keys") << QByteArray("[config]\r\n") << 5000 << kLocal;
        QTest::newRow("empty file") << QByteArray() << 5000 << kLocal;
        QTest::newRow("port key missing")
            << QByteArray("[config]\r\nServer---IP=10.0.0.9\r\n") << 5000 << "10.0.0.9";
        QTest::newRow("address key missing")
            << QByteArray("[config]\r\nServer-Port=4002\r\n") << 4002 << kLocal;
        QTest::newRow("keys in another section")
            << QByteArray("[other]\r\nServer---IP=10.9.9.9\r\nServer-Port=4003\r\n") << 5000
            << kLocal;
        // A port that does not parse as a number gives the default 5000.
        QTest::newRow("port not a number")
            << QByteArray("[config]\r\nServer-Port=abc\r\n") << 5000 << kLocal;
        // Only section and key names are matched without case; values come back as written.
        QTest::newRow("letter case of names ignored")
            << QByteArray("[CONFIG]\r\nserver---ip=10.0.0.7\r\nSERVER-PORT=4004\r\n") << 4004
            << "10.0.0.7";
        QTest::newRow("spaces around the value")
            << QByteArray("[config]\r\nServer---IP = 10.0.0.8 \r\nServer-Port = 4005\r\n") << 4005
            << "10.0.0.8";
    }

    void reads() {
        QFETCH(QByteArray, content);
        QFETCH(int, port);
        QFETCH(QString, address);
        const ConnectionSettings s = settings();
        writeText(s.filePath(), content);
        QCOMPARE(s.readPort(), port);
        QCOMPARE(s.readAddress(), address);
    }

    // The file as read, for a reader that must not make it: a missing file stays missing.
    void readFileLeavesAMissingFileMissing() {
        const QString path = QDir(program.path()).filePath("config.ini");
        const ConnectionSettings::Stored none = ConnectionSettings::ReadFile(path);
        QVERIFY(!none.exists);
        QVERIFY(none.address.isNull() && none.port.isNull());
        QVERIFY(!QFile::exists(path));
        writeText(path, "[config]\r\nServer-Port= 4001\r\n");
        const ConnectionSettings::Stored some = ConnectionSettings::ReadFile(path);
        QVERIFY(some.exists);
        QCOMPARE(some.port, QStringLiteral("4001"));
        QVERIFY(some.address.isNull());
    }

    void writesReadBack() {
        const ConnectionSettings s = settings();
        // ensureFile writes the defaults first, so the final check shows the default port line was
        // replaced, not joined by a second one.
        QVERIFY(s.ensureFile());
        QString error;
        QVERIFY2(s.writeAddress("10.0.0.5", &error), qPrintable(error));
        QVERIFY2(s.writePort(4001, &error), qPrintable(error));
        QCOMPARE(s.readAddress(), QString("10.0.0.5"));
        QCOMPARE(s.readPort(), 4001);
        const QString text = readText(s.filePath());
        QVERIFY(text.contains("Server---IP=10.0.0.5"));
        QVERIFY(text.contains("Server-Port=4001"));
        QVERIFY(!text.contains("Server-Port=5000"));
    }

    void sameValueLeavesTheFileUntouched() {
        // Every reconnection to the same unit stores the same address and port: the file is
        // not written again (its time stays where it was put), a new value is written.
        const ConnectionSettings s = settings();
        QVERIFY(s.writeAddress("10.0.0.5"));
        QVERIFY(s.writePort(4001));
        // A fixed past time; if it is still there after the repeated writes, neither call touched
        // the file.
        const QDateTime past(QDate(2020, 1, 1), QTime(12, 0));
        {
            QFile f(s.filePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(past, QFileDevice::FileModificationTime));
        }
        QVERIFY(s.writeAddress("10.0.0.5"));
        QVERIFY(s.writePort(4001));
        QCOMPARE(QFileInfo(s.filePath()).lastModified(), past);
        // A different value must change the modification time and read back.
        QVERIFY(s.writePort(4002));
        QVERIFY(QFileInfo(s.filePath()).lastModified() != past);
        QCOMPARE(s.readPort(), 4002);
    }

    void writeKeepsOtherLines() {
        const ConnectionSettings s = settings();
        // Sections before and after [config], and no address key yet, so the write must insert a
        // line inside [config].
        writeText(s.filePath(),
                  "[other]\r\nkeep=1\r\n[config]\r\nServer-Port=4001\r\n[last]\r\nx=y\r\n");
        QVERIFY(s.writeAddress("10.0.0.6"));
        const QString text = readText(s.filePath());
        QVERIFY(text.contains("[other]\r\nkeep=1"));
        QVERIFY(text.contains("[last]\r\nx=y"));
        QCOMPARE(s.readAddress(), QString("10.0.0.6"));
        QCOMPARE(s.readPort(), 4001);
        // The new key joins its own section, not the last one.
        QVERIFY(text.indexOf("Server---IP") < text.indexOf("[last]"));
    }

    // Writing to a missing file creates it, then stores the given value.
    void writeToMissingFileStoresTheValue() {
        const ConnectionSettings s = settings();
        QVERIFY(!QFile::exists(s.filePath()));
        QVERIFY(s.writeAddress("10.0.0.5"));
        QCOMPARE(s.readAddress(), QString("10.0.0.5"));
        // The other key got its default with the new file.
        QCOMPARE(s.readPort(), 5000);
    }

    // Deleting the file mid-run brings back the missing-file answers, so reads always go to the
    // file rather than to the value just written.
    void deletedWhileRunning() {
        const ConnectionSettings s = settings();
        QVERIFY(s.writePort(4001));
        QCOMPARE(s.readPort(), 4001);
        QVERIFY(QFile::remove(s.filePath()));
        QCOMPARE(s.readPort(), 23);
        QCOMPARE(s.readAddress(), kLocal);
    }

    void unwritableProgramFolderFallsBack() {
        // A folder below a plain file can never be written, not even by root.
        const QString blocker = QDir(program.path()).filePath("not-a-folder");
        writeText(blocker, "x");
        // A path under a regular file cannot be created, making the program folder unusable.
        const QString unwritable = blocker + "/bin";
        const ConnectionSettings s(unwritable, fallback.path(), [] { return kLocal; });
        // The path switches to the fallback folder as soon as the object is built.
        QCOMPARE(s.filePath(), QDir(fallback.path()).filePath("config.ini"));
        QString error;
        QVERIFY2(s.writePort(4001, &error), qPrintable(error));
        QCOMPARE(s.readPort(), 4001);
        QVERIFY(QFile::exists(QDir(fallback.path()).filePath("config.ini")));
    }

    void fallbackFolderIsCreated() {
        const QString blocker = QDir(program.path()).filePath("not-a-folder");
        writeText(blocker, "x");
        // Neither a nor b exists yet; the write must create both levels.
        const QString nested = QDir(fallback.path()).filePath("a/b");
        const ConnectionSettings s(blocker + "/bin", nested, [] { return kLocal; });
        QVERIFY(s.writeAddress("10.0.0.5"));
        QCOMPARE(s.readAddress(), QString("10.0.0.5"));
        QVERIFY(QFile::exists(QDir(nested).filePath("config.ini")));
    }

    void failedWriteIsReported() {
        const QString blocker = QDir(program.path()).filePath("not-a-folder");
        writeText(blocker, "x");
        // Both folders lie under a plain file, so neither can hold config.ini.
        const ConnectionSettings s(blocker + "/bin", blocker + "/cfg", [] { return kLocal; });
        QString error;
        QVERIFY(!s.writePort(4001, &error));
        QVERIFY(!error.isEmpty());
        // Nothing stored: reading still gives the missing-file answer.
        QCOMPARE(s.readPort(), 23);
    }

    // Calls the real system lookup, so only the form is checked: four dot-separated parts, each a
    // number from 0 to 255; "10.0.0" fails on the count.
    void systemLocalAddressIsDottedIpv4() {
        const QString address = ConnectionSettings::systemLocalAddress();
        const QStringList parts = address.split('.');
        QCOMPARE(parts.size(), 4);
        for (const QString& part : parts) {
            bool ok = false;
            const int v = part.toInt(&ok);
            QVERIFY(ok && v >= 0 && v <= 255);
        }
    }
};

// Only a core application is created, as these tests use no widgets.
QTEST_GUILESS_MAIN(TestConnectionSettings)
#include "test_connection_settings.moc"
