// zendrio-cli --units run as a program against several emulators at once: one healthy, one
// silent, one that closes the link after a few frames and one whose state differs from its
// expect. Each unit's line and the exit code for status, check, backup and apply; the healthy
// units' frame logs equal a single run's; a damaged units file or command line is refused
// with exit code 2 before any unit is contacted.
#include "CliRun.h"
#include "EmulatorState.h"
#include "Lxover.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

// The live state of every emulator here: user preset U01 "Show" current, Output 4 muted.
// Input A's gain is code 61 (-9.5 dB) and Output 4's code 69 (-5.5 dB).
LXover showState() {
    // U01 "Show" is then made current by number 11; the JSON status test expects currentPreset 11
    // to come back with the label U01.
    LXover m = presetWithSettings(1, QStringLiteral("Show"));
    m.presetNumber = 11;
    // Output indices count from zero here, so index 3 is Output 4, which every status line reports
    // as "muted: Out4".
    m.SetMute(3, 1);
    return m;
}

// What the healthy units hold (a partial document), and one that differs in two values.
const char* const kHealthy =
    R"({"inputs": {"InA": {"gain_db": -9.5}}, "outputs": {"Out4": {"gain_db": -5.5, "mute": true}}})";
// InA agrees with the unit, but the two other values do not: the unit has Out2 unmuted where this
// wants it muted, and Out4 at -5.5 dB where this wants -3.0. These are the two differences that
// check lists and apply sends.
const char* const kDiffers =
    R"({"inputs": {"InA": {"gain_db": -9.5}},
        "outputs": {"Out2": {"mute": true}, "Out4": {"gain_db": -3.0, "mute": true}}})";

// One entry of the units file: name is both the unit's name in the file and the key of its
// emulator in sims, faults are the emulator's own command-line options, and expect is the file
// name written as the unit's expect, which startUnits writes into the same folder as units.json.
struct Emulator {
    QString name;
    QStringList faults;
    QString expect;
};

// The units in file order: the silent one first, so that its late end shows the order kept.
const std::vector<Emulator> kUnits = {
    {QStringLiteral("SILENT"),
     {QStringLiteral("--silent-after"), QStringLiteral("0")},
     QStringLiteral("healthy.json")},
    {QStringLiteral("HEALTHY"), {}, QStringLiteral("healthy.json")},
    {QStringLiteral("DROP"),
     {QStringLiteral("--close-after"), QStringLiteral("3")},
     QStringLiteral("healthy.json")},
    {QStringLiteral("DIFFERS"), {}, QStringLiteral("differs.json")},
};

} // namespace

// Each test starts its own emulator processes and writes a units file naming them. It then runs
// the tool as a program and checks three things: the report lines, the exit code, and the frames
// each emulator logged.
class TestCliUnits : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Emulators keyed by name; a std::map, so run() waits on them in name order, not start order.
    // Clearing the map ends their processes.
    std::map<QString, std::unique_ptr<SimProcess>> sims;
    // Every emulator stores these two user presets, which is why each backup reports "2 stored
    // presets".
    const std::map<int, LXover> stored = {{11, showState()},
                                          {30, presetWithSettings(4, QStringLiteral("Late"))}};

    QString path(const QString& name) const { return dir->filePath(name); }

    // Writes a test file, creating any missing folders first, so that nested names such as
    // "show/A.total" can be written.
    void writeFile(const QString& name, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // An emulator holding the show state and the stored presets, with its faults.
    void startSim(const QString& name, const QStringList& faults = {}) {
        // A fresh core each call, so every emulator starts from the same stored presets and live
        // state.
        UnitCore core;
        for (const auto& [n, m] : stored)
            core.storeUserPreset(n, stateImageOf(m));
        core.live() = showState();
        // One state file per emulator name, so emulators started in the same test never share or
        // overwrite a state file.
        const QString state = path(name + QStringLiteral(".state"));
        QFile f(state);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(core.saveState());
        f.close();
        auto sim =
            std::make_unique<SimProcess>(QStringList{QStringLiteral("--state"), state} + faults);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        // A second start under the same name would replace, and so end, the earlier emulator.
        sims[name] = std::move(sim);
    }

    // The form the tool prints after a unit's name, host and port joined by a colon.
    QString address(const QString& name) const {
        return QStringLiteral("127.0.0.1:%1").arg(sims.at(name)->port());
    }

    // The four emulators and the units file naming them, with both expect documents.
    void startUnits() {
        writeFile(QStringLiteral("healthy.json"), kHealthy);
        writeFile(QStringLiteral("differs.json"), kDiffers);
        QJsonArray units;
        // Emulators start in kUnits order and units.json lists them in the same order, so SILENT
        // is the first unit in the file.
        for (const Emulator& e : kUnits) {
            startSim(e.name, e.faults);
            units.append(QJsonObject{{QStringLiteral("name"), e.name},
                                     {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                     {QStringLiteral("port"), int(sims[e.name]->port())},
                                     {QStringLiteral("expect"), e.expect}});
        }
        writeFile(QStringLiteral("units.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("units"), units}}).toJson());
    }

    // Counts how often a note appears in the emulator's log so far; the log grows while the
    // emulator runs.
    static int notes(const SimProcess& sim, const char* note) {
        return sim.logText().count(QLatin1String(note));
    }

    // Runs the tool; then waits until every emulator has seen each link it took closed, so
    // that its log holds all it received (it is a process of its own).
    CliRun run(const QStringList& args) {
        // Runs the tool and then waits. A link has left once the emulator logged it disconnected,
        // or logged a later link replacing it. So all links have left when those two notes
        // together reach the number of connects.
        const CliRun r = CliRun::of(args);
        for (const auto& [name, sim] : sims) {
            const auto allLeft = [&] {
                return notes(*sim, "client disconnected") + notes(*sim, "replaces the current") >=
                       notes(*sim, "client connected");
            };
            // Waits up to 10 seconds per emulator; on timeout it only warns, and the frame checks
            // that follow then see a shorter log.
            if (!QTest::qWaitFor(allLeft, 10000))
                qWarning("%s did not see the tool leave", qPrintable(name));
        }
        return r;
    }

    // Every --units run reads the same units.json in the test folder, so a test that rewrites that
    // file changes what later runs see.
    CliRun units(const QStringList& args) {
        return run(QStringList{QStringLiteral("--units"), path(QStringLiteral("units.json"))} +
                   args);
    }

    CliRun single(const QString& name, const QStringList& args) {
        // A single-unit run names the emulator by port only; this is the run the --units runs are
        // compared against.
        return run(QStringList{QStringLiteral("--port"), QString::number(sims.at(name)->port())} +
                   args);
    }

    // The report's lines with runs of blanks as one, so the columns' padding does not matter.
    static QStringList lines(const QString& text) {
        QStringList out;
        // simplified() trims the line and turns each run of whitespace into one space. Empty lines
        // are dropped, so a list of lines holds only report lines and the summary.
        for (const QString& l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out << l.simplified();
        return out;
    }

    // What the emulator received since it had received `from` frames.
    Frames framesSince(const QString& name, std::size_t from) const {
        const Frames all = sims.at(name)->receivedFrames();
        // from is clamped to the log's size, so asking past the end gives an empty list instead of
        // an iterator beyond end().
        return Frames(all.begin() + qint64(std::min(from, all.size())), all.end());
    }

    // A single run of the same command against the same unit puts exactly the frames on the
    // wire that the unit's part of the --units run did.
    void sameAsASingleRun(const QString& name, const QStringList& command) {
        // Each test starts every emulator fresh, so everything it received so far is the earlier
        // --units run's part; the single run is compared against exactly that.
        const Frames served = sims.at(name)->receivedFrames();
        // More than fifteen frames, so the unit was really reached and the comparison is not
        // between two empty logs.
        QVERIFY(served.size() > 15); // at least the connect sequence
        const CliRun alone = single(name, command);
        QCOMPARE(alone.exitCode, 0);
        // The frames after the --units run's part are the single run's. They must equal the
        // --units part frame for frame and in the same order.
        QCOMPARE(framesSince(name, served.size()), served);
    }

    // A status or check line for a unit whose link failed: name, address, "not reached:" and a
    // reason containing why.
    void notReached(const QString& line, const QString& name, const char* why) {
        QVERIFY2(line.startsWith(name + QLatin1Char(' ') + address(name) +
                                 QStringLiteral(" not reached: ")),
                 qPrintable(line));
        QVERIFY2(line.contains(QLatin1String(why)), qPrintable(line));
    }

    // The same as notReached for backup and apply, whose lines say "failed:" instead.
    void failed(const QString& line, const QString& name, const char* why) {
        QVERIFY2(
            line.startsWith(name + QLatin1Char(' ') + address(name) + QStringLiteral(" failed: ")),
            qPrintable(line));
        QVERIFY2(line.contains(QLatin1String(why)), qPrintable(line));
    }

  private slots:
    // A new temporary folder per test, so files from one test never reach the next.
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        // The emulators are stopped while the folder holding their state files still exists; the
        // folder goes after.
        sims.clear();
        dir.reset();
    }

    void statusGivesEachUnitsLineInTheFilesOrder() {
        startUnits();
        const CliRun r = units({QStringLiteral("status")});
        // Any unit not reached makes the exit code 2, even though HEALTHY is as expected.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const QStringList l = lines(r.out);
        // Four unit lines in the file's order and one summary line. SILENT ends last but is still
        // printed first.
        QCOMPARE(l.size(), 5);
        notReached(l[0], QStringLiteral("SILENT"), "stopped answering");
        QCOMPARE(l[1], QStringLiteral("HEALTHY %1 reached: U01 Show, muted: Out4, bypass off, "
                                      "as expected")
                           .arg(address(QStringLiteral("HEALTHY"))));
        notReached(l[2], QStringLiteral("DROP"), "closed the connection");
        QCOMPARE(l[3], QStringLiteral("DIFFERS %1 reached: U01 Show, muted: Out4, bypass off, "
                                      "2 differences")
                           .arg(address(QStringLiteral("DIFFERS"))));
        // The counts add up to the four units: SILENT and DROP are the two not reached.
        QCOMPARE(l[4], QStringLiteral("4 units: 1 as expected, 1 differs, 2 not reached"));
        sameAsASingleRun(QStringLiteral("HEALTHY"), {QStringLiteral("status")});
        sameAsASingleRun(QStringLiteral("DIFFERS"), {QStringLiteral("status")});
    }

    void statusJsonIsOneArrayOfTheChosenUnits() {
        startUnits();
        // --only keeps the file's order, whatever order it names the units in.
        const CliRun r = units({QStringLiteral("--only"), QStringLiteral("drop,HEALTHY"),
                                QStringLiteral("status"), QStringLiteral("--json")});
        // DROP is chosen and not reached, so the exit code is 2.
        QCOMPARE(r.exitCode, 2);
        QJsonParseError e;
        const QJsonArray a = QJsonDocument::fromJson(r.out.toUtf8(), &e).array();
        QVERIFY2(e.error == QJsonParseError::NoError, qPrintable(r.out));
        QCOMPARE(a.size(), 2);
        const QJsonObject healthy = a[0].toObject();
        QCOMPARE(healthy.value(QStringLiteral("name")).toString(), QStringLiteral("HEALTHY"));
        QCOMPARE(healthy.value(QStringLiteral("port")).toInt(),
                 int(sims[QStringLiteral("HEALTHY")]->port()));
        QCOMPARE(healthy.value(QStringLiteral("reached")).toBool(), true);
        QCOMPARE(healthy.value(QStringLiteral("currentPreset")).toInt(), 11);
        QCOMPARE(healthy.value(QStringLiteral("currentPresetLabel")).toString(),
                 QStringLiteral("U01"));
        QCOMPARE(healthy.value(QStringLiteral("presetName")).toString(), QStringLiteral("Show"));
        QCOMPARE(healthy.value(QStringLiteral("mutedOutputs")).toArray(),
                 QJsonArray{QStringLiteral("Out4")});
        QCOMPARE(healthy.value(QStringLiteral("bypass")).toBool(), false);
        QCOMPARE(healthy.value(QStringLiteral("asExpected")).toBool(), true);
        QCOMPARE(healthy.value(QStringLiteral("differences")).toInt(), 0);
        // An unreached unit still gets an object in the array, with reached false and the reason
        // as text.
        const QJsonObject drop = a[1].toObject();
        QCOMPARE(drop.value(QStringLiteral("name")).toString(), QStringLiteral("DROP"));
        QCOMPARE(drop.value(QStringLiteral("reached")).toBool(), false);
        QVERIFY(drop.value(QStringLiteral("reason"))
                    .toString()
                    .contains(QStringLiteral("closed the connection")));
        // The summary goes to stderr, so the standard output stays one document.
        QCOMPARE(r.err.trimmed(), QStringLiteral("2 units: 1 as expected, 1 not reached"));
        // SILENT is not chosen by --only, so the tool never connects to it.
        QCOMPARE(notes(*sims[QStringLiteral("SILENT")], "client connected"), 0);
    }

    void checkListsTheDifferencesPerUnit() {
        startUnits();
        const CliRun r = units({QStringLiteral("check")});
        QCOMPARE(r.exitCode, 2);
        const QStringList l = lines(r.out);
        // SILENT, HEALTHY and DROP each take one line. DIFFERS takes a header and one line per
        // difference. The summary comes last.
        QCOMPARE(l.size(), 7);
        notReached(l[0], QStringLiteral("SILENT"), "stopped answering");
        QCOMPARE(l[1], QStringLiteral("HEALTHY %1 as expected").arg(address("HEALTHY")));
        notReached(l[2], QStringLiteral("DROP"), "closed the connection");
        QCOMPARE(
            l[3],
            QStringLiteral("DIFFERS %1 2 differences (unit | expect):").arg(address("DIFFERS")));
        // Each difference is shown as the unit's value, then the expect's value.
        QCOMPARE(l[4], QStringLiteral("Out2.mute: false | true"));
        QCOMPARE(l[5], QStringLiteral("Out4.gain_db: -5.5 | -3.0"));
        QCOMPARE(l[6], QStringLiteral("4 units: 1 as expected, 1 differs, 2 not reached"));
        // A check of a unit puts on the wire what a single diff of the unit against the same
        // expect puts there.
        sameAsASingleRun(QStringLiteral("HEALTHY"),
                         {QStringLiteral("diff"), QStringLiteral("unit"), path("healthy.json")});

        // The exit code sums up the units chosen: 0 all as expected, 1 one differs.
        const CliRun same =
            units({QStringLiteral("--only"), QStringLiteral("HEALTHY"), QStringLiteral("check")});
        QCOMPARE(same.exitCode, 0);
        QCOMPARE(lines(same.out).last(), QStringLiteral("1 unit: 1 as expected"));
        const CliRun differs = units(
            {QStringLiteral("--only"), QStringLiteral("HEALTHY,DIFFERS"), QStringLiteral("check")});
        // With DIFFERS chosen and nothing unreached, the exit code is 1. Exit code 2 is kept for
        // units not reached.
        QCOMPARE(differs.exitCode, 1);
        QCOMPARE(lines(differs.out).last(), QStringLiteral("2 units: 1 as expected, 1 differs"));
    }

    void backupWritesEachUnitsFile() {
        startUnits();
        // The backup folder is made beforehand; backing up into a folder that does not exist is
        // refused.
        QVERIFY(QDir().mkpath(path(QStringLiteral("show"))));
        const CliRun r = units({QStringLiteral("backup"), path(QStringLiteral("show"))});
        QCOMPARE(r.exitCode, 2);
        const QStringList l = lines(r.out);
        QCOMPARE(l.size(), 5);
        failed(l[0], QStringLiteral("SILENT"), "stopped answering");
        // Each unit's file is named after the unit with .total added, and is written into the
        // given folder.
        QCOMPARE(l[1], QStringLiteral("HEALTHY %1 backed up 2 stored presets to %2")
                           .arg(address("HEALTHY"), path(QStringLiteral("show/HEALTHY.total"))));
        failed(l[2], QStringLiteral("DROP"), "closed the connection");
        QCOMPARE(l[3], QStringLiteral("DIFFERS %1 backed up 2 stored presets to %2")
                           .arg(address("DIFFERS"), path(QStringLiteral("show/DIFFERS.total"))));
        QCOMPARE(l[4], QStringLiteral("4 units: 2 backed up, 2 failed"));
        // Only the two units reached have a file. The names are sorted, so DIFFERS.total comes
        // first.
        QCOMPARE(QDir(path(QStringLiteral("show"))).entryList(QDir::Files),
                 (QStringList{QStringLiteral("DIFFERS.total"), QStringLiteral("HEALTHY.total")}));

        // The file is the one a single backup of the unit writes, and so are the frames.
        sameAsASingleRun(QStringLiteral("HEALTHY"),
                         {QStringLiteral("backup"), path(QStringLiteral("alone.total"))});
        QFile alone(path(QStringLiteral("alone.total")));
        QFile served(path(QStringLiteral("show/HEALTHY.total")));
        QVERIFY(alone.open(QIODevice::ReadOnly) && served.open(QIODevice::ReadOnly));
        // The --units backup and the single backup of the same unit give byte-equal files.
        QCOMPARE(served.readAll(), alone.readAll());

        // Again: the files exist, so nothing is contacted until --force is given.
        const int connects = notes(*sims[QStringLiteral("HEALTHY")], "client connected");
        const CliRun again = units({QStringLiteral("backup"), path(QStringLiteral("show"))});
        QCOMPARE(again.exitCode, 2);
        QVERIFY2(again.err.contains(QStringLiteral("HEALTHY: ")) &&
                     again.err.contains(QStringLiteral("add --force")),
                 qPrintable(again.err));
        QCOMPARE(notes(*sims[QStringLiteral("HEALTHY")], "client connected"), connects);
        // With only the reachable units chosen and --force given, both files are replaced and the
        // exit code is 0.
        const CliRun forced = units({QStringLiteral("--only"), QStringLiteral("HEALTHY,DIFFERS"),
                                     QStringLiteral("backup"), path(QStringLiteral("show")),
                                     QStringLiteral("--force")});
        QCOMPARE(forced.exitCode, 0);
        QCOMPARE(lines(forced.out).last(), QStringLiteral("2 units: 2 backed up"));
    }

    void applySendsEachUnitItsExpect() {
        startUnits();
        // A fault-free emulator in the same state as DIFFERS but absent from units.json, so the
        // --units run never reaches it.
        startSim(QStringLiteral("REFERENCE")); // as DIFFERS was, served alone
        const CliRun r = units({QStringLiteral("apply")});
        QCOMPARE(r.exitCode, 2);
        const QStringList l = lines(r.out);
        QCOMPARE(l.size(), 7);
        failed(l[0], QStringLiteral("SILENT"), "stopped answering");
        // A unit already as expected is sent nothing and is counted "as expected", not "applied".
        QCOMPARE(l[1],
                 QStringLiteral("HEALTHY %1 as expected: nothing sent").arg(address("HEALTHY")));
        failed(l[2], QStringLiteral("DROP"), "closed the connection");
        QCOMPARE(l[3], QStringLiteral("DIFFERS %1 applied:").arg(address("DIFFERS")));
        // In apply's lines the arrow points from the unit's old value to the expect's value.
        QCOMPARE(l[4], QStringLiteral("Out2.mute: false → true"));
        QCOMPARE(l[5], QStringLiteral("Out4.gain_db: -5.5 → -3.0"));
        QCOMPARE(l[6], QStringLiteral("4 units: 1 as expected, 1 applied, 2 failed"));

        const CliRun alone =
            single(QStringLiteral("REFERENCE"),
                   {QStringLiteral("apply"), path(QStringLiteral("differs.json"))});
        QCOMPARE(alone.exitCode, 0);
        // Each of the two emulators received exactly one run. So their whole logs must match: the
        // --units apply and a single apply of the same expect send the same frames.
        QCOMPARE(sims[QStringLiteral("DIFFERS")]->receivedFrames(),
                 sims[QStringLiteral("REFERENCE")]->receivedFrames());
        sameAsASingleRun(QStringLiteral("HEALTHY"),
                         {QStringLiteral("apply"), path(QStringLiteral("healthy.json"))});

        const CliRun after =
            units({QStringLiteral("--only"), QStringLiteral("DIFFERS"), QStringLiteral("check")});
        // After the apply DIFFERS holds its expect, so a check of it alone exits 0.
        QCOMPARE(after.exitCode, 0);
    }

    // Three units share one emulator's address. Even with --jobs 3 the tool keeps one link open
    // there at a time.
    void unitsBehindOneAddressTakeTurns() {
        startSim(QStringLiteral("BUS"));
        QJsonArray list;
        for (const char* name : {"A", "B", "C"})
            list.append(QJsonObject{{QStringLiteral("name"), QLatin1String(name)},
                                    {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                    {QStringLiteral("port"), int(sims["BUS"]->port())}});
        writeFile(QStringLiteral("units.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("units"), list}}).toJson());
        const CliRun r =
            units({QStringLiteral("--jobs"), QStringLiteral("3"), QStringLiteral("status")});
        // These units have no expect, so each is counted "reached" instead of "as expected", and
        // the exit code is 0.
        QCOMPARE(r.exitCode, 0);
        const QStringList l = lines(r.out);
        QCOMPARE(l.size(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(l[i].contains(QStringLiteral(" reached: U01 Show")), qPrintable(l[i]));
        QCOMPARE(l[3], QStringLiteral("3 units: 3 reached"));
        // One link at a time: none replaced another.
        QCOMPARE(notes(*sims["BUS"], "client connected"), 3);
        // A link that was opened while another was still open would be logged as replacing it;
        // none is.
        QCOMPARE(notes(*sims["BUS"], "replaces the current one"), 0);
    }

    void aUnitThatRefusesTheLinkStopsNoOther() {
        startSim(QStringLiteral("HEALTHY"));
        // The port is taken and then released, so nothing listens on it when the tool tries to
        // connect.
        QTcpServer closed; // a port nothing listens on any more
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const int nobody = closed.serverPort();
        closed.close();
        QJsonArray list;
        list.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("REFUSES")},
                                {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                {QStringLiteral("port"), nobody}});
        list.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("HEALTHY")},
                                {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                {QStringLiteral("port"), int(sims["HEALTHY"]->port())}});
        writeFile(QStringLiteral("units.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("units"), list}}).toJson());
        const CliRun r = units({QStringLiteral("status")});
        // A single refused unit makes the exit code 2, and HEALTHY is still reached and reported
        // after it.
        QCOMPARE(r.exitCode, 2);
        const QStringList l = lines(r.out);
        QCOMPARE(l.size(), 3);
        QVERIFY2(l[0].startsWith(QStringLiteral("REFUSES 127.0.0.1:%1 not reached: Could not "
                                                "connect to 127.0.0.1:%1")
                                     .arg(nobody)),
                 qPrintable(l[0]));
        // HEALTHY has no expect here, so its line ends after the bypass state.
        QCOMPARE(l[1], QStringLiteral("HEALTHY %1 reached: U01 Show, muted: Out4, bypass off")
                           .arg(address(QStringLiteral("HEALTHY"))));
        QCOMPARE(l[2], QStringLiteral("2 units: 1 reached, 1 not reached"));
    }

    void refusedBeforeAnyUnitIsContacted_data() {
        // file is the text of units.json, with %1 replaced by emulator A's port just before the
        // file is written.
        QTest::addColumn<QString>("file"); // %1: the emulator's port
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("says");
        const QString a = QStringLiteral(R"({"name": "A", "host": "127.0.0.1", "port": %1})");
        const auto list = [](const QStringList& entries) {
            return QStringLiteral(R"({"units": [%1]})").arg(entries.join(QStringLiteral(", ")));
        };
        const QStringList status{QStringLiteral("status")};
        // arg() with two values fills both markers in one pass. %1 gets the literal text "%1", so
        // the port can still be put in later, and %2 gets the expect file name.
        const auto withExpect = [&](const char* expect) {
            return list({QStringLiteral(R"({"name": "A", "host": "127.0.0.1", "port": %1, )"
                                        R"("expect": "%2"})")
                             .arg(QStringLiteral("%1"), QLatin1String(expect))});
        };
        // The document ends in the middle, so it is not JSON at all.
        QTest::newRow("bad JSON") << QStringLiteral(R"({"units": [{"name": "A", )") << status
                                  << "units.json: not JSON";
        QTest::newRow("no list") << QStringLiteral(R"({"unit": []})") << status
                                 << R"(units.json: needs {"units": [...]})";
        QTest::newRow("empty list") << list({}) << status << "units.json: lists no units";
        QTest::newRow("not an object")
            << list({a, QStringLiteral("5")}) << status << "unit 2: not an object";
        QTest::newRow("no host") << list({a, QStringLiteral(R"({"name": "B", "port": %1})")})
                                 << status << "unit 2 (B): no host";
        QTest::newRow("no name") << list({QStringLiteral(R"({"host": "127.0.0.1"})")}) << status
                                 << "unit 1: no name";
        // The third entry repeats the first, and the message names both positions.
        QTest::newRow("two units with one name")
            << list({a, QStringLiteral(R"({"name": "B", "host": "127.0.0.1"})"), a}) << status
            << "unit 3 (A): the name is also unit 1 (A)'s";
        // Names are compared without regard to case. Hosts that differ do not make two names
        // distinct.
        QTest::newRow("names apart only in case")
            << list({a, QStringLiteral(R"({"name": "a", "host": "127.0.0.2"})")}) << status
            << "unit 2 (a): the name is also unit 1 (A)'s";
        QTest::newRow("name with a slash")
            << list({QStringLiteral(R"({"name": "FOH/L", "host": "127.0.0.1"})")}) << status
            << "unit 1 (FOH/L): the name";
        // 70000 is above 65535, the largest port.
        QTest::newRow("port out of range")
            << list({QStringLiteral(R"({"name": "A", "host": "127.0.0.1", "port": 70000})")})
            << status << "unit 1 (A): port needs a whole number 1..65535";
        // A port given as text is refused even when it holds a valid number.
        QTest::newRow("port as text")
            << list({QStringLiteral(R"({"name": "A", "host": "127.0.0.1", "port": "5000"})")})
            << status << "unit 1 (A): port needs";
        QTest::newRow("another unit address")
            << list(
                   {QStringLiteral(R"({"name": "A", "host": "127.0.0.1", "port": %1, "unit": 2})")})
            << status << "unit 1 (A): unit 2: only unit address 1";
        // "expected" is close to the field "expect" but is not it, and is refused as an unknown
        // field.
        QTest::newRow("unknown field")
            << list({QStringLiteral(R"({"name": "A", "host": "127.0.0.1", "expected": "a.json"})")})
            << status << "unit 1 (A): unknown field \"expected\"";
        // missing.json is never written, so this expect names a file that does not exist.
        QTest::newRow("expect missing")
            << withExpect("missing.json") << status << "unit 1 (A): expect missing.json";
        QTest::newRow("expect damaged")
            << withExpect("bad.json") << status << "unit 1 (A): expect bad.json";
        QTest::newRow("expect a damaged single")
            << withExpect("bad.single") << status << "unit 1 (A): expect bad.single";
        // "show" exists only as the folder that holds show/A.total, so this expect names a folder.
        QTest::newRow("expect a folder")
            << withExpect("show") << status << "unit 1 (A): expect show is a folder";
        // The command line is checked as strictly.
        QTest::newRow("--only an unknown unit")
            << list({a})
            << QStringList{QStringLiteral("--only"), QStringLiteral("A,Z"),
                           QStringLiteral("status")}
            << "--only: no unit is named \"Z\"";
        // Zero jobs is refused, as the message shows.
        QTest::newRow("--jobs 0") << list({a})
                                  << QStringList{QStringLiteral("--jobs"), QStringLiteral("0"),
                                                 QStringLiteral("status")}
                                  << "--jobs needs a number";
        QTest::newRow("--port with --units")
            << list({a})
            << QStringList{QStringLiteral("--port"), QStringLiteral("5000"),
                           QStringLiteral("status")}
            << "--port cannot be given with --units";
        QTest::newRow("a single-unit command")
            << list({a}) << QStringList{QStringLiteral("recall"), QStringLiteral("U01")}
            << "\"recall\" is not a command for several units";
        // %dir stands for the test folder and is replaced in both the command and the message.
        QTest::newRow("backup into a missing folder")
            << list({a}) << QStringList{QStringLiteral("backup"), QStringLiteral("%dir/nowhere")}
            << "backup: the folder";
        // show/A.total is written for every row, so without --force the backup must refuse to
        // replace it.
        QTest::newRow("backup over a file")
            << list({a}) << QStringList{QStringLiteral("backup"), QStringLiteral("%dir/show")}
            << "A: %dir/show/A.total exists; add --force to replace it";
        // Per the message, the unit named "A.total" gets the backup file A.total in the folder,
        // the same file as unit A's.
        QTest::newRow("backup: two names, one file")
            << list({a, QStringLiteral(R"({"name": "A.total", "host": "127.0.0.2"})")})
            << QStringList{QStringLiteral("backup"), QStringLiteral("%dir")}
            << "A.total: its backup file %dir/A.total is another unit's too";
    }

    void refusedBeforeAnyUnitIsContacted() {
        QFETCH(QString, file);
        QFETCH(QStringList, command);
        QFETCH(QString, says);
        // A is started for every row, even where units.json lacks its port, so any connection the
        // tool made would be logged.
        startSim(QStringLiteral("A"));
        const QString port = QString::number(sims["A"]->port());
        // The fetched copy of the row is edited in place, and the port is put in before the file
        // is written.
        writeFile(QStringLiteral("units.json"), file.replace(QStringLiteral("%1"), port).toUtf8());
        // A gain of 40 dB on Out1: the document that the "expect damaged" row names.
        writeFile(QStringLiteral("bad.json"), R"({"outputs": {"Out1": {"gain_db": 40}}})");
        // A short text followed by 100 zero bytes: the file that the "expect a damaged single" row
        // names.
        writeFile(QStringLiteral("bad.single"), "****XOV418File**" + QByteArray(100, '\0'));
        // Creates the show folder, so that "expect a folder" has a folder to name and "backup over
        // a file" has a file to refuse to replace.
        writeFile(QStringLiteral("show/A.total"), "an earlier backup");
        for (QString& word : command)
            word.replace(QStringLiteral("%dir"), dir->path());
        says.replace(QStringLiteral("%dir"), dir->path());
        const CliRun r = units(command);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        QVERIFY2(r.err.startsWith(QStringLiteral("zendrio-cli: ")) && r.err.contains(says),
                 qPrintable(r.err));
        // The refusal is a single line on stderr; nothing more follows it.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        // No row opened any link, even the rows whose units.json names A's real port.
        QCOMPARE(notes(*sims["A"], "client connected"), 0);
    }
};

// Runs the tests with a core application and no GUI; qWaitFor relies on its event loop while the
// emulators' logs are read.
QTEST_GUILESS_MAIN(TestCliUnits)
#include "test_cli_units.moc"
