// zendrio-cli run as a program against the unit emulator: status, backup, restore, recall,
// load and save, the settings file's defaults, and the exit codes with their one-line
// errors. The emulator's memories are read back from its state file, which it writes on
// each store and when it ends.
#include "CliRun.h"
#include "Lxover.h"
#include "PresetFiles.h"
#include "EmulatorState.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

namespace {

using Run = CliRun;

} // namespace

// Each test writes a fresh state file into its own temporary folder, optionally starts the
// emulator on it, runs the tool as a separate process through CliRun, and checks the exit code,
// stdout and stderr. Many tests then read the emulator's memories back to see what the tool
// changed.
class TestCli : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Stays null in tests that never call startSim; cli() then adds no --port, and cleanup resets
    // it before the folder, so the emulator ends before its state file's folder goes away.
    std::unique_ptr<SimProcess> sim;

    QString statePath() const { return dir->filePath(QStringLiteral("unit.state")); }

    // Builds the emulator's starting memories: each map key is a preset number (10 to 69 for user
    // presets) stored as its state image. `current` becomes the live preset number and `liveName`,
    // when given, the live preset's name. An empty map gives a unit with no stored user presets,
    // which several tests use as a blank unit.
    void seedState(const std::map<int, LXover>& presets, int current = 0,
                   const QString& liveName = QString()) {
        UnitCore core;
        for (const auto& [n, m] : presets)
            core.storeUserPreset(n, stateImageOf(m));
        // The live preset number is set even when `presets` is empty, so seedState({}, 3) yields a
        // unit whose current preset is factory preset 3, reported as "F03".
        core.live().presetNumber = current;
        if (!liveName.isEmpty()) core.live().SetPresetName(liveName);
        QFile f(statePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The emulator reads this file at start through --state, so it must be written in full
        // before startSim; the QFile closes and flushes when it leaves scope at the end of this
        // method.
        f.write(core.saveState());
    }

    // `extra` carries emulator options such as --silent-after N or --close-after N, which make it
    // stop answering or close the link after N frames.
    void startSim(const QStringList& extra = {}) {
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--state"), statePath()} +
                                           extra);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }

    // Only meaningful once the tool has finished, since the stored presets and live state are read
    // from the state file after the emulator stops; callers check the result with QVERIFY before
    // using it.
    std::unique_ptr<UnitCore> unitAfterStop() {
        return emulatorAfterStop(*sim, statePath());
    }

    // Runs zendrio-cli with the arguments (the emulator's port first when one runs).
    Run cli(const QStringList& args, bool withPort = true) {
        // With `withPort` false, or with no emulator running, the arguments go through unchanged,
        // so a test can pass its own --port (such as the unused port 1) or rely on --config.
        QStringList all;
        if (withPort && sim) all << QStringLiteral("--port") << QString::number(sim->port());
        all << args;
        return CliRun::of(all);
    }

    // The all-presets file the editor writes after reading these presets: the header, then
    // per slot its preset number and image followed by "0"s when stored, "0"s otherwise.
    static QByteArray expectedTotal(const std::map<int, LXover>& presets) {
        // Size worked through: the 16-byte header plus 60 slots of 500 bytes and "\r\n" each gives
        // 16 + 60 * 502 = 30136 bytes, the length the damaged-file and dated-backup tests expect.
        QByteArray bytes("***XOV418File***");
        // Slot k holds user preset k + 10, so the file covers presets 10 to 69, labelled U00 to
        // U59 by the tool; preset 33 is "U23".
        for (int k = 0; k < 60; ++k) {
            // The filler is the ASCII character '0', not a zero byte; an empty slot is 500 of
            // these.
            QByteArray slot(500, '0');
            const auto it = presets.find(k + 10);
            if (it != presets.end()) {
                // A stored slot starts with its preset number as one byte, then the 400-byte state
                // image at offsets 1 to 400; offsets 401 to 499 keep the '0' filler.
                slot[0] = char(k + 10);
                const UnitCore::Image img = stateImageOf(it->second);
                slot.replace(1, 400, QByteArray(reinterpret_cast<const char*>(img.data()), 400));
            }
            bytes += slot + "\r\n";
        }
        return bytes;
    }

    // Trimming lets a trailing newline pass; an empty message fails, so a test that expects an
    // error also proves one was printed.
    static bool oneLine(const QString& text) {
        const QString t = text.trimmed();
        return !t.isEmpty() && !t.contains(QLatin1Char('\n'));
    }

  private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        sim.reset();
        dir.reset();
    }

    // Presets 12 and 33 are stored and 33 is current, so the JSON should give 33, its label "U23",
    // the live name, and the stored labels in rising order. The eight channel names are checked
    // against the emulator's own live state after it stops.
    void statusJsonIsTheEmulatorsState() {
        seedState({{12, presetWithSettings(1, QStringLiteral("Foyer"))},
                   {33, presetWithSettings(2, QStringLiteral("Show"))}},
                  33, QStringLiteral("Show"));
        startSim();
        const Run r = cli({QStringLiteral("status"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.isEmpty());
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("currentPreset")).toInt(), 33);
        QCOMPARE(o.value(QStringLiteral("currentPresetLabel")).toString(), QStringLiteral("U23"));
        QCOMPARE(o.value(QStringLiteral("presetName")).toString(), QStringLiteral("Show"));
        QCOMPARE(o.value(QStringLiteral("storedPresets")).toArray(),
                 (QJsonArray{QStringLiteral("U02"), QStringLiteral("U23")}));
        QCOMPARE(o.value(QStringLiteral("unit")).toInt(), 1);
        const QJsonArray channels = o.value(QStringLiteral("channels")).toArray();
        QCOMPARE(channels.size(), 8);
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        for (int ch = 0; ch < 8; ++ch)
            QCOMPARE(channels[ch].toString(), unit->live().GetChannelName(ch));
    }

    // Preset 10 is the first user slot, so it appears as "U00" in both the current-preset line and
    // the stored list.
    void plainStatusNamesThePreset() {
        seedState({{10, presetWithSettings(3, QStringLiteral("Hall"))}}, 10, QStringLiteral("Hall"));
        startSim();
        const Run r = cli({QStringLiteral("status")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("Current preset: U00 Hall")));
        QVERIFY(r.out.contains(QStringLiteral("Stored user presets (1): U00")));
    }

    // Presets 10, 41 and 69 put stored slots at the first, a middle and the last place of the
    // file, so an off-by-one slot mapping would change the bytes compared below.
    void backupWritesTheEditorsFile() {
        const std::map<int, LXover> presets = {{10, presetWithSettings(1, QStringLiteral("One"))},
                                               {41, presetWithSettings(4, QStringLiteral("Two"))},
                                               {69, presetWithSettings(9, QStringLiteral("Last"))}};
        seedState(presets);
        startSim();
        const QString path = dir->filePath(QStringLiteral("show.total"));
        const Run r = cli({QStringLiteral("backup"), path});
        QCOMPARE(r.exitCode, 0);
        // Not a terminal: no progress on stderr.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expectedTotal(presets));
    }

    // The input file is built the same way a backup is checked, so this is the reverse path: a
    // unit with no stored presets should end with exactly presets 15, 16 and 60.
    void restoreFillsAFreshUnit() {
        const std::map<int, LXover> presets = {{15, presetWithSettings(2, QStringLiteral("A"))},
                                               {16, presetWithSettings(5, QStringLiteral("B"))},
                                               {60, presetWithSettings(7, QStringLiteral("C"))}};
        const QString path = dir->filePath(QStringLiteral("in.total"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(expectedTotal(presets));
        }
        seedState({});
        startSim();
        const Run r = cli({QStringLiteral("restore"), path});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        compareStoredPresets(*unit, presets);
    }

    void recallMakesThePresetCurrent() {
        seedState({{25, presetWithSettings(6, QStringLiteral("Recall me"))}});
        startSim();
        // U15 is user preset 25, the one seeded above.
        const Run r = cli({QStringLiteral("recall"), QStringLiteral("U15")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Recalled U15 Recall me")), qPrintable(r.out));
        // The tool is expected to send exactly ten frames with this code for one recall; the
        // cut-short recall test below reports "of 10 blocks" for the same preset.
        QVERIFY(sim->receivedCodes().count(0x04) == 10);
    }

    void loadSendsTheFileToTheLiveState() {
        const LXover fileModel = presetWithSettings(8, QStringLiteral("File"));
        const QString path = dir->filePath(QStringLiteral("room.single"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(PresetFiles::SingleFileBytes(fileModel));
        }
        // A unit with no stored presets; only the live state should change, and it is compared
        // with the file's parameters after the emulator stops.
        seedState({});
        startSim();
        const Run r = cli({QStringLiteral("load"), path});
        QCOMPARE(r.exitCode, 0);
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        compareFileParameters(unit->live(), fileModel);
    }

    void saveWritesTheLiveState() {
        seedState({});
        startSim();
        // No extension is given; the tool adds ".single", which is why the file is opened under
        // path + ".single".
        const QString path = dir->filePath(QStringLiteral("now"));
        const Run r = cli({QStringLiteral("save"), path});
        QCOMPARE(r.exitCode, 0);
        QFile f(path + QStringLiteral(".single"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        // The file holds the header and the unit's live state as a file image.
        LXover expected = unit->live();
        QCOMPARE(bytes, PresetFiles::SingleFileBytes(expected));
    }

    void silentUnitEndsWithWhatWasDone() {
        seedState({{12, presetWithSettings(1, QStringLiteral("x"))},
                   {15, presetWithSettings(2, QStringLiteral("y"))},
                   {20, presetWithSettings(3, QStringLiteral("z"))}});
        // 15 answers for the connect sequence, 25 for the backup: 12 and 15 and half of 20.
        startSim({QStringLiteral("--silent-after"), QStringLiteral("40")});
        const QString path = dir->filePath(QStringLiteral("cut.total"));
        const Run r = cli({QStringLiteral("backup"), path});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(oneLine(r.err));
        // Of the three stored presets two arrived.
        QVERIFY2(r.err.contains(QStringLiteral("2 of 3 presets received; nothing was saved.")),
                 qPrintable(r.err));
        // A backup that did not finish writes nothing, not a partial file.
        QVERIFY(!QFile::exists(path));
    }

    // On a terminal the progress counts the stored presets and its last line ends before the
    // result is written. The tool runs under script(1), which gives it a terminal.
    void terminalProgressCountsStoredPresetsAndEndsItsLine() {
        // script(1) is looked up on PATH; without it the test is skipped, not failed.
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (script.isEmpty()) QSKIP("script(1) is not installed");
        seedState({{10, presetWithSettings(1, QStringLiteral("One"))},
                   {41, presetWithSettings(4, QStringLiteral("Two"))},
                   {69, presetWithSettings(9, QStringLiteral("Last"))}});
        startSim();
        const QString path = dir->filePath(QStringLiteral("term.total"));
        // The tool's path comes from the ZENDRIO_CLI environment variable; the whole command is
        // joined into one string because script's -c option takes a single command line.
        const QString line = QStringList{qEnvironmentVariable("ZENDRIO_CLI"),
                                         QStringLiteral("--port"), QString::number(sim->port()),
                                         QStringLiteral("backup"), path}
                                 .join(QLatin1Char(' '));
        QProcess p;
        // -q keeps script quiet, -e makes it exit with the tool's exit code so the check below
        // sees it, -c runs the line, and /dev/null discards the typescript file; the terminal
        // output arrives on script's stdout.
        p.start(script, {QStringLiteral("-qec"), line, QStringLiteral("/dev/null")});
        QVERIFY(p.waitForStarted());
        // Closing stdin means the tool cannot wait on input from the pseudo-terminal.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString screen = QString::fromUtf8(p.readAllStandardOutput());
        // Three stored presets: the count runs to 3, not over the presets 70..79 asked after
        // them, and the line ends before the result.
        QVERIFY2(QRegularExpression(QStringLiteral("\\rbackup: 3/3\\r?\\nBacked up 3 stored presets"))
                     .match(screen)
                     .hasMatch(),
                 qPrintable(screen));
        // Fails on any progress total other than 3, such as a count that also ran over the presets
        // asked after the stored ones.
        QVERIFY2(!QRegularExpression(QStringLiteral("backup: \\d+/(?!3\\b)")).match(screen).hasMatch(),
                 qPrintable(screen));
    }

    // A recall of a user preset the unit does not hold is refused before anything is asked:
    // the unit would answer with another preset.
    void recallOfAnEmptyUserPresetIsRefused() {
        seedState({{25, presetWithSettings(6, QStringLiteral("Only"))}});
        startSim();
        // U07 is user preset 17, which was not seeded; the check on the code count below shows the
        // tool asked the unit for no preset at all.
        const Run r = cli({QStringLiteral("recall"), QStringLiteral("U07")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("U07 holds no preset")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(sim->receivedCodes().count(0x04), 0);
    }

    // A recall whose answers stop says what is true for the tool: it has no editor.
    void recallCutShortIsNotConfirmed() {
        seedState({{25, presetWithSettings(6, QStringLiteral("Half"))}});
        // The connect sequence takes fifteen answers; three blocks of U15 follow.
        startSim({QStringLiteral("--silent-after"), QStringLiteral("18")});
        const Run r = cli({QStringLiteral("recall"), QStringLiteral("U15")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QCOMPARE(r.err.trimmed(),
                 QStringLiteral("zendrio-cli: The unit stopped answering: 3 of 10 blocks of the "
                                "preset received; the recall was not confirmed."));
    }

    // The unit closes the link partway through a transfer: exit 1 with one line saying how far
    // it got, and the unit holds only what reached it. The connect sequence takes the first
    // fifteen frames.
    void linkClosedByTheUnitEndsWithHowFarItGot_data() {
        // "closeAfter" is the number of frames after which the emulator closes the link; each
        // row's count starts with the 15 frames of the connect sequence.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("closeAfter");
        QTest::addColumn<QString>("message"); // a pattern
        // U05, U06 and U50 in the file: all of U05 and five blocks of U06 arrive.
        QTest::newRow("restore") << "restore" << 15 + 15
                                 << "^zendrio-cli: The link closed after 1 of 3 presets; the "
                                    "unit holds U05 only\\.$";
        // Twenty of the file's 92 commands arrive; the tool may hand over one more before it
        // sees the link closed.
        QTest::newRow("load") << "load" << 15 + 20
                              << "^zendrio-cli: The link closed after 2[01] of 92 commands; the "
                                 "unit holds part of the file\\.$";
        // One filter into Output 1 is five band commands (the four left over go flat); two
        // arrive.
        QTest::newRow("eq-import") << "eq-import" << 15 + 2
                                   << "^zendrio-cli: The link closed after [23] of 5 band "
                                      "commands; the unit holds part of the import\\.$";
    }
    void linkClosedByTheUnitEndsWithHowFarItGot() {
        QFETCH(QString, command);
        QFETCH(int, closeAfter);
        QFETCH(QString, message);
        const std::map<int, LXover> presets = {{15, presetWithSettings(2, QStringLiteral("A"))},
                                               {16, presetWithSettings(5, QStringLiteral("B"))},
                                               {60, presetWithSettings(7, QStringLiteral("C"))}};
        // The argument order is the command, then for eq-import the channel "Out1", then the file
        // path.
        QStringList args{command};
        QString path;
        if (command == QLatin1String("restore")) {
            path = dir->filePath(QStringLiteral("in.total"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(expectedTotal(presets));
        } else if (command == QLatin1String("load")) {
            path = dir->filePath(QStringLiteral("room.single"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(PresetFiles::SingleFileBytes(presetWithSettings(8, QStringLiteral("File"))));
        } else {
            path = dir->filePath(QStringLiteral("one.txt"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A single peaking filter line; importing it into Output 1 gives the five band
            // commands that the eq-import row's message counts.
            f.write("Filter 1: ON PK Fc 100 Hz Gain -2.0 dB Q 2.00\n");
            args << QStringLiteral("Out1");
        }
        args << path;
        seedState({});
        // The close comes from the unit's side, so the tool learns it only when sending or
        // reading, which is why the patterns allow one more command than the emulator took in.
        startSim({QStringLiteral("--close-after"), QString::number(closeAfter)});
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY2(QRegularExpression(message).match(r.err.trimmed()).hasMatch(),
                 qPrintable(r.err));
        // A transfer that ended early must not print its success line.
        QVERIFY2(!r.out.contains(QStringLiteral("Restored")) &&
                     !r.out.contains(QStringLiteral("Loaded")),
                 qPrintable(r.out));
        // Only the restore row checks the unit: 15 frames after connecting carry all of preset 15
        // (U05) and only part of preset 16, so 16 and 60 must be absent.
        if (command == QLatin1String("restore")) {
            const auto unit = unitAfterStop();
            QVERIFY(unit);
            QVERIFY(unit->isStored(15));
            QVERIFY(!unit->isStored(16));
            QVERIFY(!unit->isStored(60));
        }
    }

    void badArgumentsGiveExitTwo_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("no command") << QStringList{} << "usage: zendrio-cli";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "usage: zendrio-cli";
        QTest::newRow("backup without file") << QStringList{"backup"} << "usage: zendrio-cli";
        QTest::newRow("recall U60") << QStringList{"recall", "U60"} << "U60";
        QTest::newRow("port not a number") << QStringList{"--port", "abc", "status"} << "abc";
        QTest::newRow("missing .total") << QStringList{"restore", "/nonexistent/x.total"}
                                        << "/nonexistent/x.total";
        QTest::newRow("response of no channel") << QStringList{"response", "Out9"} << "Out9";
        QTest::newRow("response from input C")
            << QStringList{"response", "Out1", "--input", "C"} << "\"C\"";
        QTest::newRow("sum without measurements") << QStringList{"response", "sum"}
                                                  << "--measurement OutN=FILE";
        QTest::newRow("missing measurement")
            << QStringList{"response", "Out1", "--measurement", "/nonexistent/m.frd"}
            << "/nonexistent/m.frd";
    }
    void badArgumentsGiveExitTwo() {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        // No port is added and no emulator runs; each row must be refused with exit 2 before any
        // connection, since a failed connection would give exit 1.
        const Run r = cli(args, false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void badSingleFileIsRefusedBeforeConnecting() {
        const QString path = dir->filePath(QStringLiteral("wrong.single"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 16 header bytes and 478 zero bytes make 494, a length in the accepted range, so the
            // refusal comes from the content rather than the size. Port 1 has no listener, so a
            // tool that tried to connect would fail with a different exit code.
            f.write(QByteArray("***XOV418File***") + QByteArray(478, 0));
        }
        const Run r = cli({QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("load"), path},
                          false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("The file cannot be opened")), qPrintable(r.err));
    }

    void helpAndVersionAnswer_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        const QString usage = QStringLiteral("usage: zendrio-cli [--host H] [--port P] ");
        QTest::newRow("--help") << QStringList{"--help"} << usage;
        QTest::newRow("-h") << QStringList{"-h"} << usage;
        QTest::newRow("help") << QStringList{"help"} << usage;
        QTest::newRow("--version")
            << QStringList{"--version"}
            << "zendrio-cli " + qEnvironmentVariable("ZENDRIO_VERSION") + "\n";
    }
    void helpAndVersionAnswer() {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        // A port nobody listens on: an answer that tried the unit would fail.
        const Run r = cli(QStringList{"--port", "1"} + args, false);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The version row ends in a newline and is compared whole; the usage rows are compared
        // only by their start.
        if (out.endsWith(QLatin1Char('\n')))
            QCOMPARE(r.out, out);
        else
            QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
    }

    // "@" in an argument stands for the test's folder, which holds a file "old.total" and a
    // folder "shows".
    void refusedBeforeConnecting_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("save --help") << QStringList{"save", "--help"} << "\"--help\"";
        QTest::newRow("eq-export InA --allow-partial")
            << QStringList{"eq-export", "InA", "--allow-partial"} << "\"--allow-partial\"";
        QTest::newRow("save to an empty name") << QStringList{"save", ""} << "empty name";
        QTest::newRow("save into dir/") << QStringList{"save", "@/shows/"} << "is a folder";
        QTest::newRow("restore a folder") << QStringList{"restore", "@/shows"} << "is a folder";
        QTest::newRow("backup into a missing folder")
            << QStringList{"backup", "@/gone/x"} << "does not exist";
        // The tool adds ".total" to "@/old", which names the "old.total" written by the test, so
        // the refusal must ask for --force.
        QTest::newRow("backup over a file") << QStringList{"backup", "@/old"} << "--force";
    }
    void refusedBeforeConnecting() {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        // The "shows" folder and "old.total" exist for every row, so the folder rows and the
        // overwrite row each have a real target.
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("shows")));
        const QString old = dir->filePath(QStringLiteral("old.total"));
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        seedState({});
        startSim();
        // "@" becomes the test folder's path before the tool sees the arguments.
        for (QString& a : args)
            a.replace(QLatin1Char('@'), dir->path());
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        // Nothing reached the emulator, and the check below proves "old.total" kept its four
        // bytes.
        QVERIFY(sim->receivedCodes().isEmpty());
        QFile f(old);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
    }

    void damagedFilesAreRefusedBeforeConnecting_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        // The single-preset range is 494 to 500 bytes, so 493 and 501 are the first lengths
        // outside it on each side.
        const QString single = QStringLiteral("a single-preset file has 494 to 500 bytes");
        // 30136 is the size built by expectedTotal, so 30133 and 30137 lie just below and just
        // above it.
        const QString all = QStringLiteral("an all-presets file has 30136");
        QTest::newRow("load, empty") << "load" << 0 << single;
        QTest::newRow("load, header only") << "load" << 16 << single;
        QTest::newRow("load, 300 bytes") << "load" << 300 << single;
        QTest::newRow("load, one byte short") << "load" << 493 << single;
        QTest::newRow("load, one byte long") << "load" << 501 << single;
        QTest::newRow("restore, empty") << "restore" << 0 << all;
        QTest::newRow("restore, header only") << "restore" << 16 << all;
        QTest::newRow("restore, cut before slot 1's mark") << "restore" << 700 << all;
        QTest::newRow("restore, cut inside slot 1") << "restore" << 883 << all;
        QTest::newRow("restore, one byte short") << "restore" << 30133 << all;
        QTest::newRow("restore, one byte long") << "restore" << 30137 << all;
    }
    void damagedFilesAreRefusedBeforeConnecting() {
        QFETCH(QString, command);
        QFETCH(int, length);
        QFETCH(QString, expected);
        const bool load = command == QLatin1String("load");
        QByteArray bytes =
            load ? PresetFiles::SingleFileBytes(presetWithSettings(4, QStringLiteral("Cut")))
                 : expectedTotal({{10, presetWithSettings(1, QStringLiteral("A"))},
                                  {11, presetWithSettings(2, QStringLiteral("B"))}});
        // Short lengths cut the valid file, long ones pad it with newlines; either way the message
        // must give the file's actual length.
        bytes = length <= bytes.size() ? bytes.left(length)
                                       : bytes + QByteArray(length - bytes.size(), '\n');
        const QString path =
            dir->filePath(load ? QStringLiteral("cut.single") : QStringLiteral("cut.total"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        seedState({});
        startSim();
        const Run r = cli({command, path});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("The file has %1 bytes; ").arg(length) + expected),
                 qPrintable(r.err));
        // Nothing reached the emulator, and after it stops none of the 60 user slots holds a
        // preset.
        QVERIFY(sim->receivedCodes().isEmpty());
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        for (int k = 0; k < 60; ++k)
            QVERIFY(!unit->isStored(k + 10));
    }

    void existingFileIsReplacedOnlyWithForce() {
        seedState({});
        startSim();
        const QString path = dir->filePath(QStringLiteral("mine.single"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        // The path already ends in ".single", so the tool checks that same file and must refuse to
        // replace it.
        Run r = cli({QStringLiteral("save"), path});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(path + QStringLiteral(" exists; add --force to replace it")),
                 qPrintable(r.err));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        f.close();
        r = cli({QStringLiteral("save"), path, QStringLiteral("--force")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // 494 bytes is the lower end of the single-preset range, so the replaced file is a full
        // preset, not the old "kept".
        QCOMPARE(f.readAll().size(), 494);
    }

    void datedBackupsKeepEachOther() {
        seedState({{10, presetWithSettings(1, QStringLiteral("One"))}});
        startSim();
        // Each name contains a dot, yet the tool still adds ".total" instead of treating the part
        // after the dot as an extension, so the two backups land in separate files and neither
        // becomes "club.total".
        for (const char* name : {"club.2024-05-01", "club.2024-06-01"}) {
            const Run r = cli({QStringLiteral("backup"), dir->filePath(QLatin1String(name))});
            QCOMPARE(r.exitCode, 0);
            QVERIFY(
                QFileInfo(dir->filePath(QLatin1String(name) + QStringLiteral(".total"))).size() ==
                30136);
        }
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("club.total"))));
    }

    void unreachablePortIsOneLine() {
        // A port nobody listens on: bind one, then free it.
        quint16 port = 0;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            port = s.serverPort();
        }
        const Run r = cli({QStringLiteral("--port"), QString::number(port), QStringLiteral("status")},
                          false);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("127.0.0.1:") + QString::number(port)),
                 qPrintable(r.err));
    }

    // Output 2's five bands, peaking filters on the unit's steps.
    static PeqBand outputTwoBand(int b) {
        // Each band gets its own values, rising with b, so a band imported into the wrong place or
        // shifted by one would fail the field checks below.
        return PeqBand{60 + 40 * b, 24 + 3 * (b - 2), 20 + 10 * b, 0, 0};
    }

    void eqExportThenImportGivesTheSameBands() {
        UnitCore core;
        for (int b = 0; b < 5; ++b)
            core.live().SetPeq(1, 1, b, outputTwoBand(b));
        {
            QFile f(statePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(core.saveState());
        }
        startSim();
        const QString text = dir->filePath(QStringLiteral("out2.txt"));
        Run r = cli({QStringLiteral("eq-export"), QStringLiteral("Out2"), text});
        QCOMPARE(r.exitCode, 0);
        r = cli({QStringLiteral("eq-import"), QStringLiteral("Out5"), text});
        QCOMPARE(r.exitCode, 0);
        // The import reports how far its bands lie from the file; 0.00 dB means the exported
        // values land exactly on the unit's steps.
        QVERIFY2(r.out.contains(QStringLiteral("largest difference 0.00 dB")), qPrintable(r.out));
        const auto unit = unitAfterStop();
        QVERIFY(unit);
        for (int b = 0; b < 5; ++b) {
            const PeqBand got = unit->live().GetPeq(1, 4, b), want = outputTwoBand(b);
            QCOMPARE(got.freqIndex, want.freqIndex);
            QCOMPARE(got.gainIndex, want.gainIndex);
            QCOMPARE(got.qIndex, want.qIndex);
            QCOMPARE(got.type, want.type);
        }
    }

    void eqImportOfSixFiltersIntoAnOutput_data() {
        QTest::addColumn<bool>("partial");
        QTest::newRow("refused") << false;
        QTest::newRow("in part with the flag") << true;
    }
    void eqImportOfSixFiltersIntoAnOutput() {
        QFETCH(bool, partial);
        seedState({});
        startSim();
        const QString text = dir->filePath(QStringLiteral("six.txt"));
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Filter i sits at 100 * i Hz, so the file has six filters for an output with five
            // bands.
            for (int i = 1; i <= 6; ++i)
                f.write(QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain -2.0 dB Q 2.00\n")
                            .arg(i)
                            .arg(100 * i)
                            .toLatin1());
        }
        QStringList args = {QStringLiteral("eq-import"), QStringLiteral("Out1"), text};
        if (partial) args << QStringLiteral("--allow-partial");
        const Run r = cli(args);
        // The report lists every filter either way.
        QVERIFY(r.out.contains(QStringLiteral("Filter 6 (line 6)")));
        // Counts the frames the emulator received with this code: five with --allow-partial, none
        // when the import is refused, so a refusal sends nothing.
        const int bandChanges = int(sim->receivedCodes().count(0x08));
        if (partial) {
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(bandChanges, 5);
        } else {
            QCOMPARE(r.exitCode, 2);
            QVERIFY(oneLine(r.err));
            QCOMPARE(bandChanges, 0);
        }
    }

    // The tool reads the editor's file as the editor reads it.
    void settingsFileGivesTheDefaults_data() {
        QTest::addColumn<QString>("layout"); // %1: the emulator's port
        QTest::newRow("as the editor writes it")
            << "[config]\r\nServer---IP=127.0.0.1\r\nServer-Port=%1\r\n";
        QTest::newRow("names in any case, blanks around values")
            << "[other]\nServer-Port=1\n[CONFIG]\nserver---ip = 127.0.0.1 \nSERVER-PORT = %1\n";
    }

    void settingsFileGivesTheDefaults() {
        QFETCH(QString, layout);
        // Current preset 3 with no user presets; the expected "F03" shows the tool reached the
        // emulator through the port in the settings file.
        seedState({}, 3);
        startSim();
        const QString ini = dir->filePath(QStringLiteral("config.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // %1 in the layout becomes the emulator's port, so the settings file is the only place
            // the tool can learn it.
            f.write(layout.arg(sim->port()).toLatin1());
        }
        // No port is added, so both host and port must come from the [config] section; the second
        // row also has a decoy [other] section with a wrong port and section and key names in
        // other cases.
        const Run r = cli({QStringLiteral("--config"), ini, QStringLiteral("status")}, false);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Current preset: F03")), qPrintable(r.out));
    }

  private:
    // The printed lines "frequency_Hz dB phase_deg" after the # comments.
    struct Point {
        // One printed point: frequency in Hz, level in dB, phase in degrees.
        double hz, db, phase;
    };
    // Lines starting with "#" are skipped; any other line must have three space-separated fields
    // and at least three digits after the dB value's dot. Otherwise the whole list comes back
    // empty, so a malformed output fails the size checks of the callers.
    static QList<Point> points(const QString& out) {
        QList<Point> list;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('#'))) continue;
            const QStringList f = line.split(QLatin1Char(' '));
            // section('.', 1) takes the text after the first dot; "85.000" passes, while "-5" has
            // no dot and fails.
            if (f.size() != 3 || f[1].section(QLatin1Char('.'), 1).size() < 3) return {};
            list.append(Point{f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
        }
        return list;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir->filePath(name);
        QFile f(path);
        // An empty path tells the caller the file could not be written in full.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
        return path;
    }
    // Factory preset F00 as a single-preset file, for responses that need no unit.
    QString factoryPresetFile() {
        LXover m;
        m.LoadFactoryPreset(0);
        const QString preset = dir->filePath(QStringLiteral("f00.single"));
        // An empty path on any outcome other than Written, which the callers check before use.
        return PresetFiles::SaveSingleFile(preset, m).outcome == PresetFiles::SaveOutcome::Written
                   ? preset
                   : QString();
    }
    // std::fmod keeps the sign of its argument, so both adjustments are needed to land in (-180,
    // 180]; 370 becomes 10, and -190 becomes 170.
    static double wrapped(double deg) {
        double d = std::fmod(deg, 360.0);
        if (d > 180.0) d -= 360.0;
        if (d <= -180.0) d += 360.0;
        return d;
    }

  private slots:
    // Output 2 of the preset file is 5 dB up and 1 ms late: its measurement, flat at 80 dB,
    // comes out at 85 dB, turning 0.36 degrees per Hz, on the grid points from 100 Hz to 10 kHz.
    void responseFromASingleFile() {
        LXover m;
        m.LoadFactoryPreset(0);
        m.gain[3] = 90;
        m.outDelay[1] = 48;
        const QString preset = dir->filePath(QStringLiteral("late.single"));
        QCOMPARE(PresetFiles::SaveSingleFile(preset, m).outcome, PresetFiles::SaveOutcome::Written);
        // A flat measurement at 80 dB and 0 degrees from 100 Hz to 10 kHz, so the printed result
        // is the processing alone moved up to 80 dB.
        const QString frd = writeFile(QStringLiteral("way.frd"), "* way\n100 80 0\n10000 80 0\n");
        // With --from and no port the response is computed from the file, without a unit.
        const Run r = cli({QStringLiteral("response"), QStringLiteral("Out2"),
                           QStringLiteral("--measurement"), frd, QStringLiteral("--from"), preset},
                          false);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const QList<Point> p = points(r.out);
        QVERIFY2(p.size() > 400, qPrintable(r.out.left(400)));
        QVERIFY(p.front().hz >= 100.0 && p.front().hz < 101.0);
        QVERIFY(p.back().hz <= 10000.0 && p.back().hz > 9900.0);
        for (const Point& x : p) {
            QCOMPARE(x.db, 85.0);
            // 1 ms of delay turns the phase by -360 * f * 0.001 = -0.36 degrees per Hz; at 1000 Hz
            // that is -360, which wraps to 0, so adding 0.36 * f back and wrapping must give about
            // zero.
            QVERIFY2(std::fabs(wrapped(x.phase + 0.36 * x.hz)) < 0.01,
                     qPrintable(QStringLiteral("%1 Hz: %2").arg(x.hz).arg(x.phase)));
        }

        // Outputs 1 and 3 both carry Input A (source A in F00): alike, they add 6.02 dB; the
        // delayed Output 2 carries Input B and is left out of Input A's sum.
        const Run s = cli({QStringLiteral("response"), QStringLiteral("sum"),
                           QStringLiteral("--measurement"), QStringLiteral("Out1=") + frd,
                           QStringLiteral("--measurement"), QStringLiteral("Out3=") + frd,
                           QStringLiteral("--measurement"), QStringLiteral("Out2=") + frd,
                           QStringLiteral("--from"), preset},
                          false);
        QCOMPARE(s.exitCode, 0);
        QVERIFY2(s.out.contains(QStringLiteral("# Out2 is not fed by Input A: left out")),
                 qPrintable(s.out.left(600)));
        const QList<Point> sum = points(s.out);
        QCOMPARE(sum.size(), p.size());
        for (const Point& x : sum) {
            // Two equal signals in phase add 20 * log10(2) = 6.0206 dB, so 80 dB becomes 86.021 at
            // three decimals; the phase stays at zero.
            QCOMPARE(x.db, 86.021);
            QVERIFY(std::fabs(x.phase) < 0.001);
        }
    }

    // Without a measurement, the processing alone on the whole grid, read from the unit.
    void responseOfTheLiveUnit() {
        UnitCore core;
        core.live().LoadFactoryPreset(0);
        core.live().gain[0] = 70; // Input A 5 dB down
        {
            QFile f(statePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(core.saveState());
        }
        startSim();
        // No measurement is given, so the whole grid is printed and the level is the processing
        // alone, here -5 dB with zero phase everywhere.
        const Run r = cli({QStringLiteral("response"), QStringLiteral("Out5")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("a signal on Input A")), qPrintable(r.out.left(300)));
        const QList<Point> p = points(r.out);
        QCOMPARE(p.size(), 1024);
        // The grid starts at 1 Hz and has 1024 points; the off-grid tests give its upper end as 24
        // kHz.
        QCOMPARE(p.front().hz, 1.0);
        for (const Point& x : p) {
            QCOMPARE(x.db, -5.0);
            QCOMPARE(x.phase, 0.0);
        }
    }

    // A measurement written by a spreadsheet with decimal commas gives what the same one with
    // decimal points gives, or is refused with its line and prints nothing.
    void measurementWithDecimalCommas_data() {
        QTest::addColumn<QByteArray>("dotted");  // with decimal points, values apart by spaces
        QTest::addColumn<QByteArray>("written"); // the same points as another program writes them
        QTest::addColumn<QString>("refusal");    // empty when it reads alike
        const QByteArray dotted = "100.0 80.5 -12.3\n1000.0 82.5 -40.7\n10000.0 78.25 -90.5\n";
        QTest::newRow("tabs") << dotted
                              << QByteArray("Frequenz\tPegel\tPhase\n100,0\t80,5\t-12,3\n"
                                            "1000,0\t82,5\t-40,7\n10000,0\t78,25\t-90,5\n")
                              << "";
        QTest::newRow("semicolons")
            << dotted
            << QByteArray("100,0;80,5;-12,3\r\n1000;82,5;-40,7\r\n10000;78,25;-90,5\r\n") << "";
        QTest::newRow("commas between values")
            << dotted << QByteArray("100,80.5,-12.3\n1000,82.5,-40.7\n10000,78.25,-90.5\n") << "";
        QTest::newRow("commas that could be either")
            << dotted << QByteArray("100,0\t80,5\t-12,3\n1000,0, 82,5, -40,7\n")
            << "Line 2: cannot tell whether its commas separate the values or mark decimals";
    }
    void measurementWithDecimalCommas() {
        QFETCH(QByteArray, dotted);
        QFETCH(QByteArray, written);
        QFETCH(QString, refusal);
        const QString preset = factoryPresetFile();
        QVERIFY(!preset.isEmpty());
        // The same factory preset file and Output 1 for every measurement, so only the
        // measurement's layout differs between the two runs.
        const auto response = [&](const QString& file) {
            return cli({QStringLiteral("response"), QStringLiteral("Out1"),
                        QStringLiteral("--measurement"), file, QStringLiteral("--from"), preset},
                       false);
        };
        // The comment naming the file differs; everything else is the same.
        const auto withoutFile = [](QString out) {
            return out.remove(QRegularExpression(QStringLiteral("^# measurement [^:]*:"),
                                                 QRegularExpression::MultilineOption));
        };
        const Run dots = response(writeFile(QStringLiteral("dots.txt"), dotted));
        QCOMPARE(dots.exitCode, 0);
        QVERIFY(points(dots.out).size() > 400); // 467 grid points from 100 Hz to 10 kHz
        const Run other = response(writeFile(QStringLiteral("other.txt"), written));
        // Rows with no refusal text must read alike; the others must be refused with exit 2 and
        // print nothing on stdout.
        if (refusal.isEmpty()) {
            QCOMPARE(other.exitCode, 0);
            QCOMPARE(withoutFile(other.out), withoutFile(dots.out));
            return;
        }
        QCOMPARE(other.exitCode, 2);
        QVERIFY2(other.err.contains(refusal), qPrintable(other.err));
        QCOMPARE(other.out, QString());
    }

    // A measurement that reaches no point of the grid is refused with where it lies, and
    // nothing is printed (neither the comments nor the points).
    void measurementOffTheGrid_data() {
        QTest::addColumn<QByteArray>("measurement");
        QTest::addColumn<bool>("sum");
        QTest::addColumn<QString>("reason");
        // Both frequencies lie above 24 kHz, so no grid point falls inside the measurement.
        QTest::newRow("above") << QByteArray("* ultrasound\n25000 80 0\n30000 80 0\n") << false
                               << "the measurement lies above the grid's 24 kHz end";
        QTest::newRow("below") << QByteArray("0.2 80\n0.9 80\n") << false
                               << "the measurement lies below the grid's 1 Hz start";
        // Grid points lie 1 % apart near 100 Hz: at 99.46 and 100.44 Hz.
        QTest::newRow("between two points")
            << QByteArray("100.0 80\n100.2 80\n") << false
            << "the measurement lies between two points of the grid";
        QTest::newRow("above, in a sum") << QByteArray("25000 80\n30000 80\n") << true
                                         << "the measurement lies above the grid's 24 kHz end";
    }
    void measurementOffTheGrid() {
        QFETCH(QByteArray, measurement);
        QFETCH(bool, sum);
        QFETCH(QString, reason);
        const QString preset = factoryPresetFile();
        QVERIFY(!preset.isEmpty());
        const QString file = writeFile(QStringLiteral("m.frd"), measurement);
        const QString what = sum ? QStringLiteral("sum") : QStringLiteral("Out1");
        // A sum takes measurements as OutN=FILE; the error must still name the file itself, not
        // the OutN= form.
        const QString measured = sum ? QStringLiteral("Out1=") + file : file;
        const Run r = cli({QStringLiteral("response"), what, QStringLiteral("--measurement"),
                           measured, QStringLiteral("--from"), preset},
                          false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        // The message starts with the measurement's path and a colon, followed by the reason.
        QVERIFY2(r.err.contains(file + QStringLiteral(": ") + reason), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    void fallingMeasurementIsRefusedWithItsLine() {
        const QString frd =
            writeFile(QStringLiteral("bad.txt"), "* REW\n100, 80, 0\n300, 80, 0\n200, 80, 0\n");
        // No preset file and no emulator; the measurement is refused before anything else is
        // needed.
        const Run r = cli({QStringLiteral("response"), QStringLiteral("Out1"),
                           QStringLiteral("--measurement"), frd},
                          false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Line 4: the frequency 200 Hz does not rise")),
                 qPrintable(r.err));
    }
};

// The tests use no widgets, so a QCoreApplication-based main is enough.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
