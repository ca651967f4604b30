// The command line of zendrio-cli as read before the unit is contacted: help and version,
// options the command does not take, and the paths of files to read and to write (folders,
// empty names, missing folders, existing files with and without --force, dotted names).
#include "CliArgs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Action = CliArgs::Action;

// Runs CliArgs::parse on argument lists and checks its Parsed result: the action, the problem
// text, the command with its own words, the global options, and the read and write paths resolved
// against files prepared in a temporary folder.
class TestCliArgs : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // "@" in a word stands for the test's folder.
    QStringList words(const QStringList& args) const {
        QStringList out;
        // Every "@" in a word is replaced, not only a leading one, so "@/shows/" becomes the full
        // folder path with its trailing separator kept.
        for (const QString& a : args)
            out << QString(a).replace(QLatin1Char('@'), dir.path());
        return out;
    }

  private slots:
    // Runs once before the tests, and the refusal and destination rows depend on the folder and
    // files it makes.
    void initTestCase() {
        QVERIFY(dir.isValid());
        // "shows" is an existing folder, which must be refused as a file name but accepted as the
        // parent of a new file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("shows")));
        // These files exist before any parsing: old.total and the dated .total file make backup
        // refuse without --force, and live.single makes "save @/live" refuse.
        for (const char* name : {"old.total", "club.2024-05-01.total", "live.single"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // No test reads this content back; only the files' existence matters.
            f.write("previous");
        }
    }

    void helpAndVersionAnswer_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        // The action is stored and compared as int, so the column needs only a plain registered
        // type.
        QTest::newRow("--help") << QStringList{"--help"} << int(Action::Help);
        QTest::newRow("-h") << QStringList{"-h"} << int(Action::Help);
        // --help after --port and its value still gives Help, not a refusal.
        QTest::newRow("--help after a port")
            << QStringList{"--port", "5000", "--help"} << int(Action::Help);
        // Before a command, --help applies to the whole tool; after save, as in
        // refusedBeforeTheUnit, it is refused instead.
        QTest::newRow("--help before a command")
            << QStringList{"--help", "backup"} << int(Action::Help);
        QTest::newRow("--version") << QStringList{"--version"} << int(Action::Version);
    }
    void helpAndVersionAnswer() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        const CliArgs::Parsed p = CliArgs::parse(args);
        QCOMPARE(int(p.action), action);
        // An answered help or version carries no problem text.
        QVERIFY(p.problem.isEmpty());
    }

    void versionIsTheProjects() {
        // The first check fails with a clear cause when the variable is missing, before the exact
        // comparison.
        QVERIFY(!qEnvironmentVariable("ZENDRIO_VERSION").isEmpty()); // set by the test run
        QCOMPARE(CliArgs::version(),
                 QStringLiteral("zendrio-cli ") + qEnvironmentVariable("ZENDRIO_VERSION"));
    }

    // Commands that read their own words get every word after them as it stands, options and
    // negative numbers included; --host, --port and --config are still taken out.
    void ownWordsPassUnchanged_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("words");
        // "-3.5" stays a word of set and is not read as an option.
        QTest::newRow("set a negative value") << QStringList{"set", "Out1.gain_db", "-3.5"} << "set"
                                              << QStringList{"Out1.gain_db", "-3.5"};
        // --port and its value are taken out even between get's own options, while --from, its
        // value and --json stay in order.
        QTest::newRow("get with its options")
            << QStringList{"get", "--from", "a.single", "--port", "5100", "--json"} << "get"
            << QStringList{"--from", "a.single", "--json"};
        QTest::newRow("help of a command")
            << QStringList{"help", "backup"} << "help" << QStringList{"backup"};
        // The help command with nothing after it still gives Run with an empty word list, unlike
        // --help, which gives Action::Help.
        QTest::newRow("help alone") << QStringList{"help"} << "help" << QStringList{};
    }
    void ownWordsPassUnchanged() {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        QFETCH(QStringList, words);
        const CliArgs::Parsed p = CliArgs::parse(args);
        // On failure the problem text is printed, which shows why the parser refused.
        QVERIFY2(p.action == Action::Run, qPrintable(p.problem));
        QCOMPARE(p.command, command);
        QCOMPARE(p.words, words);
    }

    // "@" stands for the test folder both in the arguments and in the expected text, which
    // refusedBeforeTheUnit replaces before its check.
    void refusedBeforeTheUnit_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        // After a command that does not read its own words, --help is only an unknown option.
        QTest::newRow("save --help")
            << QStringList{"save", "--help"} << "unknown option \"--help\"";
        QTest::newRow("help option after the file")
            << QStringList{"save", "@/new", "-h"} << "unknown option \"-h\"";
        QTest::newRow("eq-export with an import option")
            << QStringList{"eq-export", "InA", "--allow-partial"}
            << "unknown option \"--allow-partial\"";
        QTest::newRow("status --force") << QStringList{"status", "--force"} << "\"--force\"";
        QTest::newRow("a value option without its value")
            << QStringList{"eq-import", "InA", "@/f.txt", "--file-channel"}
            << "--file-channel needs the name";
        // A word that looks like an option is not taken as the value, so this fails the same way
        // as the missing value above.
        QTest::newRow("a value option followed by an option")
            << QStringList{"eq-import", "InA", "@/f.txt", "--file-channel", "--allow-partial"}
            << "--file-channel needs the name";
        QTest::newRow("a value option of another command")
            << QStringList{"eq-export", "InA", "--file-channel", "L"}
            << "unknown option \"--file-channel\"";
        QTest::newRow("unknown option before the command")
            << QStringList{"--verbose", "status"} << "unknown option \"--verbose\"";
        QTest::newRow("an option alone") << QStringList{"--verbose"} << "\"--verbose\"";
        // Unlike set's "-3.5", recall's "-1" is refused and quoted in the problem.
        QTest::newRow("negative preset") << QStringList{"recall", "-1"} << "\"-1\"";
        QTest::newRow("--version after a command")
            << QStringList{"status", "--version"} << "\"--version\"";
        // An option placed before a command that reads its own words is refused, with that command
        // named in the message.
        QTest::newRow("an option before a command reading its own words")
            << QStringList{"--json", "get"} << "get: unknown option \"--json\"";
        QTest::newRow("save to an empty name") << QStringList{"save", ""} << "empty name";
        // A trailing separator makes the name a folder even though nothing exists there.
        QTest::newRow("save to a name ending in a separator")
            << QStringList{"save", "@/nothere/"} << "is a folder";
        QTest::newRow("save to a folder") << QStringList{"save", "@/shows"} << "is a folder";
        QTest::newRow("backup to a folder") << QStringList{"backup", "@/shows/"} << "is a folder";
        QTest::newRow("eq-export to an empty name")
            << QStringList{"eq-export", "InA", ""} << "empty name";
        QTest::newRow("restore from a folder")
            << QStringList{"restore", "@/shows"} << "is a folder";
        QTest::newRow("load from an empty name") << QStringList{"load", ""} << "empty name";
        QTest::newRow("eq-import from a folder")
            << QStringList{"eq-import", "InB", "@/"} << "is a folder";
        // The problem names the missing parent folder, without the file's last part.
        QTest::newRow("backup into a missing folder")
            << QStringList{"backup", "@/no/such/x"} << "the folder @/no/such does not exist";
        QTest::newRow("backup over an existing file")
            << QStringList{"backup", "@/old.total"} << "@/old.total exists; add --force";
        // The existing file is found only after .total is added to the dated name, so the refusal
        // names the full file.
        QTest::newRow("backup over a file a dated name gives")
            << QStringList{"backup", "@/club.2024-05-01"}
            << "@/club.2024-05-01.total exists; add --force";
        QTest::newRow("save over an existing file")
            << QStringList{"save", "@/live"} << "@/live.single exists";
        // restore only reads a file, so --force is refused there.
        QTest::newRow("--force belongs to the writing commands")
            << QStringList{"restore", "@/old.total", "--force"} << "\"--force\"";
    }
    void refusedBeforeTheUnit() {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        const CliArgs::Parsed p = CliArgs::parse(words(args));
        QCOMPARE(int(p.action), int(Action::Refuse));
        QVERIFY2(p.problem.contains(QString(mentions).replace(QLatin1Char('@'), dir.path())),
                 qPrintable(p.problem));
        // Every refusal must fit on one line.
        QVERIFY(!p.problem.contains(QLatin1Char('\n')));
    }

    void unwritableFolderIsRefused() {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        // The folder becomes readable and enterable by its owner but not writable.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Some users can still write into such a folder; there the refusal cannot be shown, so the
        // test is skipped.
        if (QFileInfo(locked).isWritable()) QSKIP("this user may write into any folder");
        // words() is not needed, since locked is already a full path.
        const CliArgs::Parsed p = CliArgs::parse({QStringLiteral("save"), locked + "/x"});
        QCOMPARE(int(p.action), int(Action::Refuse));
        QVERIFY2(p.problem.contains(QStringLiteral("is not writable")), qPrintable(p.problem));
    }

    // writePath is the file the command will write, after the extension is added and --force is
    // handled, and stays empty when there is nothing to write.
    void destinations_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("writePath");
        // The dots in the dated name do not count as an extension, so .total is still appended.
        QTest::newRow("dated backup name gets the extension")
            << QStringList{"backup", "@/club.2024-06-01"} << "@/club.2024-06-01.total";
        QTest::newRow("existing file with --force")
            << QStringList{"backup", "@/old.total", "--force"} << "@/old.total";
        // --force may come before the file name, and the extension is still added.
        QTest::newRow("--force before the file")
            << QStringList{"save", "--force", "@/live"} << "@/live.single";
        QTest::newRow("new single file")
            << QStringList{"save", "@/shows/new"} << "@/shows/new.single";
        // After "--", a word starting with "-" is a file name, and eq-export keeps the .txt given.
        QTest::newRow("a name that looks like an option after --")
            << QStringList{"eq-export", "InA", "--", "@/-x.txt"} << "@/-x.txt";
        // Without a file name eq-export still runs and writePath stays empty.
        QTest::newRow("eq-export without a file") << QStringList{"eq-export", "Out3"} << "";
    }
    void destinations() {
        QFETCH(QStringList, args);
        QFETCH(QString, writePath);
        const CliArgs::Parsed p = CliArgs::parse(words(args));
        QVERIFY2(p.action == Action::Run, qPrintable(p.problem));
        QCOMPARE(p.writePath, QString(writePath).replace(QLatin1Char('@'), dir.path()));
    }

    // Global options are taken out wherever they stand, before or after the command and its words.
    void globalOptionsAndWords() {
        const CliArgs::Parsed p = CliArgs::parse(
            {"--host", "10.0.0.7", "recall", "U05", "--port", "5100", "--config", "x.ini"});
        QVERIFY2(p.action == Action::Run, qPrintable(p.problem));
        QCOMPARE(p.command, QStringLiteral("recall"));
        // The test expects "U05" to be parsed into preset 15.
        QCOMPARE(p.preset, 15);
        QCOMPARE(p.host, QStringLiteral("10.0.0.7"));
        // Both flags are set here because both options appear in the list.
        QVERIFY(p.hostGiven && p.portGiven);
        QCOMPARE(int(p.port), 5100);
        QCOMPARE(p.config, QStringLiteral("x.ini"));

        const CliArgs::Parsed e = CliArgs::parse({"eq-import", "Out2", "f.txt", "--allow-partial"});
        QVERIFY2(e.action == Action::Run, qPrintable(e.problem));
        // Out2 is expected to become channel 3, and the relative f.txt is kept as given, not
        // resolved.
        QCOMPARE(e.channel, 3);
        QCOMPARE(e.readPath, QStringLiteral("f.txt"));
        // has() reports a flag given after the positional words.
        QVERIFY(e.has(QStringLiteral("--allow-partial")));
        // A value option may stand between the command and its positional words; its value goes
        // into values, not into the channel or the path.
        const CliArgs::Parsed f =
            CliArgs::parse({"eq-import", "--file-channel", "R", "Out2", "f.txt"});
        QVERIFY2(f.action == Action::Run, qPrintable(f.problem));
        QCOMPARE(f.values.value(QStringLiteral("--file-channel")), QStringLiteral("R"));
        QCOMPARE(f.readPath, QStringLiteral("f.txt"));
        // Without the flag in the list, has() reports false.
        QVERIFY(
            !CliArgs::parse({"eq-import", "Out2", "f.txt"}).has(QStringLiteral("--allow-partial")));
    }
};

// Builds a main without GUI support that runs initTestCase first and then each test slot with its
// data rows.
QTEST_GUILESS_MAIN(TestCliArgs)
#include "test_cliargs.moc"
