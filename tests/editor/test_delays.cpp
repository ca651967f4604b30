// The "Delays" page: the delay bars and texts in ms, m and ft, the two unit choices, the
// model's input and output sides, and the commands with their payload bytes.
#include "PagesFixture.h"

#include "ColorTrackBar.h"
#include "DelaysEditor.h"
#include "RadioGroup.h"

#include <QLineEdit>
#include <QRadioButton>

// Checks that each delay bar's position, taken as a negated sample count, shows as text in the
// chosen unit, reaches the model and goes out as one command.
class TestDelays : public QObject {
    Q_OBJECT

    static void choose(LRadioGroup* group, int item) {
        // The click lands 6 pixels in from the button's left edge at half its height.
        QRadioButton* b = group->button(item);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

  private slots:
    void barsAndGroups() {
        PagesFixture f;
        for (int N = 1; N <= 8; ++N) {
            // Bars 1 and 2 are the inputs and bars 3 to 8 the outputs.
            auto* bar = f.control<TColorTrackBar>("ldbar", N);
            QCOMPARE(bar->minimum(), -65280);
            QCOMPARE(bar->maximum(), 0);
            QCOMPARE(bar->tickInterval(), 1300);
            QVERIFY(f.control<QLineEdit>("edDelay", N)->isReadOnly());
        }
        // Index 0 is the input group and index 1 the output group.
        auto* in = f.control<LRadioGroup>("rdInOuUnit", 0);
        auto* out = f.control<LRadioGroup>("rdInOuUnit", 1);
        QCOMPARE(in->title(), QStringLiteral("Input  Delay  Units"));
        QCOMPARE(out->title(), QStringLiteral("Output  Delay  Units"));
        QCOMPARE(out->count(), 3);
        QCOMPARE(out->button(0)->text(), QStringLiteral("ms"));
        QCOMPARE(out->button(1)->text(), QStringLiteral("m"));
        QCOMPARE(out->button(2)->text(), QStringLiteral("ft"));
    }

    // 4800 samples give 100 ms, so one millisecond is 48 samples. The two bytes are the sample
    // count high byte first: 4800 is 0x12C0 and 65280 is 0xFF00. One sample is 1/48 ms, shown
    // rounded as 0.021ms. The m and ft rows scale 100 ms to 34.350 m, and 34.350 m / 0.3048 gives
    // 112.695 ft.
    void delayTexts_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Bytes>("samples");
        QTest::newRow("100 ms") << -4800 << 0 << "100.000ms" << Bytes{0x12, 0xC0};
        QTest::newRow("100 ms in m") << -4800 << 1 << "34.350m" << Bytes{0x12, 0xC0};
        QTest::newRow("100 ms in ft") << -4800 << 2 << "112.695ft" << Bytes{0x12, 0xC0};
        QTest::newRow("top end") << -65280 << 0 << "1360.000ms" << Bytes{0xFF, 0x00};
        QTest::newRow("top end in m") << -65280 << 1 << "467.160m" << Bytes{0xFF, 0x00};
        QTest::newRow("top end in ft") << -65280 << 2 << "1532.659ft" << Bytes{0xFF, 0x00};
        QTest::newRow("one sample") << -1 << 0 << "0.021ms" << Bytes{0x00, 0x01};
    }
    void delayTexts() {
        QFETCH(int, position);
        QFETCH(int, unit);
        QFETCH(QString, text);
        QFETCH(Bytes, samples);
        PagesFixture f;
        // The unit is chosen before the clear, so only the bar's command is counted below.
        f.control<LRadioGroup>("rdInOuUnit", 1)->setItemIndex(unit);
        f.link.clear();
        f.control<TColorTrackBar>("ldbar", 6)->setValue(position);
        QCOMPARE(f.control<QLineEdit>("edDelay", 6)->text(), text);
        // Bar 6 is the fourth output, so it is side 1, index 3. The model stores the delay as a
        // positive sample count.
        QCOMPARE(f.model.GetDelay(1, 3), -position);
        const auto sent = f.link.sends();
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].kind, Event::SendPaced);
        QCOMPARE(int(sent[0].code), 0x0C);
        // The first payload byte is the bar's number minus one, which is 5 here.
        QCOMPARE(sent[0].payload, (Bytes{5, samples[0], samples[1]}));
        QCOMPARE(sent[0].pauseMs, 100);
        QVERIFY(!sent[0].useSleep);
        QVERIFY(isBracketedSend(f.link.events, 0, Event::SendPaced));
    }

    // Each row maps a bar N to a side and index: inputs use index N-1 and outputs use index N-3.
    void inputAndOutputSides_data() {
        QTest::addColumn<int>("N");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("index");
        QTest::newRow("Input A") << 1 << 0 << 0;
        QTest::newRow("Input B") << 2 << 0 << 1;
        QTest::newRow("Output 3") << 5 << 1 << 2;
        QTest::newRow("Output 6") << 8 << 1 << 5;
    }
    void inputAndOutputSides() {
        QFETCH(int, N);
        QFETCH(int, side);
        QFETCH(int, index);
        PagesFixture f;
        f.control<TColorTrackBar>("ldbar", N)->setValue(-960);
        QCOMPARE(f.model.GetDelay(side, index), 960);
        // The same index on the other side must stay at 0, so a bar never writes to the wrong
        // side.
        QCOMPARE(f.model.GetDelay(1 - side, index), 0);
        QCOMPARE(f.link.lastSend()->payload[0], uint8_t(N - 1));
        // 960 samples divided by 48 gives 20 ms.
        QCOMPARE(f.control<QLineEdit>("edDelay", N)->text(), QStringLiteral("20.000ms"));
    }

    void outputUnitRewritesOnlyTheOutputs() {
        PagesFixture f;
        for (int N = 1; N <= 8; ++N)
            f.control<TColorTrackBar>("ldbar", N)->setValue(-4800);
        f.link.clear();
        // Choosing ft in the output group sends code 0x15 with side 1 and unit 2. Only the output
        // texts, bars 3 to 8, are rewritten.
        choose(f.control<LRadioGroup>("rdInOuUnit", 1), 2);
        for (int N = 3; N <= 8; ++N)
            QCOMPARE(f.control<QLineEdit>("edDelay", N)->text(), QStringLiteral("112.695ft"));
        for (int N = 1; N <= 2; ++N)
            QCOMPARE(f.control<QLineEdit>("edDelay", N)->text(), QStringLiteral("100.000ms"));
        const auto sent = f.link.sends();
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].kind, Event::Send);
        QCOMPARE(int(sent[0].code), 0x15);
        QCOMPARE(sent[0].payload, (Bytes{1, 2}));
        QVERIFY(isBracketedSend(f.link.events, 0, Event::Send));

        // The inputs' choice rewrites the inputs only.
        f.link.clear();
        choose(f.control<LRadioGroup>("rdInOuUnit", 0), 1);
        QCOMPARE(f.control<QLineEdit>("edDelay", 1)->text(), QStringLiteral("34.350m"));
        QCOMPARE(f.control<QLineEdit>("edDelay", 3)->text(), QStringLiteral("112.695ft"));
        // The payload here is the input side (0) with unit m (1).
        QCOMPARE(f.link.lastSend()->payload, (Bytes{0, 1}));
    }

    void noUnitChosenLeavesTheText() {
        PagesFixture f;
        auto* box = f.control<QLineEdit>("edDelay", 4);
        f.control<TColorTrackBar>("ldbar", 4)->setValue(-48);
        QCOMPARE(box->text(), QStringLiteral("1.000ms"));
        // An index of -1 leaves no unit chosen. The text then keeps its last value, while the
        // model still takes the new delay.
        f.control<LRadioGroup>("rdInOuUnit", 1)->setItemIndex(-1);
        f.control<TColorTrackBar>("ldbar", 4)->setValue(-96);
        QCOMPARE(box->text(), QStringLiteral("1.000ms"));
        QCOMPARE(f.model.GetDelay(1, 1), 96);
    }
};

QTEST_MAIN(TestDelays)
#include "test_delays.moc"
