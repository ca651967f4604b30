// The "Gains" page and its twins on the channel pages: gain bars and texts, mute panels,
// polarity boxes and source lists, driven through the real widgets with a recording link.
#include "PagesFixture.h"

#include "ColorTrackBar.h"
#include "GainsEditor.h"
#include "SwitchPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

class TestGains : public QObject {
    Q_OBJECT

  private slots:
    // Checks that every gain bar in both families spans -24 to 80 with a tick every 2 and starts
    // at 0 (0 dB); each gain text box is read-only. The six outputs each carry a MUTE panel, a
    // polarity box and a four-item source list.
    void controlsOfEveryFamily() {
        PagesFixture f;
        for (int N = 1; N <= 8; ++N) {
            for (const char* stem : {"Ltrb", "sLtrb"}) {
                auto* bar = f.control<TColorTrackBar>(stem, N);
                QVERIFY(bar);
                QCOMPARE(bar->minimum(), -24);
                QCOMPARE(bar->maximum(), 80);
                QCOMPARE(bar->tickInterval(), 2);
                QCOMPARE(bar->orientation(), Qt::Vertical);
                QCOMPARE(bar->value(), 0);
            }
            QVERIFY(f.control<QLineEdit>("edGain", N)->isReadOnly());
            QVERIFY(f.control<QLineEdit>("sedGain", N)->isReadOnly());
        }
        // The twin index counts the inputs first, so twin 3 is Output 1, while Ltrb2 is the second
        // input, B.
        QCOMPARE(f.control<TColorTrackBar>("sLtrb", 3)->accessibleName(),
                 QStringLiteral("Output 1 gain"));
        QCOMPARE(f.control<TColorTrackBar>("Ltrb", 2)->accessibleName(),
                 QStringLiteral("Input B gain"));
        // Mute, polarity and source controls exist only for the six outputs, so n runs 1 to 6, not
        // 8.
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(f.control<SwitchPanel>("mute", n)->caption(), QStringLiteral("MUTE"));
            QCOMPARE(f.control<SwitchPanel>("smute", n)->caption(), QStringLiteral("MUTE"));
            QVERIFY(f.control<QCheckBox>("cbPola", n));
            QCOMPARE(f.control<QCheckBox>("scbPola", n)->text(), QStringLiteral("180°"));
            auto* mix = f.control<QComboBox>("cbMix", n);
            QCOMPARE(mix->count(), 4);
            QCOMPARE(mix->itemText(0), QStringLiteral("InputA"));
            QCOMPARE(mix->itemText(3), QStringLiteral("Sum2"));
        }
        // The twins live in the strip at the right edge of their channel page.
        for (int channel = 0; channel < 8; ++channel) {
            // channelPage takes the zero-based channel, while the strip and the twin bar names are
            // one-based.
            QWidget* page = f.editor->page(TfmXover418Form::channelPage(channel));
            auto* strip = page->findChild<QWidget*>(QStringLiteral("chanStrip%1").arg(channel + 1));
            QVERIFY(strip);
            QVERIFY(strip->isAncestorOf(f.control<TColorTrackBar>("sLtrb", channel + 1)));
        }
    }

    // Rows trace the mapping: step = 80 - position and text = -position/2 dB. So -24 gives step
    // 104 and "+12dB", and 7 gives step 73 and "-3.5dB". Only position 0 (0 dB) draws a blue
    // thumb; every other row is red.
    void gainBar_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        QTest::addColumn<QColor>("thumb");
        const QColor red(0xFF, 0, 0), blue(0, 0, 0xFF);
        QTest::newRow("top, +12 dB") << -24 << "+12dB" << 104 << red;
        QTest::newRow("-1") << -1 << "+0.5dB" << 81 << red;
        QTest::newRow("0 dB") << 0 << "0dB" << 80 << blue;
        QTest::newRow("1") << 1 << "-0.5dB" << 79 << red;
        QTest::newRow("7") << 7 << "-3.5dB" << 73 << red;
        QTest::newRow("bottom, -40 dB") << 80 << "-40dB" << 0 << red;
    }
    // Moves Input 7's bar and checks that both gain texts, the model step, both thumb colours, the
    // twin bar's position and the tooltip follow. It also checks that the last send carries the
    // zero-based channel 6 and the step.
    void gainBar() {
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(int, step);
        QFETCH(QColor, thumb);
        PagesFixture f;
        auto* bar = f.control<TColorTrackBar>("Ltrb", 7);
        // Without this, a row whose position equals the bar's current value would raise no change,
        // and nothing would be sent or updated.
        bar->setValue(position == 10 ? 11 : 10); // away first, so the row's move is a change
        // Clears the link so the sends checked below come only from the row's own move.
        f.link.clear();
        bar->setValue(position);
        QCOMPARE(f.control<QLineEdit>("edGain", 7)->text(), text);
        QCOMPARE(f.control<QLineEdit>("sedGain", 7)->text(), text);
        QCOMPARE(f.model.GetGain(6), step);
        QCOMPARE(bar->ThumbColor(), thumb);
        QCOMPARE(f.control<TColorTrackBar>("sLtrb", 7)->ThumbColor(), thumb);
        QCOMPARE(f.control<TColorTrackBar>("sLtrb", 7)->value(), position);
        QCOMPARE(bar->toolTip(), text);
        const auto sent = f.link.sends();
        QVERIFY(!sent.empty());
        QCOMPARE(sent.back().payload, (Bytes{6, uint8_t(step)}));
    }

    // Moving the channel-page twin to -12 must move the Gains-page bar as well. It gives "+6dB"
    // and step 92 (80 - (-12)), and sends only on the paced path.
    void channelPageGainOnline() {
        PagesFixture f;
        auto* twin = f.control<TColorTrackBar>("sLtrb", 3);
        twin->setValue(-12);
        QCOMPARE(f.control<TColorTrackBar>("Ltrb", 3)->value(), -12);
        QCOMPARE(f.control<QLineEdit>("edGain", 3)->text(), QStringLiteral("+6dB"));
        QCOMPARE(f.control<QLineEdit>("sedGain", 3)->text(), QStringLiteral("+6dB"));
        QCOMPARE(f.model.GetGain(2), 92);
        // Every send is the volume [2, 92] by the paced path with a 100 ms pause, bracketed.
        const auto sent = f.link.sends();
        // One or two paced sends are accepted; each must carry the same volume payload, so a
        // repeat changes nothing on the unit.
        QVERIFY(!sent.empty() && sent.size() <= 2);
        for (const Event& e : sent) {
            QCOMPARE(e.kind, Event::SendPaced);
            QCOMPARE(int(e.code), 0x0B);
            QCOMPARE(int(e.deviceId), 1);
            QCOMPARE(e.payload, (Bytes{2, 92}));
            QCOMPARE(e.pauseMs, 100);
            QVERIFY(!e.useSleep);
        }
        QVERIFY(isBracketedSend(f.link.events, 0, Event::SendPaced));
        // Only channel 2's controls moved.
        QCOMPARE(f.control<TColorTrackBar>("Ltrb", 4)->value(), 0);
        // Channel 3 must still hold the default model's step, which shows the change stayed on
        // channel 2.
        QCOMPARE(f.model.GetGain(3), LXover().GetGain(3));
    }

    // Drags Input A's thumb 40 pixels down. On this vertical bar that raises the value, which
    // means a lower gain. The tooltip and text box must already show it before release, and after
    // release the model holds step 80 - value.
    void draggingShowsTheGainOnTheBar() {
        PagesFixture f;
        f.editor->show();
        f.editor->selectPage(TfmXover418Form::GainsPage);
        auto* bar = f.control<TColorTrackBar>("Ltrb", 1);
        // Mouse events need a shown, exposed window; otherwise ThumbRect and the press have no
        // real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
        const QPoint grab = bar->ThumbRect().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, grab);
        QTest::mouseMove(bar, grab + QPoint(0, 40));
        QVERIFY(bar->value() > 0);
        const QString text = GainsEditor::gainText(bar->value());
        QCOMPARE(bar->toolTip(), text);
        QCOMPARE(f.control<QLineEdit>("edGain", 1)->text(), text);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grab + QPoint(0, 40));
        QCOMPARE(f.model.GetGain(0), 80 - bar->value());
    }

    // Clicking Output 4's channel-page mute lowers both panels and paints them red. It sets model
    // mute 1 and sends one bracketed 0x0F with payload {3, 255}, where 3 is the zero-based output.
    void channelPageMuteWhileSounding() {
        PagesFixture f;
        auto* smute = f.control<SwitchPanel>("smute", 4);
        auto* mute = f.control<SwitchPanel>("mute", 4);
        QTest::mouseClick(smute, Qt::LeftButton);
        for (SwitchPanel* p : {mute, smute}) {
            QVERIFY(p->isLowered());
            QCOMPARE(p->faceColor(), QColor(0xFF, 0, 0));
        }
        QCOMPARE(f.model.GetMute(3), 1);
        QCOMPARE(f.link.sends().size(), size_t(1));
        QVERIFY(isBracketedSend(f.link.events, 0, Event::Send));
        QCOMPARE(int(f.link.sends()[0].code), 0x0F);
        QCOMPARE(f.link.sends()[0].payload, (Bytes{3, 255}));

        // Clicking again (on the Gains page) lets the output sound.
        f.link.clear();
        // Space on the Gains-page panel toggles it back; both panels rise, the face returns to the
        // palette's button colour, and {3, 0} goes out.
        QTest::keyClick(mute, Qt::Key_Space);
        QVERIFY(!mute->isLowered() && !smute->isLowered());
        QCOMPARE(mute->faceColor(), mute->palette().color(QPalette::Button));
        QCOMPARE(f.model.GetMute(3), 0);
        QCOMPARE(f.link.sends().size(), size_t(1));
        QCOMPARE(f.link.sends()[0].payload, (Bytes{3, 0}));
    }

    // The same click must behave alike from either box, except that a Gains-page box sends inside
    // a bracket while an output-page box sends a single bare event.
    void polarity_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("bracketed");
        QTest::newRow("Gains page box") << "cbPola" << true;
        QTest::newRow("output page box") << "scbPola" << false;
    }
    void polarity() {
        QFETCH(QString, stem);
        QFETCH(bool, bracketed);
        PagesFixture f;
        auto* box = f.editor->control<QCheckBox>(stem, 5);
        auto* twin = f.editor->control<QCheckBox>(
            stem == QLatin1String("cbPola") ? QStringLiteral("scbPola") : QStringLiteral("cbPola"),
            5);
        // Clicks near the left edge at mid height so the press lands on the box's indicator rather
        // than on empty widget area.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(box->isChecked() && twin->isChecked());
        QCOMPARE(f.model.GetPolarity(4), 1);
        const auto sent = f.link.sends();
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].kind, Event::Send);
        QCOMPARE(int(sent[0].code), 0x10);
        QCOMPARE(sent[0].payload, (Bytes{4, 255}));
        QCOMPARE(isBracketedSend(f.link.events, 0, Event::Send), bracketed);
        // For the output-page box, the send must be the link's only event: nothing before or after
        // it.
        if (!bracketed) QCOMPARE(f.link.events.size(), size_t(1));

        f.link.clear();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(!box->isChecked() && !twin->isChecked());
        QCOMPARE(f.model.GetPolarity(4), 0);
        QCOMPARE(f.link.lastSend()->payload, (Bytes{4, 0}));
    }

    // With suppressSend set, as during a load, the click still ticks both boxes and updates the
    // model, but the link records no event at all.
    void channelPagePolarityWhileLoading() {
        PagesFixture f;
        f.editor->suppressSend = true;
        auto* box = f.control<QCheckBox>("scbPola", 2);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(box->isChecked());
        QVERIFY(f.control<QCheckBox>("cbPola", 2)->isChecked());
        QCOMPARE(f.model.GetPolarity(1), 1);
        QVERIFY(f.link.events.empty());
    }

    // Letters typed into a source list are dropped, so no item changes and nothing is sent. End
    // picks the last item, Sum2 (index 3), which sends 0x14 {5, 3} and repaints the routing view
    // once.
    void sourceChosenFromTheList() {
        PagesFixture f;
        auto* mix = f.control<QComboBox>("cbMix", 6);
        const int before = mix->currentIndex();
        QTest::keyClicks(mix, QStringLiteral("S")); // typed keys are thrown away
        QCOMPARE(mix->currentIndex(), before);
        QVERIFY(f.link.events.empty());
        QTest::keyClick(mix, Qt::Key_End); // the last item, "Sum2"
        QCOMPARE(mix->currentText(), QStringLiteral("Sum2"));
        QCOMPARE(f.model.GetMixSource(5), 3);
        QCOMPARE(f.link.sends().size(), size_t(1));
        QVERIFY(isBracketedSend(f.link.events, 0, Event::Send));
        QCOMPARE(int(f.link.sends()[0].code), 0x14);
        QCOMPARE(f.link.sends()[0].payload, (Bytes{5, 3}));
        QCOMPARE(f.routingPaints, 1);
    }

    // Channels 0 and 1 are the inputs, and 2 to 7 are Outputs 1 to 6, so channel 4 is Output 3.
    void channelNameShownInEveryNameControl_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("group");
        QTest::newRow("Input A") << 0 << QStringList{"gInAed", "dInAed", "chInAed"} << "gpxInA";
        QTest::newRow("Input B") << 1 << QStringList{"gInBed", "dInBed", "chInBed"} << "gpxInB";
        QTest::newRow("Output 3") << 4 << QStringList{"gOBed3", "dOBed3", "chOBed3"} << "gpxO3";
        QTest::newRow("Output 6") << 7 << QStringList{"gOBed6", "dOBed6", "chOBed6"} << "gpxO6";
    }
    void channelNameShownInEveryNameControl() {
        QFETCH(int, channel);
        QFETCH(QStringList, boxes);
        QFETCH(QString, group);
        PagesFixture f;
        const QString name = QStringLiteral("Sub L");
        // Each channel kind has its own setter; outputs take the zero-based output index, channel
        // - 2.
        if (channel == 0)
            f.editor->SetInputAName(name);
        else if (channel == 1)
            f.editor->SetInputBName(name);
        else
            f.editor->SetOutputName(channel - 2, name);
        // Every name box must show the name and refuse editing; the group box caption must show it
        // too.
        for (const QString& box : boxes) {
            auto* edit = f.editor->findChild<QLineEdit*>(box);
            QVERIFY2(edit, qPrintable(box));
            QCOMPARE(edit->text(), name);
            QVERIFY(edit->isReadOnly());
        }
        auto* caption = f.editor->findChild<QGroupBox*>(group);
        QVERIFY(caption);
        QCOMPARE(caption->title(), name);
    }

    // Typing into a read-only gain box leaves its text as it was. The seven-character limit fits
    // the longest gain text the mapping gives, such as "-10.5dB" at position 21.
    void gainTextBoxesTakeNoKeys() {
        PagesFixture f;
        auto* box = f.control<QLineEdit>("edGain", 2);
        const QString before = box->text();
        QTest::keyClicks(box, QStringLiteral("12"));
        QCOMPARE(box->text(), before);
        QCOMPARE(box->maxLength(), 7);
    }
};

// Runs every private slot in turn. Each test builds its own fixture, so no state carries over
// between tests.
QTEST_MAIN(TestGains)
#include "test_gains.moc"
