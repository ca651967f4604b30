// The settings as text: paths, values read in the installer's units against the step tables
// (snapped with a note, or refused with the reason), the document and its lines, documents
// read back, differences, and the changes and commands that bring a unit to a document.
#include "ModelFill.h"
#include "UnitSettings.h"

#include <QJsonValue>
#include <QtTest>

namespace {

// FindPath gives a negative index for a path it does not know, as the paths test shows, so a
// settings count on that index is then zero.
int place(const char* path) {
    return UnitSettings::FindPath(QString::fromLatin1(path));
}

// Builds an expected payload from plain numbers; each value goes through uint8_t, so 255 becomes
// the byte 0xFF whatever the signedness of char.
QByteArray bytes(std::initializer_list<int> v) {
    QByteArray out;
    for (int b : v)
        out.append(char(uint8_t(b)));
    return out;
}

// Copies a command's payload into a QByteArray so QCOMPARE can set it beside a payload made by
// bytes().
QByteArray payloadOf(const LCmd& c) {
    return QByteArray(reinterpret_cast<const char*>(c.payload.data()), int(c.payload.size()));
}

// A model as a unit holds it after factory preset F00, with a few values of its own.
LXover baseModel() {
    // Several tests start from this model. The lines and documentLayout rows expect its values,
    // such as the name "LIVE1" and the number 12, so changing any of these three calls changes
    // what they expect.
    LXover m;
    m.LoadFactoryPreset(0);
    m.SetPresetName(QStringLiteral("LIVE1"));
    m.presetNumber = 12;
    return m;
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows that the slot of the same
// name reads with QFETCH.
class TestUnitSettings : public QObject {
    Q_OBJECT
  private slots:
    // The refused rows mark the edges of the path table: no band 6 on outputs and no band 9 on
    // inputs, no band 0, no mute or limiter on inputs, no Out7, and no path that stops at a group
    // such as highpass.
    void paths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("known");
        QTest::newRow("output gain") << "Out1.gain_db" << true;
        // Lookup ignores case: this mixed-case spelling must still be found.
        QTest::newRow("any case") << "out6.LIMITER.release_ms" << true;
        QTest::newRow("input band 8") << "InB.eq.8.bypass" << true;
        QTest::newRow("preset name") << "preset.name" << true;
        QTest::newRow("output band 6") << "Out1.eq.6.q" << false;
        QTest::newRow("input band 9") << "InA.eq.9.q" << false;
        QTest::newRow("band 0") << "InA.eq.0.q" << false;
        QTest::newRow("input mute") << "InA.mute" << false;
        QTest::newRow("input limiter") << "InA.limiter.ratio" << false;
        QTest::newRow("output 7") << "Out7.gain_db" << false;
        QTest::newRow("group only") << "Out1.highpass" << false;
    }
    // PathText writes a path in its own case, so both sides are lower-cased before they are
    // compared.
    void paths() {
        QFETCH(QString, path);
        QFETCH(bool, known);
        const int p = UnitSettings::FindPath(path);
        QCOMPARE(p >= 0, known);
        if (known) QCOMPARE(UnitSettings::PathText(p).toLower(), path.toLower());
    }

    // Values read for a path: the step they land on (from the step tables), the text the
    // document writes, and the note or the refusal.
    void readValue_data() {
        // step and text are checked only when Read accepts the value; message is then the whole
        // note, and on a refusal it need only appear within the error.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("given");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // the whole note, or a part of the refusal

        // 1005 Hz is not on a step; it lands on step 170, which the document writes as 1000.0, and
        // the note gives the value as given, an arrow and the value kept, with its unit.
        QTest::newRow("freq snapped")
            << "InA.eq.3.freq_hz" << QJsonValue(1005) << true << 170 << "1000.0"
            << "InA.eq.3.freq_hz: 1005 → 1000 Hz";
        // The nearest step can lie above the value given: 2000 lands on step 200, written 2010.0.
        QTest::newRow("freq to 2010")
            << "Out2.eq.1.freq_hz" << QJsonValue(2000) << true << 200 << "2010.0"
            << "Out2.eq.1.freq_hz: 2000 → 2010 Hz";
        // A value written exactly as the document writes a step reads with no note.
        QTest::newRow("freq on a step")
            << "InB.eq.1.freq_hz" << QJsonValue(977.2) << true << 169 << "977.2"
            << "";
        // Step 0 and step 300 are the two ends of the frequency table; the high-pass and low-pass
        // paths read against it as the band paths do.
        QTest::newRow("lowest freq")
            << "Out1.highpass.freq_hz" << QJsonValue(19.7) << true << 0 << "19.7"
            << "";
        QTest::newRow("highest freq")
            << "Out1.lowpass.freq_hz" << QJsonValue(20160) << true << 300 << "20160.0"
            << "";
        // A value past either end of a table is refused, not snapped to the end step.
        QTest::newRow("freq below") << "InA.eq.1.freq_hz" << QJsonValue(19.6) << false << 0 << ""
                                    << "out of range";
        QTest::newRow("freq above")
            << "Out1.lowpass.freq_hz" << QJsonValue(20200) << false << 0 << ""
            << "out of range";
        // Gain runs from -40 dB at step 0 to 12 dB at step 104, 0.5 dB a step: step 73 is -40 + 73
        // × 0.5 = -3.5.
        QTest::newRow("gain on a step")
            << "Out1.gain_db" << QJsonValue(-3.5) << true << 73 << "-3.5"
            << "";
        // -3.3 lies 0.2 from -3.5 and 0.3 from -3.0, so it snaps down to step 73.
        QTest::newRow("gain snapped") << "Out1.gain_db" << QJsonValue(-3.3) << true << 73 << "-3.5"
                                      << "Out1.gain_db: -3.3 → -3.5 dB";
        QTest::newRow("gain top") << "InB.gain_db" << QJsonValue(12) << true << 104 << "12.0"
                                  << "";
        QTest::newRow("gain bottom") << "InB.gain_db" << QJsonValue(-40) << true << 0 << "-40.0"
                                     << "";
        // The refusal for a gain names the value and the whole range with its unit.
        QTest::newRow("gain above") << "Out1.gain_db" << QJsonValue(12.5) << false << 0 << ""
                                    << "12.5 is out of range (-40 .. 12 dB)";
        // A text given where a number is expected is refused, and the text is quoted back in the
        // error.
        QTest::newRow("gain as text") << "Out1.gain_db" << QJsonValue("loud") << false << 0 << ""
                                      << "expects a number, not \"loud\"";
        // The note writes the snapped value without the trailing ".0" that the document text
        // keeps: "6" against "6.0".
        QTest::newRow("band gain") << "InB.eq.2.gain_db" << QJsonValue(6.2) << true << 36 << "6.0"
                                   << "InB.eq.2.gain_db: 6.2 → 6 dB";
        QTest::newRow("band gain above")
            << "InB.eq.2.gain_db" << QJsonValue(12.1) << false << 0 << ""
            << "out of range";
        // Q has no unit, so its note ends at the number.
        QTest::newRow("q snapped") << "InA.eq.1.q" << QJsonValue(2.95) << true << 35 << "3.0"
                                   << "InA.eq.1.q: 2.95 → 3";
        QTest::newRow("q on a step") << "Out4.eq.5.q" << QJsonValue(0.42) << true << 1 << "0.42"
                                     << "";
        QTest::newRow("q top") << "Out4.eq.5.q" << QJsonValue(128) << true << 100 << "128.0"
                               << "";
        QTest::newRow("q below") << "Out4.eq.5.q" << QJsonValue(0.3) << false << 0 << ""
                                 << "out of range";
        // Delays are written with three decimals; 4.167 must land on step 200 and 0.021 on step 1.
        QTest::newRow("delay of 200 samples")
            << "Out1.delay_ms" << QJsonValue(4.167) << true << 200 << "4.167"
            << "";
        QTest::newRow("delay of one sample")
            << "InA.delay_ms" << QJsonValue(0.021) << true << 1 << "0.021"
            << "";
        // 0.01 ms lies below half of step 1's 0.021 ms, so it snaps to step 0, written "0.0".
        QTest::newRow("delay snapped") << "InA.delay_ms" << QJsonValue(0.01) << true << 0 << "0.0"
                                       << "InA.delay_ms: 0.01 → 0 ms";
        // Step 65280 is the longest delay; anything past 1360 ms is refused.
        QTest::newRow("delay longest")
            << "Out6.delay_ms" << QJsonValue(1360) << true << 65280 << "1360.0"
            << "";
        QTest::newRow("delay too long") << "Out6.delay_ms" << QJsonValue(1360.1) << false << 0 << ""
                                        << "out of range";
        // Threshold also moves 0.5 dB a step. Step 122 is -29.0 in the lines test and step 160 is
        // -10, 19 dB over 38 steps, so step 180 is 0 dB and anything above 0 is refused.
        QTest::newRow("threshold")
            << "Out1.limiter.threshold_db" << QJsonValue(-10) << true << 160 << "-10.0"
            << "";
        QTest::newRow("threshold snapped")
            << "Out1.limiter.threshold_db" << QJsonValue(-10.2) << true << 160 << "-10.0"
            << "Out1.limiter.threshold_db: -10.2 → -10 dB";
        QTest::newRow("threshold above 0")
            << "Out1.limiter.threshold_db" << QJsonValue(0.5) << false << 0 << ""
            << "out of range";
        // For attack and release the step equals the milliseconds, and both are written as whole
        // numbers without a decimal.
        QTest::newRow("attack") << "Out2.limiter.attack_ms" << QJsonValue(10) << true << 10 << "10"
                                << "";
        QTest::newRow("attack too long")
            << "Out2.limiter.attack_ms" << QJsonValue(200) << false << 0 << ""
            << "out of range";
        QTest::newRow("release longest")
            << "Out2.limiter.release_ms" << QJsonValue(999) << true << 999 << "999"
            << "";
        QTest::newRow("release too long")
            << "Out2.limiter.release_ms" << QJsonValue(1000) << false << 0 << ""
            << "out of range";
        // Ratios are chosen from a list by their text: "1:15" is step 14, "1:99" step 98 and
        // "Limit" step 99, the last one. A text not in the list is refused.
        QTest::newRow("ratio") << "Out1.limiter.ratio" << QJsonValue("1:15") << true << 14
                               << "\"1:15\""
                               << "";
        QTest::newRow("ratio 1:99")
            << "Out1.limiter.ratio" << QJsonValue("1:99") << true << 98 << "\"1:99\""
            << "";
        QTest::newRow("ratio limit")
            << "Out1.limiter.ratio" << QJsonValue("Limit") << true << 99 << "\"Limit\""
            << "";
        QTest::newRow("ratio 1:100")
            << "Out1.limiter.ratio" << QJsonValue("1:100") << false << 0 << ""
            << "is none of";
        // A list kind accepts only a JSON string, even when the number could name an entry.
        QTest::newRow("ratio as number")
            << "Out1.limiter.ratio" << QJsonValue(15) << false << 0 << ""
            << "expects a text";
        QTest::newRow("slope") << "Out3.highpass.slope" << QJsonValue("Butterworth -12dB/oct")
                               << true << 3 << "\"Butterworth -12dB/oct\""
                               << "";
        // Slope texts match with case and runs of blanks ignored, and are written back in the
        // table's own spelling.
        QTest::newRow("slope loosely")
            << "Out3.highpass.slope" << QJsonValue(" butterworth  -12dB/OCT") << true << 3
            << "\"Butterworth -12dB/oct\""
            << "";
        QTest::newRow("slope without blank")
            << "Out2.lowpass.slope" << QJsonValue("Link/Riley -24dB/oct") << true << 10
            << "\"Link/Riley -24dB/oct\""
            << "";
        QTest::newRow("bypass slope")
            << "Out2.lowpass.slope" << QJsonValue("BYPASS") << true << 0 << "\"BYPASS\""
            << "";
        QTest::newRow("no such slope")
            << "Out2.lowpass.slope" << QJsonValue("Bessel -13dB/oct") << false << 0 << ""
            << "is none of";
        // A switch takes only a JSON boolean; the text "true" is refused.
        QTest::newRow("mute") << "Out2.mute" << QJsonValue(true) << true << 1 << "true"
                              << "";
        QTest::newRow("mute as text") << "Out2.mute" << QJsonValue("true") << false << 0 << ""
                                      << "expects true or false";
        // Sources are a list: step 3 is Sum2, and a name that is not in the list is refused.
        QTest::newRow("source") << "Out1.source" << QJsonValue("Sum2") << true << 3 << "\"Sum2\""
                                << "";
        QTest::newRow("no such source") << "Out1.source" << QJsonValue("InC") << false << 0 << ""
                                        << "is none of";
        QTest::newRow("band type")
            << "InA.eq.1.type" << QJsonValue("low shelf") << true << 1 << "\"low shelf\""
            << "";
        QTest::newRow("no such type") << "InA.eq.1.type" << QJsonValue("notch") << false << 0 << ""
                                      << "is none of";
        // Delay units are a list of texts; "ms/ft" is a single entry at step 2.
        QTest::newRow("delay unit") << "delay_unit" << QJsonValue("ft") << true << 8 << "\"ft\""
                                    << "";
        QTest::newRow("delay units apart")
            << "delay_unit" << QJsonValue("ms/ft") << true << 2 << "\"ms/ft\""
            << "";
        QTest::newRow("no such unit") << "delay_unit" << QJsonValue("km") << false << 0 << ""
                                      << "is none of";
        // Channel names are limited to 8 characters, so the 9 of "Subwoofer" is refused.
        QTest::newRow("long channel name")
            << "Out1.name" << QJsonValue("Subwoofer") << false << 0 << ""
            << "longer than 8";
        QTest::newRow("object for a number")
            << "InA.gain_db" << QJsonValue(QJsonObject{}) << false << 0 << ""
            << "expects a number, not an object";
    }
    // A refusal begins with the path as written in the row and ": ", so errors can be traced to
    // their setting.
    void readValue() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, given);
        QFETCH(bool, ok);
        QFETCH(int, step);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const int p = UnitSettings::FindPath(path);
        QVERIFY(p >= 0);
        const UnitSettings::Reading r = UnitSettings::Read(p, given);
        QCOMPARE(r.ok, ok);
        if (ok) {
            QCOMPARE(r.value.step, step);
            QCOMPARE(UnitSettings::ValueText(p, r.value), text);
            QCOMPARE(r.note, message);
            QVERIFY(r.error.isEmpty());
        } else {
            QVERIFY2(r.error.startsWith(path + QStringLiteral(": ")), qPrintable(r.error));
            QVERIFY2(r.error.contains(message), qPrintable(r.error));
        }
    }

    // Every step of every numeric kind, written as the document writes it, reads back as the
    // same step without a note: a document from get applies as it stands.
    void everyStepReadsBack_data() {
        // last is the final step of each table, so the loop below covers every step of each kind,
        // list kinds included.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("last");
        QTest::newRow("gain") << "Out1.gain_db" << 104;
        QTest::newRow("band gain") << "InA.eq.1.gain_db" << 48;
        QTest::newRow("band freq") << "InA.eq.1.freq_hz" << 300;
        QTest::newRow("crossover freq") << "Out6.lowpass.freq_hz" << 300;
        QTest::newRow("q") << "Out2.eq.2.q" << 100;
        QTest::newRow("delay") << "InB.delay_ms" << 65280;
        QTest::newRow("threshold") << "Out3.limiter.threshold_db" << 180;
        QTest::newRow("attack") << "Out3.limiter.attack_ms" << 199;
        QTest::newRow("release") << "Out3.limiter.release_ms" << 999;
        QTest::newRow("ratio") << "Out3.limiter.ratio" << 99;
        QTest::newRow("slope") << "Out3.highpass.slope" << 20;
    }
    // Each step is written by ValueText and read again; any step whose text loses a digit, or
    // lands nearer another step, fails here.
    void everyStepReadsBack() {
        QFETCH(QString, path);
        QFETCH(int, last);
        const int p = UnitSettings::FindPath(path);
        for (int step = 0; step <= last; ++step) {
            const QString text = UnitSettings::ValueText(p, SettingValue{step, {}});
            // QJsonDocument parses only an object or array at top level, so the bare value is
            // wrapped in a one-element array and taken out again.
            const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]");
            const UnitSettings::Reading r = UnitSettings::Read(p, doc.array().at(0));
            QVERIFY2(r.ok && r.value.step == step && r.note.isEmpty(),
                     qPrintable(QStringLiteral("step %1 written %2: %3%4")
                                    .arg(step)
                                    .arg(text, r.error, r.note)));
        }
    }

    // ArgumentValue turns a command-line word into the JSON value that Read expects for the path's
    // kind.
    void argumentWords_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("number") << "Out1.gain_db"
                                << "-3.5" << QJsonValue(-3.5);
        // A word that does not parse as a number stays text, so Read later refuses it with
        // "expects a number".
        QTest::newRow("not a number") << "Out1.gain_db"
                                      << "-3,5" << QJsonValue("-3,5");
        QTest::newRow("switch") << "Out2.mute"
                                << "true" << QJsonValue(true);
        // Switch words match true or false in any case; any other word, such as "1", stays text.
        QTest::newRow("switch off") << "Out2.mute"
                                    << "False" << QJsonValue(false);
        QTest::newRow("not a switch") << "Out2.mute"
                                      << "1" << QJsonValue("1");
        // A text path keeps the whole word, blanks included.
        QTest::newRow("text") << "Out3.highpass.slope"
                              << "Butterworth -12dB/oct" << QJsonValue("Butterworth -12dB/oct");
    }
    void argumentWords() {
        QFETCH(QString, path);
        QFETCH(QString, word);
        QFETCH(QJsonValue, value);
        QCOMPARE(UnitSettings::ArgumentValue(UnitSettings::FindPath(path), word), value);
    }

    // The lines of a model whose values are set in steps, written in the installer's units.
    void lines_data() {
        // Each row is a line that Lines must produce, written as the path, " = " and the value
        // text the document uses.
        QTest::addColumn<QString>("line");
        QTest::newRow("preset") << "preset.label = \"U02\"";
        QTest::newRow("preset name") << "preset.name = \"LIVE1\"";
        QTest::newRow("delay unit") << "delay_unit = \"ms\"";
        QTest::newRow("gain") << "Out1.gain_db = -9.0";
        QTest::newRow("source") << "Out1.source = \"Sum1\"";
        QTest::newRow("delay") << "Out1.delay_ms = 4.167";
        QTest::newRow("input delay") << "InA.delay_ms = 0.0";
        QTest::newRow("band") << "InA.eq.3.freq_hz = 1000.0";
        QTest::newRow("band q") << "InA.eq.3.q = 3.0";
        QTest::newRow("band gain") << "InA.eq.3.gain_db = 3.5";
        QTest::newRow("band type") << "InA.eq.3.type = \"high shelf\"";
        QTest::newRow("high-pass") << "Out1.highpass.slope = \"Bessel -24dB/oct\"";
        QTest::newRow("high-pass freq") << "Out1.highpass.freq_hz = 2010.0";
        QTest::newRow("low-pass") << "Out1.lowpass.slope = \"BYPASS\"";
        QTest::newRow("threshold") << "Out1.limiter.threshold_db = -29.0";
        QTest::newRow("ratio") << "Out1.limiter.ratio = \"1:15\"";
        QTest::newRow("attack") << "Out1.limiter.attack_ms = 10";
        QTest::newRow("release") << "Out1.limiter.release_ms = 75";
        QTest::newRow("name") << "Out1.name = \"OutPut1\"";
        QTest::newRow("mute") << "Out2.mute = true";
        QTest::newRow("polarity") << "Out1.polarity_inverted = false";
    }
    // The lines test only checks that a line is present, so other lines and their order are not
    // checked here.
    void lines() {
        QFETCH(QString, line);
        LXover m = baseModel();
        // The rows expect these calls to show as Out1 gain -9.0, Out1 source Sum1, Out1 delay
        // 4.167, InA band 3, Out1's crossover and limiter, and Out2 muted.
        m.SetGain(2, 62);
        m.SetMixSource(0, 2);
        m.SetDelay(1, 0, 200);
        m.SetPeq(0, 0, 2, PeqBand{170, 31, 35, 2, 0});
        m.SetXover(0, XoverParams{200, 300, 9, 0});
        m.SetLimiter(0, LimiterParams{14, 10, 75, 122});
        m.SetMute(1, 1);
        // Live scope carries the preset label, the delay unit and the mutes, as the preset, delay
        // unit and mute rows need.
        QVERIFY2(UnitSettings::Lines(UnitSettings::FromModel(m, UnitSettings::Scope::Live))
                     .contains(line),
                 qPrintable(line));
    }

    // A file carries no whole-unit bypass, delay units or mutes; it carries its names.
    void fileSettings() {
        // A model is built into an image, and settings are read from that image, not from the
        // model.
        LXover m = fill::model();
        const Settings s = UnitSettings::FromSingleImage(m.BuildSingleImage());
        const QStringList lines = UnitSettings::Lines(s);
        // No mute line and no delay_unit line may appear, and the bypass index must be absent from
        // the settings.
        QVERIFY(!lines.filter(QStringLiteral("mute")).size());
        QVERIFY(!lines.filter(QStringLiteral("delay_unit")).size());
        QVERIFY(!s.count(place("bypass")));
        // The label and the names must come through the image.
        QVERIFY(lines.contains(QStringLiteral("preset.label = \"U27\"")));
        QVERIFY(lines.contains(QStringLiteral("preset.name = \"Stage Left 7\"")));
        QVERIFY(lines.contains(QStringLiteral("Out5.name = \"HiFreqL\"")));
        // Everything else as the model holds it.
        Settings live = UnitSettings::FromModel(m, UnitSettings::Scope::File);
        // Live and File scope differ only in what they leave out, so the image must give the same
        // lines, in the same order, as the model read with File scope.
        QCOMPARE(UnitSettings::Lines(s), UnitSettings::Lines(live));
    }

    // The document of a unit reads back as the same settings, with nothing snapped.
    void documentReadsBack() {
        // Reading a document back must keep every value without a note, which needs each written
        // value to land exactly on its step.
        const Settings s = UnitSettings::FromModel(fill::model(), UnitSettings::Scope::Live);
        const QByteArray doc = UnitSettings::Document(s);
        QVERIFY(!QJsonDocument::fromJson(doc).isNull());
        const UnitSettings::DocumentReading r = UnitSettings::ReadDocument(doc);
        QVERIFY2(r.ok, qPrintable(r.errors.join(QLatin1Char('\n'))));
        QVERIFY(r.notes.isEmpty());
        QCOMPARE(UnitSettings::Lines(r.settings), UnitSettings::Lines(s));
        // Live scope fills every path once, so the count read back equals the number of known
        // paths.
        QCOMPARE(r.settings.size(), UnitSettings::Paths().size());
    }

    void documentLayout() {
        // The document is one object: a preset object, a top-level bypass, and inputs and outputs
        // objects keyed by channel name.
        const QJsonObject o =
            QJsonDocument::fromJson(UnitSettings::Document(UnitSettings::FromModel(
                                        baseModel(), UnitSettings::Scope::Live)))
                .object();
        QCOMPARE(o.value("preset").toObject().value("number").toInt(), 12);
        QCOMPARE(o.value("preset").toObject().value("label").toString(), QStringLiteral("U02"));
        QCOMPARE(o.value("bypass"), QJsonValue(false));
        const QJsonObject inA = o.value("inputs").toObject().value("InA").toObject();
        QCOMPARE(inA.value("name").toString(), QStringLiteral("InPutA"));
        // Bands are a list in band order, 8 for an input and 5 for an output, so position 3 holds
        // band 4.
        QCOMPARE(inA.value("eq").toArray().size(), 8);
        // F00's input band 4 sits at step 170.
        QCOMPARE(inA.value("eq").toArray().at(3).toObject().value("freq_hz").toDouble(), 1000.0);
        const QJsonObject out6 = o.value("outputs").toObject().value("Out6").toObject();
        QCOMPARE(out6.value("eq").toArray().size(), 5);
        QCOMPARE(out6.value("source").toString(), QStringLiteral("InB"));
        QCOMPARE(out6.value("lowpass").toObject().value("freq_hz").toDouble(), 20160.0);
        QCOMPARE(out6.value("limiter").toObject().value("threshold_db").toDouble(), 0.0);
        // Exactly six outputs are written, Out1 to Out6.
        QCOMPARE(o.value("outputs").toObject().size(), 6);
    }

    void readDocument_data() {
        // lines is the exact list that Lines gives from what was read, in its order.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("problem"); // a part of the first refusal, empty when read
        QTest::addColumn<QStringList>("lines");
        // A document may hold only some settings; the settings read hold just those paths.
        QTest::newRow("one value") << QByteArray(R"({"outputs": {"Out4": {"gain_db": -6.5}}})")
                                   << "" << QStringList{"Out4.gain_db = -6.5"};
        // A band's number comes from its place in the list; null and {} fill the earlier places
        // without setting anything, and snapping 1005 to 1000.0 is a note, not an error.
        QTest::newRow("third band")
            << QByteArray(R"({"inputs": {"InA": {"eq": [null, {}, {"freq_hz": 1005}]}}})") << ""
            << QStringList{"InA.eq.3.freq_hz = 1000.0"};
        QTest::newRow("limiter")
            << QByteArray(
                   R"({"outputs": {"Out1": {"limiter": {"ratio": "Limit", "attack_ms": 5}}}})")
            << "" << QStringList{"Out1.limiter.ratio = \"Limit\"", "Out1.limiter.attack_ms = 5"};
        // An empty object is accepted and sets nothing.
        QTest::newRow("empty") << QByteArray("{}") << "" << QStringList{};
        // An unknown channel is named by where it stands in the document, here outputs.InA.
        QTest::newRow("input among outputs") << QByteArray(R"({"outputs": {"InA": {}}})")
                                             << "outputs.InA: unknown path" << QStringList{};
        // An unknown key inside a known channel is named as the path it would make, Out1.gain.
        QTest::newRow("unknown key") << QByteArray(R"({"outputs": {"Out1": {"gain": 1}}})")
                                     << "Out1.gain: unknown path" << QStringList{};
        // A ninth band is refused though the list holds only empty objects before it.
        QTest::newRow("ninth band")
            << QByteArray(R"({"inputs": {"InA": {"eq": [{},{},{},{},{},{},{},{},{"q": 1}]}}})")
            << "InA.eq.9: unknown path" << QStringList{};
        // One bad value refuses the whole document; Out2's valid gain does not make it ok.
        QTest::newRow("out of range")
            << QByteArray(R"({"outputs": {"Out1": {"gain_db": 20}, "Out2": {"gain_db": 0}}})")
            << "Out1.gain_db: 20 is out of range" << QStringList{};
        // A type error still names what was expected, here a boolean.
        QTest::newRow("wrong type")
            << QByteArray(R"({"bypass": "yes"})") << "expects true or false" << QStringList{};
        // A top-level array is refused as a whole, before any path is looked at.
        QTest::newRow("list") << QByteArray("[1, 2]") << "not a JSON object" << QStringList{};
        // Text that does not parse as JSON gives this refusal rather than a path error.
        QTest::newRow("broken") << QByteArray(R"({"bypass": )") << "not a settings document"
                                << QStringList{};
        // The tab inside the unit is dropped, so "m\t/ft" reads as the entry "m/ft".
        QTest::newRow("delay units apart, with a tab")
            << QByteArray(R"({"delay_unit": "m\t/ft"})") << "" << QStringList{"delay_unit = \"m/ft\""};
        // An accepted delay unit does not hide the gain refusal that follows it.
        QTest::newRow("delay units apart, gain out of range")
            << QByteArray(R"({"delay_unit": "m/ft", "outputs": {"Out1": {"gain_db": 13}}})")
            << "Out1.gain_db: 13 is out of range" << QStringList{};
        // A group that must be an object is refused by its own name when it is not.
        QTest::newRow("inputs not an object")
            << QByteArray(R"({"inputs": 3})") << "inputs: expects an object" << QStringList{};
    }
    void readDocument() {
        // A document is ok exactly when it has no errors; only the first error is matched.
        QFETCH(QByteArray, json);
        QFETCH(QString, problem);
        QFETCH(QStringList, lines);
        const UnitSettings::DocumentReading r = UnitSettings::ReadDocument(json);
        QCOMPARE(r.ok, problem.isEmpty());
        if (!problem.isEmpty()) {
            QVERIFY(!r.errors.isEmpty());
            QVERIFY2(r.errors.first().contains(problem), qPrintable(r.errors.join('\n')));
            return;
        }
        // Every value a read document holds must lie inside its kind's table; InRange checks each
        // by the kind of its path.
        QCOMPARE(UnitSettings::Lines(r.settings), lines);
        // What a read document holds is within the unit's ranges, each delay unit side apart.
        for (const auto& [place, value] : r.settings)
            QVERIFY(UnitSettings::InRange(UnitSettings::Paths()[std::size_t(place)].kind, value));
    }

    // A key given twice in one object, or one parameter written two ways, is refused with
    // where it is; the parser alone would keep one of the values without a word.
    void repeatedKeys_data() {
        // errors is the whole list expected, compared in order, so any extra error fails the row.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("outputs twice")
            << QByteArray(R"({"outputs": {"Out1": {"gain_db": -3.0}}, "outputs": {"Out2": {"gain_db": -6.0}}})")
            << QStringList{R"(the document: the key "outputs" is given twice (both on line 1))"};
        QTest::newRow("Out1 twice in outputs")
            << QByteArray("{\"outputs\": {\n \"Out1\": {\"gain_db\": -3.0},\n \"Out1\": {\"mute\": true}}}")
            << QStringList{R"(outputs: the key "Out1" is given twice (lines 2 and 3))"};
        QTest::newRow("gain_db twice")
            << QByteArray("{\"outputs\": {\"Out1\": {\r\n  \"gain_db\": -3.0,\r\n  \"gain_db\": -6.0}}}")
            << QStringList{R"(outputs.Out1: the key "gain_db" is given twice (lines 2 and 3))"};
        // Both keys survive the parser here, and both name Out1.gain_db.
        QTest::newRow("gain_db beside GAIN_DB")
            << QByteArray(R"({"outputs": {"Out1": {"gain_db": -3.0, "GAIN_DB": -6.0}}})")
            << QStringList{R"(outputs.Out1: the key "GAIN_DB" repeats "gain_db" (both on line 1); keys are matched in any case)",
                           "Out1.gain_db: given twice in the document"};
        QTest::newRow("written with an escape")
            << QByteArray(R"({"outputs": {"Out1": {"gain_db": -3.0, "gain\u005fdb": -6.0}}})")
            << QStringList{R"(outputs.Out1: the key "gain_db" is given twice (both on line 1))"};
        // Inside a band list the place is named with the band's number; a key that repeats another
        // only in case gives both errors.
        QTest::newRow("in a band of the list")
            << QByteArray(R"({"inputs": {"InA": {"eq": [null, {"q": 1}, {"q": 1, "Q": 2}]}}})")
            << QStringList{R"(inputs.InA.eq.3: the key "Q" repeats "q" (both on line 1); keys are matched in any case)",
                           "InA.eq.3.q: given twice in the document"};
        // The line count must skip quoted text, escaped quotes and braces in values, or the
        // repeated key would be placed on the wrong line.
        QTest::newRow("after a text holding quotes and braces")
            << QByteArray("{\"outputs\": {\"Out1\": {\"name\": \"a\\\"{[b\", \"gain_db\": -3, "
                          "\"gain_db\": -3}}}")
            << QStringList{R"(outputs.Out1: the key "gain_db" is given twice (both on line 1))"};
        // A top-level key may be a full dotted path; meeting the same parameter again in its
        // nested form is the only error.
        QTest::newRow("one parameter written two ways")
            << QByteArray(R"({"Out1.gain_db": -3.0, "outputs": {"Out1": {"gain_db": -6.0}}})")
            << QStringList{"Out1.gain_db: given twice in the document"};
        // The same key in two different objects is no repeat.
        QTest::newRow("the same key in two objects")
            << QByteArray(R"({"outputs": {"Out1": {"gain_db": -3.0}, "Out2": {"gain_db": -3.0}}})")
            << QStringList{};
    }
    // ok must agree with the error list being empty.
    void repeatedKeys() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, errors);
        const UnitSettings::DocumentReading r = UnitSettings::ReadDocument(json);
        QCOMPARE(r.errors, errors);
        QCOMPARE(r.ok, errors.isEmpty());
    }

    void differences() {
        // a and b differ in Out4's gain, Out1's name and Out1's mute, through the setters below as
        // the expected lines name them.
        LXover a = baseModel(), b = baseModel();
        a.SetGain(5, 78);
        b.SetGain(5, 67);
        b.SetChannelName(2, QStringLiteral("Sub"));
        b.SetMute(0, 1);
        // Each difference is one line: the path, then the first and second values in document
        // text, split by " | ".
        const QStringList live =
            UnitSettings::Differences(UnitSettings::FromModel(a, UnitSettings::Scope::Live),
                                      UnitSettings::FromModel(b, UnitSettings::Scope::Live));
        QCOMPARE(live, (QStringList{"Out1.name: \"OutPut1\" | \"Sub\"", "Out1.mute: false | true",
                                    "Out4.gain_db: -1.0 | -6.5"}));
        // A file has no mutes: only what both hold is compared.
        const QStringList file =
            UnitSettings::Differences(UnitSettings::FromModel(a, UnitSettings::Scope::Live),
                                      UnitSettings::FromModel(b, UnitSettings::Scope::File));
        QCOMPARE(file,
                 (QStringList{"Out1.name: \"OutPut1\" | \"Sub\"", "Out4.gain_db: -1.0 | -6.5"}));
        // The same model read with Live and File scope shows no difference, because File scope
        // holds only paths that Live also holds.
        QVERIFY(UnitSettings::Differences(UnitSettings::FromModel(a, UnitSettings::Scope::Live),
                                          UnitSettings::FromModel(a, UnitSettings::Scope::File))
                    .isEmpty());
    }

    // One changed value gives one command with the payload the command catalogue gives.
    void commands_data() {
        // code and payload are what the single command for the change must carry.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("mute output 3") << "Out3.mute"
                                       << "true" << 0x0F << bytes({2, 255});
        QTest::newRow("low-pass slope 20 output 6")
            << "Out6.lowpass.slope"
            << "Link/Riley -48dB/oct" << 0x11 << bytes({5, 1, 44, 20});
        QTest::newRow("high-pass freq") << "Out2.highpass.freq_hz"
                                        << "1000" << 0x0D << bytes({1, 0, 170, 0});
        QTest::newRow("input B band 8") << "InB.eq.8.gain_db"
                                        << "-12" << 0x08 << bytes({1, 7, 0, 1, 18, 35, 0, 0});
        QTest::newRow("output 1 band 1 type")
            << "Out1.eq.1.type"
            << "high shelf" << 0x08 << bytes({2, 0, 24, 0, 72, 35, 2, 0});
        QTest::newRow("band bypass") << "Out1.eq.2.bypass"
                                     << "true" << 0x08 << bytes({2, 1, 24, 0, 101, 35, 0, 1});
        QTest::newRow("release 999") << "Out2.limiter.release_ms"
                                     << "999" << 0x09 << bytes({1, 0, 0, 3, 231, 180});
        QTest::newRow("threshold") << "Out1.limiter.threshold_db"
                                   << "-10" << 0x09 << bytes({0, 0, 0, 0, 0, 160});
        QTest::newRow("longest delay") << "Out1.delay_ms"
                                       << "1360" << 0x0C << bytes({2, 255, 0});
        QTest::newRow("input gain") << "InA.gain_db"
                                    << "6" << 0x0B << bytes({0, 92});
        QTest::newRow("source") << "Out6.source"
                                << "Sum2" << 0x14 << bytes({5, 3});
        QTest::newRow("polarity") << "Out2.polarity_inverted"
                                  << "true" << 0x10 << bytes({1, 255});
        QTest::newRow("bypass") << "bypass"
                                << "true" << 0x0A << bytes({255});
        QTest::newRow("output delay unit") << "delay_unit"
                                           << "ms/ft" << 0x15 << bytes({1, 2});
    }
    // The path runs word, reading, plan, store, commands: PlanChanges must plan one change, Store
    // sets it on a copy, and Commands compares the old value with the new model.
    void commands() {
        QFETCH(QString, path);
        QFETCH(QString, word);
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        const LXover before = baseModel();
        const int p = UnitSettings::FindPath(path);
        const UnitSettings::Reading r = UnitSettings::Read(p, UnitSettings::ArgumentValue(p, word));
        QVERIFY2(r.ok, qPrintable(r.error));
        const UnitSettings::Plan plan = UnitSettings::PlanChanges(before, Settings{{p, r.value}});
        QVERIFY(plan.ok);
        QCOMPARE(int(plan.changes.size()), 1);
        LXover after = before;
        UnitSettings::Store(after, p, r.value);
        const std::vector<LCmd> cmds =
            UnitSettings::Commands(UnitSettings::Value(before, p), after, p, 1);
        QCOMPARE(int(cmds.size()), 1);
        QCOMPARE(int(cmds[0].code), code);
        QCOMPARE(int(cmds[0].deviceId), 1);
        QCOMPARE(payloadOf(cmds[0]), payload);
        // The model now reads back the value set.
        QCOMPARE(UnitSettings::FromModel(after, UnitSettings::Scope::Live).at(p), r.value);
    }

    void planOfADocument() {
        // The document changes Out1's gain to -6.0 and its ratio to "1:4", sets a mute the base
        // model already holds, and renames the preset and Out1.
        const LXover unit = baseModel();
        const QByteArray doc = R"({"preset": {"name": "OTHER"},
            "outputs": {"Out1": {"name": "Sub", "gain_db": -6.0, "mute": false,
                                 "limiter": {"ratio": "1:4"}}}})";
        const UnitSettings::DocumentReading r = UnitSettings::ReadDocument(doc);
        QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
        const UnitSettings::Plan plan = UnitSettings::PlanChanges(unit, r.settings);
        QVERIFY(plan.ok);
        // Changes are planned only where the new value differs from the unit's own.
        QCOMPARE(int(plan.changes.size()), 2); // the gain and the ratio; the mute is as it is
        QCOMPARE(UnitSettings::PathText(plan.changes[0].place), QStringLiteral("Out1.gain_db"));
        // -6.0 dB is step (−6 + 40) × 2 = 68 on the gain table.
        QCOMPARE(plan.changes[0].to.step, 68);
        QCOMPARE(UnitSettings::PathText(plan.changes[1].place),
                 QStringLiteral("Out1.limiter.ratio"));
        // Ratio "1:n" is step n − 1, as "1:15" is step 14, so "1:4" is step 3.
        QCOMPARE(plan.changes[1].to.step, 3);
        // The names cannot be sent: reported, not planned.
        QCOMPARE(plan.skipped.size(), 2);
        // Skipped entries start with their path, the preset name first and Out1's name second.
        QVERIFY(plan.skipped[0].startsWith(QStringLiteral("preset.name:")));
        QVERIFY(plan.skipped[1].startsWith(QStringLiteral("Out1.name:")));
        // The unit's own settings plan nothing.
        QVERIFY(UnitSettings::PlanChanges(unit,
                                          UnitSettings::FromModel(unit, UnitSettings::Scope::Live))
                    .changes.empty());
    }

    void crossoverStaysInOrder_data() {
        // Every row must read; only the plan decides whether the crossover order holds.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        // F00's output 2 crosses over from step 0 to step 300; these set step 180 and more.
        QTest::newRow("high-pass above low-pass")
            << QByteArray(
                   R"({"outputs": {"Out2": {"lowpass": {"freq_hz": 1260}, "highpass": {"freq_hz": 1290}}}})")
            << false;
        // A high-pass equal to the low-pass is accepted.
        QTest::newRow("equal")
            << QByteArray(
                   R"({"outputs": {"Out2": {"lowpass": {"freq_hz": 1260}, "highpass": {"freq_hz": 1260}}}})")
            << true;
        // With no low-pass in the document, the high-pass at 20160 is checked against the unit's
        // low-pass at step 300, which it equals.
        QTest::newRow("high-pass alone above")
            << QByteArray(R"({"outputs": {"Out2": {"highpass": {"freq_hz": 20160}}}})") << true;
    }
    // PlanChanges checks the crossover order against the model, not ReadDocument, and names the
    // high-pass as the setting refused.
    void crossoverStaysInOrder() {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        const UnitSettings::DocumentReading r = UnitSettings::ReadDocument(json);
        QVERIFY(r.ok);
        const UnitSettings::Plan plan = UnitSettings::PlanChanges(baseModel(), r.settings);
        QCOMPARE(plan.ok, ok);
        if (!ok) QVERIFY(plan.errors.first().startsWith(QStringLiteral("Out2.highpass.freq_hz")));
    }
};

// Runs the tests with no GUI; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_GUILESS_MAIN(TestUnitSettings)
#include "test_unitsettings.moc"
