// zendrio-cli's settings commands run as a program against the unit emulator: get (of the
// unit and of a file), set of one parameter of each family, apply, diff and help. What reached
// the unit is read from the emulator's frame log and from its state file once it has ended.
#include "EmulatorState.h"
#include "Lxover.h"
#include "PresetFiles.h"
#include "SimProcess.h"
#include "UnitCore.h"
#include "UnitSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <set>

namespace {

// What one run of the tool left behind. exitCode stays -1 if the tool is still running after the
// time limit or ends by a crash.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The codes of the commands that change a parameter (those set and apply send).
const std::set<int> kParameterCodes = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                       0x0F, 0x10, 0x11, 0x14, 0x15};

// One parameter command as the emulator received it: the command code and the bytes between the
// code and the frame's trailer.
struct Frame {
    int code;
    QByteArray payload;
};

// Keeps the low 8 bits of each value, so 255 gives 0xFF and a value of 256 would give 0; expected
// payloads are written as plain decimal lists.
QByteArray bytes(std::initializer_list<int> v) {
    QByteArray out;
    for (int b : v)
        out.append(char(uint8_t(b)));
    return out;
}

// The live state the emulator starts with: factory preset F00 with a few values of its own.
LXover liveModel() {
    // Factory preset 0 first, so every parameter the calls below leave alone has a known value.
    LXover m;
    m.LoadFactoryPreset(0);
    m.presetNumber = 12;
    m.SetPresetName(QStringLiteral("LIVE1"));
    m.SetGain(2, 62);      // Out1 -9.0 dB
    m.SetGain(5, 78);      // Out4 -1.0 dB
    m.SetDelay(1, 0, 200); // Out1 4.167 ms
    m.SetMixSource(0, 2);  // Out1 Sum1
    m.SetMute(1, 1);       // Out2 muted
    m.SetDelayUnit(1, 2);  // outputs in ft
    m.SetPeq(0, 0, 2, PeqBand{170, 31, 35, 0, 0});
    m.SetXover(0, XoverParams{200, 300, 9, 0});
    m.SetLimiter(0, LimiterParams{14, 10, 75, 122});
    return m;
}

} // namespace

// Each test starts a fresh emulator on a state of its own, runs the built tool (path in
// ZENDRIO_CLI) as a separate process, and checks its exit code and its output text against what
// the emulator logged and kept.
class TestSettingsCli : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Null in tests that need no unit. cli() then passes no --port.
    std::unique_ptr<SimProcess> sim;

    QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }

    // Writes the given model as the emulator's saved state through UnitCore, then starts the
    // emulator on that state file with any extra fault options appended. Because QVERIFY returns
    // from this void function on failure, a failed write or start leaves sim unset or not running,
    // and the calling test fails at once.
    void startSim(const LXover& live = liveModel(), const QStringList& faults = {}) {
        UnitCore core;
        core.live() = live;
        QFile f(path("unit.state"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(core.saveState());
        f.close();
        sim = std::make_unique<SimProcess>(
            QStringList{QStringLiteral("--state"), path("unit.state")} + faults);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }

    // Runs the tool to its end and gathers its exit code and both output streams. It waits for the
    // emulator to log the tool's departure only if this run made a new connection, so runs that
    // never reach the unit pay no wait.
    Run cli(const QStringList& args) {
        QProcess p;
        QStringList all;
        if (sim) all << QStringLiteral("--port") << QString::number(sim->port());
        all << args;
        // Counts how often a phrase appears in the emulator's log so far. With no emulator every
        // count is 0, and the waits below are skipped.
        const auto notes = [this](const char* note) {
            return sim ? sim->logText().count(QLatin1String(note)) : 0;
        };
        // Taken before the start, so the check below can tell a connection from this run apart
        // from those of earlier runs in the same test.
        const int connectsBefore = notes("client connected");
        p.start(qEnvironmentVariable("ZENDRIO_CLI"), all);
        Run r;
        // Two minutes at most. A tool still running then leaves the Run at its defaults: exit code
        // -1 and empty output.
        if (!p.waitForFinished(120000)) return r;
        // The emulator is a process of its own: what it received is all in its log once it
        // has seen the tool leave, which on a loaded machine may be a moment after the tool
        // ended.
        const auto allLeft = [&] {
            // A connection that ends either by a disconnect or by being replaced by a newer one
            // counts as gone. Example: 2 connects, 1 disconnect and 1 replacement make 2 >= 2, so
            // every client has left.
            return notes("client disconnected") + notes("replaces the current one") >=
                   notes("client connected");
        };
        if (notes("client connected") > connectsBefore && !QTest::qWaitFor(allLeft, 5000))
            qWarning("the emulator did not see the tool leave");
        // A crash gives -1, so it never matches an expected 0, 1 or 2.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The parameter commands the emulator received, in order.
    std::vector<Frame> parameterFrames() const {
        std::vector<Frame> out;
        for (const auto& f : sim->receivedFrames()) {
            // The code sits at index 5 and the payload starts at 6. The last three bytes are left
            // out, so a frame needs at least 9 bytes. Example: a 12-byte frame yields a 3-byte
            // payload (12 - 9). Frames with other codes, such as those of the connect sequence,
            // are skipped.
            if (f.size() < 9 || !kParameterCodes.count(f[5])) continue;
            out.push_back(
                {f[5], QByteArray(reinterpret_cast<const char*>(f.data() + 6), int(f.size() - 9))});
        }
        return out;
    }

    void writeFile(const char* name, const QByteArray& content) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

  private slots:
    // A new temporary folder for each test, so state files and documents never carry over between
    // tests.
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        // The emulator goes first, before the folder holding its state file is removed.
        sim.reset();
        dir.reset();
    }

    // get --json holds every parameter of the emulator's state, in the installer's units.
    void getJsonIsTheUnitsState() {
        startSim();
        const Run r = cli({QStringLiteral("get"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // Stops the emulator and reads the state it saved, so the comparison is with what the unit
        // really held and not with liveModel().
        const auto unit = emulatorAfterStop(*sim, path("unit.state"));
        QVERIFY(unit);
        const UnitSettings::DocumentReading doc = UnitSettings::ReadDocument(r.out.toUtf8());
        QVERIFY2(doc.ok, qPrintable(doc.errors.join('\n')));
        QVERIFY(doc.notes.isEmpty());
        const Settings want = UnitSettings::FromModel(unit->live(), UnitSettings::Scope::Live);
        // Equal sizes plus a match at every path of the wanted set show that both sets hold the
        // same paths with the same values. at() would throw on a path the document lacks.
        QCOMPARE(doc.settings.size(), want.size());
        for (const auto& [place, value] : want)
            QVERIFY2(doc.settings.at(place) == value, qPrintable(UnitSettings::PathText(place)));
        // A few values as the description of the unit gives them.
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonObject out1 = o["outputs"].toObject()["Out1"].toObject();
        QCOMPARE(out1["gain_db"].toDouble(), -9.0);
        QCOMPARE(out1["delay_ms"].toDouble(), 4.167);
        QCOMPARE(out1["source"].toString(), QStringLiteral("Sum1"));
        QCOMPARE(out1["highpass"].toObject()["slope"].toString(),
                 QStringLiteral("Bessel -24dB/oct"));
        QCOMPARE(out1["highpass"].toObject()["freq_hz"].toDouble(), 2010.0);
        QCOMPARE(out1["limiter"].toObject()["threshold_db"].toDouble(), -29.0);
        QCOMPARE(out1["limiter"].toObject()["ratio"].toString(), QStringLiteral("1:15"));
        QCOMPARE(o["outputs"].toObject()["Out2"].toObject()["mute"].toBool(), true);
        QCOMPARE(o["delay_unit"].toString(), QStringLiteral("ms/ft"));
        QCOMPARE(o["preset"].toObject()["label"].toString(), QStringLiteral("U02"));
        QCOMPARE(o["preset"].toObject()["name"].toString(), QStringLiteral("LIVE1"));
    }

    void getLines() {
        startSim();
        const Run r = cli({QStringLiteral("get")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        // One line per known parameter path, with no header or trailer lines.
        QCOMPARE(lines.size(), int(UnitSettings::Paths().size()));
        QVERIFY(lines.contains(QStringLiteral("Out1.gain_db = -9.0")));
        QVERIFY(lines.contains(QStringLiteral("InA.eq.3.freq_hz = 1000.0")));
        QVERIFY(lines.contains(QStringLiteral("Out2.mute = true")));
    }

    // get --from reads a single-preset file with no unit: what the file holds, names included.
    void getFromFile() {
        // Channel 4 is Out3 here, the output the checks below read the name from.
        LXover m = liveModel();
        m.SetChannelName(4, QStringLiteral("Mid L"));
        writeFile("hall.single", PresetFiles::SingleFileBytes(m));
        const Run r = cli({QStringLiteral("get"), QStringLiteral("--from"), path("hall.single"),
                           QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonObject out3 = o["outputs"].toObject()["Out3"].toObject();
        QCOMPARE(out3["name"].toString(), QStringLiteral("Mid L"));
        QVERIFY(!out3.contains("mute")); // a file carries no mutes
        QVERIFY(!o.contains("bypass"));
        QCOMPARE(o["outputs"].toObject()["Out1"].toObject()["gain_db"].toDouble(), -9.0);
        QCOMPARE(o["preset"].toObject()["label"].toString(), QStringLiteral("U02"));
        // Every parameter the file carries, as a load puts it into a model.
        LXover loaded;
        loaded.DecodeSingleImage(m.BuildSingleImage());
        const UnitSettings::DocumentReading doc = UnitSettings::ReadDocument(r.out.toUtf8());
        QVERIFY(doc.ok);
        // Decoding the file's image gives what a load would hold. Among the per-channel paths, the
        // only differences allowed are those under a "name" key. Anything left after the regex
        // filter fails the check.
        QVERIFY(UnitSettings::Differences(
                    doc.settings, UnitSettings::FromModel(loaded, UnitSettings::Scope::File))
                    .filter(QRegularExpression(QStringLiteral("^(InA|InB|Out\\d)\\.(?!name)")))
                    .isEmpty());

        // Content that is not a preset at all must give exit 2 and nothing on standard output.
        writeFile("short.single", QByteArray("not a preset"));
        const Run bad =
            cli({QStringLiteral("get"), QStringLiteral("--from"), path("short.single")});
        QCOMPARE(bad.exitCode, 2);
        QVERIFY(bad.out.isEmpty());
    }

    // Exit codes: 0 when both sides agree, 1 with one "path: left | right" line per difference, 2
    // on trouble. "unit" names the live unit. Any other word is a file in the test folder.
    void diff_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        // A file written from the very model the emulator starts with must agree with the unit.
        QTest::newRow("unit and its own file") << "unit"
                                               << "same.single" << 0 << QStringList{};
        QTest::newRow("a band differs")
            << "unit"
            << "band.single" << 1 << QStringList{"Out2.eq.3.gain_db: 0.0 | -4.5"};
        QTest::newRow("a name differs")
            << "name.json"
            << "unit" << 1 << QStringList{"Out1.name: \"Front\" | \"OutPut1\""};
        QTest::newRow("a mute differs")
            << "unit"
            << "mute.json" << 1 << QStringList{"Out2.mute: true | false"};
        QTest::newRow("two files")
            << "same.single"
            << "band.single" << 1 << QStringList{"Out2.eq.3.gain_db: 0.0 | -4.5"};
        QTest::newRow("unit and itself") << "unit"
                                         << "unit" << 0 << QStringList{};
        // A gain of 99 dB is out of range, so the document is refused instead of compared.
        QTest::newRow("bad document") << "unit"
                                      << "bad.json" << 2 << QStringList{};
        // Never written, so the tool cannot read it.
        QTest::newRow("missing file") << "unit"
                                      << "missing.json" << 2 << QStringList{};
    }
    // Every row writes all of the files and starts the emulator, so either operand can name any of
    // them.
    void diff() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        const LXover live = liveModel();
        writeFile("same.single", PresetFiles::SingleFileBytes(live));
        LXover band = live;
        PeqBand pb = band.GetPeq(1, 1, 2);
        pb.gainIndex = 15; // -4.5 dB
        band.SetPeq(1, 1, 2, pb);
        writeFile("band.single", PresetFiles::SingleFileBytes(band));
        writeFile("name.json", R"({"outputs": {"Out1": {"name": "Front", "gain_db": -9}}})");
        writeFile("mute.json", R"({"outputs": {"Out2": {"mute": false}}})");
        writeFile("bad.json", R"({"outputs": {"Out1": {"gain_db": 99}}})");
        startSim(live);
        auto operand = [this](const QString& w) {
            return w == QLatin1String("unit") ? w : dir->filePath(w);
        };
        const Run r = cli({QStringLiteral("diff"), operand(a), operand(b)});
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), lines);
        // Standard error carries text only when the run fails (exit 2). A difference alone, exit
        // 1, writes nothing there.
        QCOMPARE(r.err.isEmpty(), exitCode != 2);
    }

    // Comparing with the unit while no unit answers must count as trouble (exit 2) and say why on
    // standard error.
    void diffWithoutUnit() {
        writeFile("same.single", PresetFiles::SingleFileBytes(liveModel()));
        // The port was just free on loopback and is now closed, so a connection to it is refused
        // at once instead of timing out.
        QTcpServer closed; // a port nobody answers on once closed
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // No emulator runs, so cli() adds no --port. The host and port are given here instead.
        const Run r = cli({QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--port"), QString::number(port), QStringLiteral("diff"),
                           QStringLiteral("unit"), path("same.single")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
    }

    // One parameter of every family reaches the unit with exactly one command.
    void setOneOfEachFamily_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("gain") << "InA.gain_db"
                              << "6" << 0x0B << bytes({0, 92});
        QTest::newRow("mute") << "Out3.mute"
                              << "true" << 0x0F << bytes({2, 255});
        QTest::newRow("polarity") << "Out2.polarity_inverted"
                                  << "true" << 0x10 << bytes({1, 255});
        QTest::newRow("source") << "Out6.source"
                                << "Sum2" << 0x14 << bytes({5, 3});
        QTest::newRow("delay") << "Out1.delay_ms"
                               << "1360" << 0x0C << bytes({2, 255, 0});
        QTest::newRow("delay unit") << "delay_unit"
                                    << "ms/ft" << 0x15 << bytes({1, 2});
        QTest::newRow("band frequency") << "InB.eq.8.freq_hz"
                                        << "977.2" << 0x08 << bytes({1, 7, 24, 0, 169, 35, 0, 0});
        QTest::newRow("band gain") << "InB.eq.8.gain_db"
                                   << "-12" << 0x08 << bytes({1, 7, 0, 1, 18, 35, 0, 0});
        QTest::newRow("band q") << "Out1.eq.1.q"
                                << "0.4" << 0x08 << bytes({2, 0, 24, 0, 72, 0, 0, 0});
        QTest::newRow("band type") << "Out1.eq.1.type"
                                   << "high shelf" << 0x08 << bytes({2, 0, 24, 0, 72, 35, 2, 0});
        QTest::newRow("band bypass") << "Out1.eq.2.bypass"
                                     << "true" << 0x08 << bytes({2, 1, 24, 0, 101, 35, 0, 1});
        QTest::newRow("high-pass slope") << "Out3.highpass.slope"
                                         << "Butterworth -12dB/oct" << 0x0D << bytes({2, 0, 0, 3});
        QTest::newRow("low-pass frequency") << "Out6.lowpass.freq_hz"
                                            << "1000" << 0x11 << bytes({5, 0, 170, 0});
        QTest::newRow("limiter threshold") << "Out2.limiter.threshold_db"
                                           << "-10" << 0x09 << bytes({1, 0, 0, 0, 0, 160});
        QTest::newRow("limiter ratio") << "Out2.limiter.ratio"
                                       << "Limit" << 0x09 << bytes({1, 99, 0, 0, 0, 180});
        QTest::newRow("limiter release") << "Out2.limiter.release_ms"
                                         << "999" << 0x09 << bytes({1, 0, 0, 3, 231, 180});
        QTest::newRow("whole-unit bypass") << "bypass"
                                           << "true" << 0x0A << bytes({255});
    }
    // Each row sets one path and expects exactly one parameter frame with the given code and
    // payload bytes, then reads the value back with get.
    void setOneOfEachFamily() {
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        // Started from the plain factory preset, not liveModel(), so the expected payloads hold
        // factory values in the fields the change leaves alone.
        LXover start;
        start.LoadFactoryPreset(0);
        startSim(start);
        const Run r = cli({QStringLiteral("set"), path, value});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(r.out.startsWith(path + QStringLiteral(": ")));
        const std::vector<Frame> frames = parameterFrames();
        QCOMPARE(int(frames.size()), 1);
        QCOMPARE(frames[0].code, code);
        QCOMPARE(frames[0].payload, payload);
        // The unit keeps the value: get reads back what was set.
        const Run after = cli({QStringLiteral("get")});
        // The value as the tool stores it after snapping to a step, printed the way get prints it,
        // so a snapped value still matches.
        const int p = UnitSettings::FindPath(path);
        const UnitSettings::Reading want =
            UnitSettings::Read(p, UnitSettings::ArgumentValue(p, value));
        QVERIFY(after.out.split('\n').contains(UnitSettings::PathText(p) + " = " +
                                               UnitSettings::ValueText(p, want.value)));
    }

    // The unit closes the link after the connect sequence's fifteen frames and one more: set
    // stops at the first change that cannot be sent, lists only the changes that went out and
    // exits 1 saying how far it got.
    void setOnALinkThatClosesSaysHowFarItGot() {
        // Fifteen frames of the connect sequence plus one, so at most one change can get through
        // before the emulator closes the link.
        LXover start;
        start.LoadFactoryPreset(0);
        startSim(start, {QStringLiteral("--close-after"), QStringLiteral("16")});
        const Run r = cli({QStringLiteral("set"), QStringLiteral("Out1.gain_db"), QStringLiteral("-3"),
                           QStringLiteral("Out2.gain_db"), QStringLiteral("-4"),
                           QStringLiteral("Out3.gain_db"), QStringLiteral("-5")});
        QCOMPARE(r.exitCode, 1);
        const QRegularExpression said(
            QStringLiteral("The link closed after ([0-9]) of 3 changes; the unit holds only the "
                           "changes listed\\."));
        const QRegularExpressionMatch m = said.match(r.err);
        QVERIFY2(m.hasMatch(), qPrintable(r.err));
        const int done = m.captured(1).toInt();
        // The exact count depends on timing. Any count below 3 is accepted, as long as the output
        // and the frames agree with it.
        QVERIFY(done < 3);
        // Each change that went out prints one "old → new" line, so their count must equal the
        // number the message gives.
        QCOMPARE(int(r.out.count(QStringLiteral(" → "))), done);
        // Only one frame fits after the connect sequence.
        QVERIFY(int(parameterFrames().size()) <= 1);
    }

    // A value between the unit's steps is snapped to the nearest step, shown as "asked → stored",
    // and the snapped value is sent.
    void setSnapsAndSays() {
        startSim();
        const Run r = cli(
            {QStringLiteral("set"), QStringLiteral("InA.eq.2.freq_hz"), QStringLiteral("1005")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("InA.eq.2.freq_hz: 1005 → 1000 Hz")),
                 qPrintable(r.out));
        const std::vector<Frame> frames = parameterFrames();
        QCOMPARE(int(frames.size()), 1);
        // Only the first five payload bytes are compared: the band address and the snapped
        // frequency. The rest keep the band's other values.
        QCOMPARE(frames[0].payload.mid(0, 5), bytes({0, 1, 24, 0, 170}));
    }

    // Every row must end with exit 2, the given reason on standard error, and no parameter frame
    // at all.
    void setRefusesAndSendsNothing_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("reason");
        QTest::newRow("out of range") << QStringList{"Out1.gain_db", "13"} << "out of range";
        // The first pair is valid on its own, yet nothing is sent. The tool checks every pair
        // before it sends any of them.
        QTest::newRow("one of two out of range")
            << QStringList{"Out2.gain_db", "-3", "Out1.limiter.threshold_db", "3"}
            << "out of range";
        QTest::newRow("unknown path") << QStringList{"Out7.gain_db", "0"} << "unknown path";
        QTest::newRow("wrong type") << QStringList{"Out2.mute", "yes"} << "expects true or false";
        QTest::newRow("name") << QStringList{"Out1.name", "Sub"} << "cannot be set";
        QTest::newRow("value missing") << QStringList{"Out1.gain_db"} << "pairs";
        // Each frequency is in range alone. Only the pair together is refused, so the check runs
        // across pairs of one channel.
        QTest::newRow("high-pass above low-pass")
            << QStringList{"Out1.highpass.freq_hz", "20160", "Out1.lowpass.freq_hz", "1000"}
            << "above the low-pass";
    }
    void setRefusesAndSendsNothing() {
        QFETCH(QStringList, words);
        QFETCH(QString, reason);
        startSim();
        const Run r = cli(QStringList{QStringLiteral("set")} + words);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        // Parameter frames only: the tool may still connect and read the unit before it refuses.
        QVERIFY(parameterFrames().empty());
    }

    // Out1's value equals the unit's, so it yields no frame. Only the two real changes are sent.
    void applyTwoChanges() {
        startSim();
        // Out4 at -1.0 dB becomes -6.5; Out2 unmuted; Out1's gain is what the unit holds.
        writeFile("venue.json", R"({"outputs": {"Out4": {"gain_db": -6.5}, "Out2": {"mute": false},
                                    "Out1": {"gain_db": -9.0}}})");
        const Run r = cli({QStringLiteral("apply"), path("venue.json")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Out4.gain_db: -1.0 → -6.5")), qPrintable(r.out));
        const std::vector<Frame> frames = parameterFrames();
        QCOMPARE(int(frames.size()), 2);
        // The mute command comes before the gain command, although the document names Out4 first.
        QCOMPARE(frames[0].code, 0x0F);
        QCOMPARE(frames[0].payload, bytes({1, 0}));
        QCOMPARE(frames[1].code, 0x0B);
        QCOMPARE(frames[1].payload, bytes({5, 67}));
    }

    // Round trip: a document made by get and applied back to the same unit must find nothing to
    // change.
    void applyOfGetSendsNothing() {
        startSim();
        const Run got = cli({QStringLiteral("get"), QStringLiteral("--json")});
        QCOMPARE(got.exitCode, 0);
        // Saved as it was printed, with no change, so any difference found would come from reading
        // or writing the document.
        writeFile("unit.json", got.out.toUtf8());
        const Run r = cli({QStringLiteral("apply"), path("unit.json")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("Nothing to change")));
        QVERIFY(parameterFrames().empty());
    }

    // A single-preset file differing from the unit only in Out4's gain must send that one gain
    // command and nothing else.
    void applyOfASingleFileSendsOnlyItsDifferences() {
        startSim();
        LXover file = liveModel();
        file.SetGain(5, 67); // Out4 -1.0 dB becomes -6.5
        writeFile("venue.single", PresetFiles::SingleFileBytes(file));
        const Run r = cli({QStringLiteral("apply"), path("venue.single")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Out4.gain_db: -1.0 → -6.5")), qPrintable(r.out));
        const std::vector<Frame> frames = parameterFrames();
        QCOMPARE(int(frames.size()), 1);
        QCOMPARE(frames[0].code, 0x0B);
        QCOMPARE(frames[0].payload, bytes({5, 67}));
    }

    // A file that cannot be read as a preset must be refused with its path named, before any
    // contact with the unit.
    void applyRefusesADamagedSingleFile() {
        startSim();
        writeFile("short.single", QByteArray("****XOV418File**") + QByteArray(200, '\0'));
        const Run r = cli({QStringLiteral("apply"), path("short.single")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(path("short.single")), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("nothing was sent")));
        // Nothing in the emulator's log shows a connection, so the file was checked before the
        // tool reached the unit.
        QCOMPARE(sim->logText().count(QStringLiteral("client connected")), 0);
    }

    // Bad documents must be refused whole with exit 2, by both apply and diff. Nothing goes to
    // standard output and no parameter frame is sent.
    void refusesABadDocument_data() {
        QTest::addColumn<QString>("command"); // apply FILE, or diff unit FILE
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        QTest::newRow("out of range")
            << "apply" << QByteArray(R"({"outputs": {"Out4": {"gain_db": -6.5}, "Out5": {"delay_ms": 2000}}})")
            << "Out5.delay_ms";
        // Each of these documents, read with the last of two keys winning, holds values the
        // emulator's state lacks (Out4 at -6.5 dB, Out3 muted), so a reader that let a repeated
        // key through would send them (apply) or report a difference (diff exits 1).
        const QByteArray outputsTwice =
            R"({"outputs": {"Out1": {"gain_db": -3.0}}, "outputs": {"Out4": {"gain_db": -6.5}}})";
        QTest::newRow("apply: outputs twice")
            << "apply" << outputsTwice
            << R"(the document: the key "outputs" is given twice (both on line 1))";
        QTest::newRow("diff: outputs twice")
            << "diff" << outputsTwice
            << R"(the document: the key "outputs" is given twice (both on line 1))";
        QTest::newRow("Out1 twice in outputs")
            << "apply"
            << QByteArray(R"({"outputs": {"Out1": {"gain_db": -9.0},
                                          "Out1": {"gain_db": -6.5}, "Out3": {"mute": true}}})")
            << R"(outputs: the key "Out1" is given twice (lines 1 and 2))";
        QTest::newRow("gain_db twice")
            << "apply"
            << QByteArray("{\"outputs\": {\"Out4\": {\"gain_db\": -1.0,\n\n\"gain_db\": -6.5}}}")
            << R"(outputs.Out4: the key "gain_db" is given twice (lines 1 and 3))";
        // Keys are matched without regard to case, so GAIN_DB counts as a repeat of gain_db.
        QTest::newRow("gain_db beside GAIN_DB")
            << "apply" << QByteArray(R"({"outputs": {"Out4": {"gain_db": -6.5, "GAIN_DB": -1.0}}})")
            << R"(outputs.Out4: the key "GAIN_DB" repeats "gain_db" (both on line 1))";
    }
    // Each row's document goes to bad.json, and the row's command decides whether it is applied or
    // compared with the unit.
    void refusesABadDocument() {
        QFETCH(QString, command);
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        startSim();
        writeFile("bad.json", json);
        // diff is always run against the live unit, so only the document can cause the refusal.
        const Run r = command == QLatin1String("apply")
                          ? cli({QStringLiteral("apply"), path("bad.json")})
                          : cli({QStringLiteral("diff"), QStringLiteral("unit"), path("bad.json")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        if (command == QLatin1String("apply"))
            QVERIFY2(r.err.contains(QStringLiteral("nothing was sent")), qPrintable(r.err));
        // Compared with an empty string: not even a heading may be printed before the refusal.
        QCOMPARE(r.out, QString());
        QVERIFY(parameterFrames().empty());
    }

    // Help needs no unit. An unknown topic exits 2 with empty standard output.
    void help_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("help set") << QStringList{"help", "set"} << 0
                                  << "example: zendrio-cli set Out1.gain_db";
        QTest::newRow("help diff") << QStringList{"help", "diff"} << 0 << "2 on trouble";
        QTest::newRow("help") << QStringList{"help"} << 0 << "apply FILE.json";
        // An empty text is contained in any output, so this row's real check is the empty-output
        // comparison below.
        QTest::newRow("help of nothing") << QStringList{"help", "nope"} << 2 << "";
    }
    // Runs with no emulator, so the tool is given no --port.
    void help() {
        QFETCH(QStringList, words);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        const Run r = cli(words);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.out.contains(text), qPrintable(r.out));
        // Help text goes to standard output only on success. A failed help writes nothing there.
        QCOMPARE(r.out.isEmpty(), exitCode != 0);
    }
};

QTEST_GUILESS_MAIN(TestSettingsCli)
#include "test_settings_cli.moc"
