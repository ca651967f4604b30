// The "Limiters" page: steppers, typed entry on Enter, the rewrite on leaving a box, the
// editor's limiter copy, the limiter command, the meter scales and the meters themselves.
#include "PagesFixture.h"

#include "LedBar.h"
#include "LimitersEditor.h"
#include "PaintBox.h"
#include "UpDown.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {
// The limiter command of output o with the five bytes ratio, attack, release high and low,
// threshold.
Bytes limitPayload(int o, int ratio, int attack, int release, int threshold) {
    // The release is split high byte first, so 700 becomes 2 and 188 (2 × 256 + 188), and 999
    // becomes 3 and 231.
    return {uint8_t(o),
            uint8_t(ratio),
            uint8_t(attack),
            uint8_t(release >> 8),
            uint8_t(release & 0xFF),
            uint8_t(threshold)};
}
} // namespace

// Every test builds its own PagesFixture, so the model, the editor and the recording link start
// fresh in each row and nothing carries between tests.
class TestLimiters : public QObject {
    Q_OBJECT

    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
        // Focus first so the keystrokes reach the box, and clear so the typed text replaces the
        // old one. Return is the key that confirms the entry; otherKeysOnlyEdit shows that Tab
        // alone sends nothing.
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The limiter command is sent alone between a pause and a resume of the poll.
    static void checkLimitSent(const RecordingLink& link, const Bytes& payload) {
        // Exactly three events are required, so a second send, or a suspend without its resume,
        // fails the check.
        QCOMPARE(link.events.size(), size_t(3));
        QCOMPARE(link.events[0].kind, Event::SuspendPolling);
        QCOMPARE(link.events[1].kind, Event::Send);
        QCOMPARE(int(link.events[1].code), 0x09);
        QCOMPARE(int(link.events[1].deviceId), 1);
        QCOMPARE(link.events[1].payload, payload);
        QCOMPARE(link.events[2].kind, Event::ResumePolling);
    }

  private slots:
    // Outputs are numbered 1 to 6 in control names, and the four arrays are indexed together, so
    // boxes[s], steppers[s], texts[s], positions[s], maxima[s] and lengths[s] describe one
    // setting.
    void designedControls() {
        PagesFixture f;
        const char* boxes[] = {"edthreshold", "edRatio", "edAttach", "edRelease"};
        const char* steppers[] = {"udthreshold", "udRatio", "udAttach", "udRelease"};
        const char* texts[] = {"0.0dB", "1:1", "0ms", "0ms"};
        const int positions[] = {0, 1, 0, 0};
        const int maxima[] = {180, 99, 199, 999};
        const int lengths[] = {7, 5, 5, 5};
        for (int n = 1; n <= 6; ++n) {
            for (int s = 0; s < 4; ++s) {
                QCOMPARE(f.control<QLineEdit>(boxes[s], n)->text(), QLatin1String(texts[s]));
                QCOMPARE(f.control<QLineEdit>(boxes[s], n)->maxLength(), lengths[s]);
                QCOMPARE(f.control<LUpDown>(steppers[s], n)->Position(), positions[s]);
                QCOMPARE(f.control<LUpDown>(steppers[s], n)->Max(), maxima[s]);
            }
            // faultLed is the bar whose position meterReply checks as an output's level, hence its
            // six segments.
            QCOMPARE(f.control<LedBar>("faultLed", n)->segmentCount(), 6);
            QCOMPARE(f.control<LedBar>("limLed", n)->segmentColor(1), QColor(Qt::yellow));
            QCOMPARE(f.control<LedBar>("clipLed", n)->segmentColor(1), QColor(Qt::red));
            QVERIFY(f.control<QGroupBox>("gpxO", n));
        }
        // The two input meters carry no output number, so they are looked up by their full object
        // name.
        auto* inA = f.editor->findChild<LedBar*>(QStringLiteral("InALed"));
        QVERIFY(inA && f.editor->findChild<LedBar*>(QStringLiteral("InBLed")));
        QCOMPARE(inA->segmentCount(), 8);
        // Segment colours are indexed from 1, so the eight segments are 1 to 8: six green, then
        // one yellow and one red.
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(inA->segmentColor(k), QColor(Qt::green));
        QCOMPARE(inA->segmentColor(7), QColor(Qt::yellow));
        QCOMPARE(inA->segmentColor(8), QColor(Qt::red));
        QCOMPARE(f.control<QLineEdit>("edthreshold", 2)->accessibleName(),
                 QStringLiteral("Output 2 limiter threshold"));
        // Eight paint boxes, all 44 pixels wide, are numbered 1 to 8.
        for (int k = 1; k <= 8; ++k)
            QCOMPARE(f.control<LPaintBox>("PaintBox", k)->width(), 44);
    }

    // An empty payload marks a row where the stepper cannot move, and stepper() then expects no
    // change and no traffic at all.
    void stepper_data() {
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Bytes>("payload");
        // Output 2's other settings stand at 0.
        QTest::newRow("threshold to 179")
            << "udthreshold" << 180 << false << "-0.5dB" << limitPayload(2, 0, 0, 0, 179);
        // A threshold step is half a dB counted up from -90 dB: position 180 shows 0.0 dB, 179
        // shows -0.5 dB, and 1 down to 0 shows -90.0 dB.
        QTest::newRow("threshold to 0")
            << "udthreshold" << 1 << false << "-90.0dB" << limitPayload(2, 0, 0, 0, 0);
        // At its end the stepper does not move: the limiter is unchanged and nothing is sent.
        QTest::newRow("threshold stays at 180")
            << "udthreshold" << 180 << true << " 0.0dB" << Bytes{};
        // Ratio position p shows "1:(p+1)", so 2 up to 3 reads "1:4".
        QTest::newRow("ratio to 1:4")
            << "udRatio" << 2 << true << "1:4" << limitPayload(2, 3, 0, 0, 0);
        // The top position 99 reads "Limit" and is sent as 99.
        QTest::newRow("ratio to Limit")
            << "udRatio" << 98 << true << "Limit" << limitPayload(2, 99, 0, 0, 0);
        QTest::newRow("attack to 12")
            << "udAttach" << 11 << true << "12ms" << limitPayload(2, 0, 12, 0, 0);
        QTest::newRow("release to 999")
            << "udRelease" << 998 << true << "999ms" << limitPayload(2, 0, 0, 999, 0);
    }
    // Model limiter index 2 is shown by the controls numbered 3, and the payload starts with that
    // model index.
    void stepper() {
        QFETCH(QString, stepper);
        QFETCH(int, from);
        QFETCH(bool, up);
        QFETCH(QString, text);
        QFETCH(Bytes, payload);
        PagesFixture f;
        // The stepper shows the model: its own setting stands at from, the others at 0.
        LimiterParams start{};
        // Only the field under test is set, so the expected payloads can hold 0 in every other
        // field.
        if (stepper == QLatin1String("udthreshold")) start.threshold = uint8_t(from);
        if (stepper == QLatin1String("udRatio")) start.ratio = uint8_t(from);
        if (stepper == QLatin1String("udAttach")) start.attack = uint8_t(from);
        if (stepper == QLatin1String("udRelease")) start.release = from;
        f.model.SetLimiter(2, start);
        auto* ud = f.editor->control<LUpDown>(stepper, 3);
        // The stepper is placed at the same value as the model, so a click starts from a
        // consistent state.
        ud->SetPosition(from);
        QTest::mouseClick(up ? ud->UpButton() : ud->DownButton(), Qt::LeftButton);
        QString box = stepper;
        // Swapping the two-letter prefix turns a stepper name into its box name, e.g. "udRatio"
        // into "edRatio".
        box.replace(0, 2, QStringLiteral("ed"));
        QCOMPARE(f.editor->control<QLineEdit>(box, 3)->text(), text);
        const LimiterParams l = f.model.GetLimiter(2);
        // When the stepper is at its end, the model must equal what was set and the link must have
        // seen nothing, not even a poll pause.
        if (payload.empty()) {
            QCOMPARE(l, start);
            QVERIFY(f.link.events.empty());
            return;
        }
        // The payload is rebuilt from the model, so the test checks that the model and the sent
        // bytes agree on every field.
        QCOMPARE(Bytes({2, l.ratio, l.attack, uint8_t(l.release >> 8), uint8_t(l.release & 0xFF),
                        l.threshold}),
                 payload);
        checkLimitSent(f.link, payload);
    }

    // Model index 0 is the output whose controls are numbered 1. A release of 700 does not fit one
    // byte, so it must arrive as 2 and 188.
    void releaseOf700KeptWhole() {
        PagesFixture f;
        auto* ud = f.control<LUpDown>("udRelease", 1);
        ud->SetPosition(699);
        QTest::mouseClick(ud->UpButton(), Qt::LeftButton);
        QCOMPARE(f.model.GetLimiter(0).release, 700);
        QCOMPARE(f.link.lastSend()->payload[3], uint8_t(2));
        QCOMPARE(f.link.lastSend()->payload[4], uint8_t(188));
    }

    // A position of -1 marks input that must be rejected: the box shows the model's value again,
    // and nothing changes or is sent.
    void typedEntry_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("position"); // -1: invalid, the model's value shown again
        QTest::addColumn<QString>("shown");
        // Threshold: the nearest half-dB step within -90 .. 0 dB.
        QTest::newRow("-12dB") << "edthreshold"
                               << "-12dB" << 156 << "-12.0dB";
        // The unit is matched without regard to case: "dB", "DB" and "db" are all accepted.
        QTest::newRow("-12 with DB") << "edthreshold"
                                     << "-12DB" << 156 << "-12.0dB";
        QTest::newRow("-10.5 stays") << "edthreshold"
                                     << "-10.5" << 159 << "-10.5dB";
        // Entries round to the nearest half dB: -10.7 goes to -10.5 (position 159), -10.8 goes to
        // -11.0 (158). The position is 180 + 2 × dB, so -12 gives 156.
        QTest::newRow("-10.7 to -10.5") << "edthreshold"
                                        << "-10.7" << 159 << "-10.5dB";
        QTest::newRow("-10.8 to -11.0") << "edthreshold"
                                        << "-10.8db" << 158 << "-11.0dB";
        // -0.2 rounds to 0 dB, position 180, which is shown with a leading space in place of a
        // sign.
        QTest::newRow("-0.2 to 0") << "edthreshold"
                                   << "-0.2" << 180 << " 0.0dB";
        QTest::newRow("5 above 0") << "edthreshold"
                                   << "5" << 180 << " 0.0dB";
        QTest::newRow("-95 below -90") << "edthreshold"
                                       << "-95" << 0 << "-90.0dB";
        // Rejected threshold rows show "-80.0dB", which is the model's step 20 read back: (20 -
        // 180) / 2.
        QTest::newRow("two minus signs") << "edthreshold"
                                         << "--5" << -1 << "-80.0dB";
        QTest::newRow("two dots") << "edthreshold"
                                  << "-5..5" << -1 << "-80.0dB";
        QTest::newRow("a letter") << "edthreshold"
                                  << "-5x" << -1 << "-80.0dB";
        QTest::newRow("lone minus") << "edthreshold"
                                    << "-" << -1 << "-80.0dB";
        QTest::newRow("minus inside") << "edthreshold"
                                      << "5-3" << -1 << "-80.0dB";
        QTest::newRow("empty") << "edthreshold"
                               << "" << -1 << "-80.0dB";
        // Ratio: "1:n" or n; typed values read back with a space.
        QTest::newRow("1:4") << "edRatio"
                             << "1:4" << 3 << "1: 4";
        // A bare number is taken as the n of "1:n", and a typed value reads back with a space
        // after the colon.
        QTest::newRow("4") << "edRatio"
                           << "4" << 3 << "1: 4";
        QTest::newRow("0 gives 1:1") << "edRatio"
                                     << "0" << 0 << "1: 1";
        // Values past the top are clamped to 99, "Limit", instead of being rejected.
        QTest::newRow("150 gives Limit") << "edRatio"
                                         << "150" << 99 << "Limit";
        QTest::newRow("99 gives Limit") << "edRatio"
                                        << "99" << 99 << "Limit";
        // Only "1:" is accepted as a prefix. Rejected rows show the model's ratio 5 as "1:6",
        // written without the space.
        QTest::newRow("2:4 invalid") << "edRatio"
                                     << "2:4" << -1 << "1:6";
        QTest::newRow("two colons") << "edRatio"
                                    << "1:4:" << -1 << "1:6";
        QTest::newRow("1: alone") << "edRatio"
                                  << "1:" << -1 << "1:6";
        // Attack and release: milliseconds, clamped to the stepper.
        QTest::newRow("300ms attack") << "edAttach"
                                      << "300ms" << 199 << "199ms";
        QTest::newRow("12 attack") << "edAttach"
                                   << "12MS" << 12 << "12ms";
        QTest::newRow("12a attack") << "edAttach"
                                    << "12a" << -1 << "7ms";
        // A minus sign is rejected for attack, whereas a threshold takes one.
        QTest::newRow("minus attack") << "edAttach"
                                      << "-3" << -1 << "7ms";
        QTest::newRow("700 release") << "edRelease"
                                     << "700" << 700 << "700ms";
        QTest::newRow("5000 release") << "edRelease"
                                      << "5000" << 999 << "999ms";
        // A unit with no digits is rejected, and the model's release of 250 is shown again.
        QTest::newRow("empty release") << "edRelease"
                                       << "ms" << -1 << "250ms";
    }
    void typedEntry() {
        QFETCH(QString, stem);
        QFETCH(QString, typed);
        QFETCH(int, position);
        QFETCH(QString, shown);
        PagesFixture f;
        // Output 3 holds ratio 1:6, attack 7, release 250, threshold -80 dB.
        const LimiterParams before{5, 7, 250, 20};
        f.model.SetLimiter(2, before);
        auto* box = f.editor->control<QLineEdit>(stem, 3);
        QString stepperName = stem;
        stepperName.replace(0, 2, QStringLiteral("ud"));
        auto* ud = f.editor->control<LUpDown>(stepperName, 3);
        // Kept so that a rejected entry can be shown to leave the stepper where it was.
        const int stepperBefore = ud->Position();
        type(box, typed);
        QCOMPARE(box->text(), shown);
        if (position < 0) {
            QCOMPARE(f.model.GetLimiter(2), before);
            QCOMPARE(ud->Position(), stepperBefore);
            // After a rejection the rewritten text leaves the cursor at its end.
            QCOMPARE(box->cursorPosition(), int(box->text().size()));
            QVERIFY(f.link.events.empty());
            return;
        }
        QCOMPARE(ud->Position(), position);
        // Only the field that was typed may differ from before; every other field must keep its
        // starting value.
        LimiterParams want = before;
        if (stem == QLatin1String("edthreshold")) {
            want.threshold = uint8_t(position);
        } else if (stem == QLatin1String("edRatio")) {
            want.ratio = uint8_t(position);
        } else if (stem == QLatin1String("edAttach")) {
            want.attack = uint8_t(position);
        } else {
            want.release = position;
        }
        QCOMPARE(f.model.GetLimiter(2), want);
        checkLimitSent(f.link,
                       limitPayload(2, want.ratio, want.attack, want.release, want.threshold));
    }

    // Tab leaves the box without confirming it, so the stepper keeps 0 and the link stays silent.
    void otherKeysOnlyEdit() {
        PagesFixture f;
        auto* box = f.control<QLineEdit>("edthreshold", 1);
        box->clear();
        QTest::keyClicks(box, QStringLiteral("-6"));
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(f.link.events.empty());
        QCOMPARE(f.control<LUpDown>("udthreshold", 1)->Position(), 0);
    }

    // The stem carries no prefix; the test adds "ud" or "ed" to it to reach the stepper or the
    // box.
    void leavingTheBoxRewritesFromTheStepper_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("threshold 180") << "threshold" << 180 << " 0.0dB";
        QTest::newRow("threshold 179") << "threshold" << 179 << "-0.5dB";
        QTest::newRow("threshold 0") << "threshold" << 0 << "-90.0dB";
        QTest::newRow("ratio 3") << "Ratio" << 3 << "1:4";
        QTest::newRow("ratio 99") << "Ratio" << 99 << "Limit";
        QTest::newRow("attack 20") << "Attach" << 20 << "20ms";
        QTest::newRow("release 999") << "Release" << 999 << "999ms";
    }
    void leavingTheBoxRewritesFromTheStepper() {
        QFETCH(QString, stem);
        QFETCH(int, position);
        QFETCH(QString, text);
        PagesFixture f;
        f.editor->show();
        f.editor->selectPage(TfmXover418Form::LimitersPage);
        // The window must be shown and active for setFocus to move focus, and focus moving out of
        // the box is what triggers the rewrite.
        QVERIFY(QTest::qWaitForWindowActive(f.editor.get()));
        f.editor->control<LUpDown>(QStringLiteral("ud") + stem, 4)->SetPosition(position);
        auto* box = f.editor->control<QLineEdit>(QStringLiteral("ed") + stem, 4);
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("12")); // typed, never confirmed
        // Moving focus to another output's box makes box lose focus.
        f.control<QLineEdit>("edRelease", 6)->setFocus();
        // The text comes from the stepper position set above, not from the typed "12".
        QCOMPARE(box->text(), text);
        // Leaving the box only rewrites its text and never sends.
        QVERIFY(f.link.sends().empty());
    }

    // Each row raises only one of the two flags, and either flag alone must keep the link silent.
    void loadingSendsNothing_data() {
        QTest::addColumn<bool>("suppress");
        QTest::addColumn<bool>("firstFill");
        QTest::newRow("while loading") << true << false;
        QTest::newRow("before the first fill") << false << true;
    }
    void loadingSendsNothing() {
        QFETCH(bool, suppress);
        QFETCH(bool, firstFill);
        PagesFixture f;
        f.editor->suppressSend = suppress;
        f.editor->firstFillPending = firstFill;
        auto* ud = f.control<LUpDown>("udAttach", 2);
        // The attack stepper goes from 0 to 1.
        QTest::mouseClick(ud->UpButton(), Qt::LeftButton);
        type(f.control<QLineEdit>("edthreshold", 2), QStringLiteral("-3"));
        QCOMPARE(f.control<QLineEdit>("edAttach", 2)->text(), QStringLiteral("1ms"));
        QCOMPARE(int(f.model.GetLimiter(1).attack), 1);
        // "-3" typed gives 180 + 2 × (-3) = 174. The model takes the change even though nothing
        // goes out.
        QCOMPARE(int(f.model.GetLimiter(1).threshold), 174);
        QVERIFY(f.link.events.empty());
    }

    void scales_data() {
        QTest::addColumn<bool>("input");
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("ys");
        // Inputs: h = (height - 10) / 7; outputs: h = (height - 10) / 6.
        QTest::newRow("input, 220 high (h 30)")
            << true << 220
            << QStringList{" Clip", " -3 dB", " -6 dB", " -12 dB", " -18 dB", " -24 dB", " -30 dB"}
            << QList<int>{10, 45, 75, 105, 135, 165, 195};
        // (200 - 10) / 6 is 31.67, truncated to 31 by integer division.
        QTest::newRow("output, 200 high (h 31)")
            << false << 200
            << QStringList{" Clip", " Limit", " -3dB", " -6dB", " -12dB", " -24dB", " -30dB"}
            << QList<int>{6, 37, 62, 93, 124, 155, 186};
    }
    void scales() {
        QFETCH(bool, input);
        QFETCH(int, height);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, ys);
        // The scales are computed from a height alone, with no widget, so they can be checked
        // directly.
        const auto scale =
            input ? LimitersEditor::inputScale(height) : LimitersEditor::outputScale(height);
        // The sizes must match, so the scale can hold no extra or missing marks.
        QCOMPARE(int(scale.size()), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(scale[size_t(i)].text, texts[i]);
            QCOMPARE(scale[size_t(i)].y, ys[i]);
        }
    }

    void scaleIsDrawnInBlackOnTheParentsBackground() {
        PagesFixture f;
        f.editor->show();
        f.editor->selectPage(TfmXover418Form::LimitersPage);
        // Waiting until the window is exposed ensures that grab() renders real painted content.
        QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
        auto* box = f.control<LPaintBox>("PaintBox", 3);
        const QImage img = box->grab().toImage();
        const QColor back = box->parentWidget()->palette().color(QPalette::Window);
        // " Clip" at the top: its darkest pixels are near black (the glyphs are smoothed).
        int darkest = 255;
        // This region at the top left covers the first mark of the scale.
        for (int y = 6; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                darkest = std::min(darkest, qGray(img.pixel(x, y)));
        // The threshold of 64 lets anti-aliased glyphs pass as long as some pixel is close to
        // black. The darkest value is printed if the check fails.
        QVERIFY2(darkest < 64, qPrintable(QString::number(darkest)));
        // The bottom-right pixel, where nothing is drawn, must match the parent's window colour,
        // so the box paints no background of its own.
        QCOMPARE(img.pixelColor(box->width() - 1, box->height() - 1).rgb(), back.rgb());
    }

    void meterReply() {
        PagesFixture f;
        // The expected values show how the bytes are read. In the first byte, the high nibble
        // gives InA and the low nibble gives InB (0x75 gives 7 and 5). In each output byte, 0x80
        // lights the limit lamp, the level is capped at six, and a level of six lights the clip
        // lamp.
        f.editor->UpdateMeters({0x75, 0x03, 0x86, 0x00, 0x05, 0x06, 0x7F});
        auto bar = [&f](const char* stem, int n) { return f.control<LedBar>(stem, n)->position(); };
        QCOMPARE(f.editor->findChild<LedBar*>(QStringLiteral("InALed"))->position(), 7);
        QCOMPARE(f.editor->findChild<LedBar*>(QStringLiteral("InBLed"))->position(), 5);
        // level, clip, limit of outputs 1 .. 6
        const int want[6][3] = {{3, 0, 0}, {6, 1, 1}, {0, 0, 0}, {5, 0, 0}, {6, 1, 0}, {6, 1, 0}};
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(bar("faultLed", n), want[n - 1][0]);
            QCOMPARE(bar("clipLed", n), want[n - 1][1]);
            QCOMPARE(bar("limLed", n), want[n - 1][2]);
        }

        // A short reply updates what it covers; the rest keeps the last reply.
        f.editor->UpdateMeters({0x12, 0x81});
        QCOMPARE(f.editor->findChild<LedBar*>(QStringLiteral("InALed"))->position(), 1);
        QCOMPARE(f.editor->findChild<LedBar*>(QStringLiteral("InBLed"))->position(), 2);
        QCOMPARE(bar("faultLed", 1), 1);
        QCOMPARE(bar("limLed", 1), 1);
        QCOMPARE(bar("faultLed", 2), 6);
        QCOMPARE(bar("clipLed", 2), 1);
        QCOMPARE(bar("limLed", 2), 1);

        // An empty reply changes nothing.
        f.editor->UpdateMeters({});
        QCOMPARE(f.editor->findChild<LedBar*>(QStringLiteral("InALed"))->position(), 1);
        QCOMPARE(bar("faultLed", 2), 6);
        // The stored reply is the last non-empty one, so an empty reply is ignored rather than
        // stored.
        QCOMPARE(f.editor->limiters->lastMeters(), (Bytes{0x12, 0x81}));
    }

    void inputMeterAboveItsSegments() {
        PagesFixture f;
        // 0xF0 gives InA 15, which is held at the eight segments, and InB 0.
        f.editor->UpdateMeters({0xF0});
        QCOMPARE(f.editor->findChild<LedBar*>(QStringLiteral("InALed"))->position(), 8);
        QCOMPARE(f.editor->findChild<LedBar*>(QStringLiteral("InBLed"))->position(), 0);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, feeding it every row from
// its _data slot.
QTEST_MAIN(TestLimiters)
#include "test_limiters.moc"
