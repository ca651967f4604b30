/*
 * Checks LMyPeq, an equaliser editor of up to eight bands. Each row holds frequency, Q and gain
 * boxes with LUpDown steppers, a type list and a bypass box. Setters and user input snap each
 * value to a position in its stepper's table, update the box text, make that band current
 * (GetNowIndex) and emit OnChange, which the tests count with QSignalSpy. StepValue and LastStep
 * address steppers by the flat index band * 3 + kind, where kind 0 is frequency, 1 is Q and 2 is
 * gain. The type lists stay hidden until Loaded() runs or the control is shown, and SetCH_NUMBER
 * and resizing decide which rows show and where.
 */
#include "PEQControl.h"
#include "UpDown.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class TestPeqControl : public QObject {
    Q_OBJECT
  private slots:
    void construction();
    void stepperAtEnds_data();
    void stepperAtEnds();
    void oneNotificationPerClick_data();
    void oneNotificationPerClick();
    void arrowKeysStep();
    void setFreqValue_data();
    void setFreqValue();
    void setQValue_data();
    void setQValue();
    void setGainValue_data();
    void setGainValue();
    void setGainFreq();
    void setBypassValue_data();
    void setBypassValue();
    void userBypassClick();
    void setTypeValue_data();
    void setTypeValue();
    void typeListTakesNoTypedKeys();
    void userPicksTypeFromList();
    void showingKeepsTypesSetBefore();
    void chNumber_data();
    void chNumber();
    void layout_data();
    void layout();
    void outOfRangeBandsChangeNothing();
};

// Every band starts at 19.7 Hz, Q 3 and 0 dB, not bypassed. The stepper maxima are 301, 101 and
// 49, while the positions reached in the tests below run 0..300, 0..100 and 0..48.
void TestPeqControl::construction() {
    LMyPeq peq;
    QCOMPARE(peq.size(), QSize(540, 133));
    QCOMPARE(peq.CH_NUMBER(), 8);
    QCOMPARE(peq.GetNowIndex(), 0);
    QCOMPARE(peq.title(), QString());
    const QStringList headers{"EQ", "Frequency", "Q", "Gain", "Type"};
    for (int j = 0; j < 5; ++j)
        QCOMPARE(peq.HeaderLabel(j)->text(), headers[j]);
    for (int b = 0; b < 8; ++b) {
        QCOMPARE(peq.GetFreqValue(b), 19.7);
        QCOMPARE(peq.GetQValue(b), 3.0);
        QCOMPARE(peq.GetGainValue(b), 0.0);
        QCOMPARE(peq.ValueBox(b, 0)->text(), QStringLiteral("19.7Hz"));
        QCOMPARE(peq.ValueBox(b, 1)->text(), QStringLiteral("3"));
        QCOMPARE(peq.ValueBox(b, 2)->text(), QStringLiteral("0dB"));
        QVERIFY(peq.ValueBox(b, 0)->isReadOnly());
        QVERIFY(!peq.GetBypassValue(b));
        QCOMPARE(peq.BypassBox(b)->text(), QStringLiteral("ByPass"));
        QCOMPARE(peq.BandLabel(b)->text(), QString::number(b + 1));
        QVERIFY(peq.TypeList(b)->isHidden());
        QCOMPARE(peq.Stepper(b, 0)->Min(), -1);
        QCOMPARE(peq.Stepper(b, 0)->Max(), 301);
        QCOMPARE(peq.Stepper(b, 1)->Max(), 101);
        QCOMPARE(peq.Stepper(b, 2)->Max(), 49);
    }
    QCOMPARE(peq.BandLabel(0)->palette().color(QPalette::Window), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(peq.BandLabel(6)->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
    QCOMPARE(peq.BandLabel(7)->palette().color(QPalette::Window), QColor(0x80, 0x00, 0x80));
    // Loaded shows the lists with three types and selects the first. GetTypeIndex counts from 1,
    // so it reads 1 here and 3 for High Shelf, which is list row 2.
    peq.Loaded();
    QVERIFY(!peq.TypeList(0)->isHidden());
    QCOMPARE(peq.TypeList(0)->count(), 3);
    QCOMPARE(peq.TypeList(0)->itemText(2), QStringLiteral("High Shelf"));
    QCOMPARE(peq.GetTypeIndex(0), 1);
    // Accessible names number bands from 1. After SetChannelName they start with the channel name
    // and use a lower-case "band".
    QCOMPARE(peq.ValueBox(2, 1)->accessibleName(), QStringLiteral("Band 3 Q"));
    peq.SetChannelName(QStringLiteral("Input A"));
    QCOMPARE(peq.ValueBox(1, 0)->accessibleName(), QStringLiteral("Input A band 2 frequency"));
    QCOMPARE(peq.Stepper(1, 2)->UpButton()->accessibleName(),
             QStringLiteral("Input A band 2 gain up"));
}

// The kind column picks frequency, Q or gain. Each row clicks past one end of the range: the
// position stays at 0 or at the top (300, 100 or 48), and the value stays at 19.7 Hz or 20.16 kHz,
// 0.4 or 128, or -12 or 12 dB. From 1 kHz up, the text shows KHz with two decimals.
void TestPeqControl::stepperAtEnds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("frequency down at 0") << 0 << false << 0 << 19.7 << "19.7Hz";
    QTest::newRow("frequency up at 300") << 0 << true << 300 << 20160.0 << "20.16KHz";
    QTest::newRow("Q down at 0") << 1 << false << 0 << 0.4 << "0.4";
    QTest::newRow("Q up at 100") << 1 << true << 100 << 128.0 << "128";
    QTest::newRow("gain down at 0") << 2 << false << 0 << -12.0 << "-12dB";
    QTest::newRow("gain up at 48") << 2 << true << 48 << 12.0 << "12dB";
}

void TestPeqControl::stepperAtEnds() {
    QFETCH(int, kind);
    QFETCH(bool, up);
    QFETCH(int, position);
    QFETCH(double, value);
    QFETCH(QString, text);
    LMyPeq peq;
    peq.resize(600, 300);
    const int band = 3;
    // Put the band at the end first.
    if (kind == 0) peq.SetFreqValue(band, up ? 1e6 : 1.0);
    if (kind == 1) peq.SetQValue(band, up ? 1e6 : 0.0);
    if (kind == 2) peq.SetGainValue(band, up ? 100.0 : -100.0);
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    LUpDown* step = peq.Stepper(band, kind);
    QTest::mouseClick(up ? step->UpButton() : step->DownButton(), Qt::LeftButton);
    // The click notifies once even though the value cannot move past the end.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(step->Position(), position);
    // Band 3's steppers are StepValue indices 9, 10 and 11.
    QCOMPARE(peq.StepValue(band * 3 + kind), value);
    QCOMPARE(peq.ValueBox(band, kind)->text(), text);
    QCOMPARE(peq.GetNowIndex(), band);
    QCOMPARE(peq.LastStep(), band * 3 + kind);
}

// One click from the defaults moves one table step: 19.7 to 20.1 Hz, Q 3 to 3.2 or 2.8, and gain
// by half a decibel.
void TestPeqControl::oneNotificationPerClick_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("up");
    QTest::addColumn<double>("value");
    QTest::newRow("frequency up from 19.7") << 0 << true << 20.1;
    QTest::newRow("Q up from 3") << 1 << true << 3.2;
    QTest::newRow("Q down from 3") << 1 << false << 2.8;
    QTest::newRow("gain up from 0") << 2 << true << 0.5;
    QTest::newRow("gain down from 0") << 2 << false << -0.5;
}

void TestPeqControl::oneNotificationPerClick() {
    QFETCH(int, kind);
    QFETCH(bool, up);
    QFETCH(double, value);
    LMyPeq peq;
    peq.resize(600, 300);
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    LUpDown* step = peq.Stepper(5, kind);
    QTest::mouseClick(up ? step->UpButton() : step->DownButton(), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(peq.StepValue(5 * 3 + kind), value);
    QCOMPARE(peq.GetNowIndex(), 5);
    // The getters must agree with StepValue for the kind that was stepped.
    const double values[] = {peq.GetFreqValue(5), peq.GetQValue(5), peq.GetGainValue(5)};
    QCOMPARE(values[kind], value);
}

// Up and Down in the gain box step it by 0.5 dB, just as the stepper does; each key press
// notifies, three times in all.
void TestPeqControl::arrowKeysStep() {
    LMyPeq peq;
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    QTest::keyClick(peq.ValueBox(1, 2), Qt::Key_Up);
    QCOMPARE(peq.GetGainValue(1), 0.5);
    QTest::keyClick(peq.ValueBox(1, 2), Qt::Key_Down);
    QTest::keyClick(peq.ValueBox(1, 2), Qt::Key_Down);
    QCOMPARE(peq.GetGainValue(1), -0.5);
    QCOMPARE(spy.count(), 3);
}

// The rows pin the table entry and stepper position that each frequency snaps to. For example,
// 999.96 goes down to 977.2 rather than up to 1000, and out-of-range values go to the ends. Below
// 1 kHz the text shows one decimal and Hz; from 1 kHz it shows two decimals and KHz, so 1000
// appears as 1.00KHz.
void TestPeqControl::setFreqValue_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("999.96 stays below 1 kHz") << 999.96 << 977.2 << 169 << "977.2Hz";
    QTest::newRow("1004.9 is 1.0 kHz") << 1004.9 << 1000.0 << 170 << "1.00KHz";
    QTest::newRow("1040 between 1030 and 1050") << 1040.0 << 1030.0 << 171 << "1.03KHz";
    QTest::newRow("25000 above the top") << 25000.0 << 20160.0 << 300 << "20.16KHz";
    QTest::newRow("10 below the bottom") << 10.0 << 19.7 << 0 << "19.7Hz";
    QTest::newRow("250 exactly") << 250.0 << 250.0 << 110 << "250.0Hz";
    QTest::newRow("2000 to 2010") << 2000.0 << 2010.0 << 200 << "2.01KHz";
}

void TestPeqControl::setFreqValue() {
    QFETCH(double, hz);
    QFETCH(double, stored);
    QFETCH(int, index);
    QFETCH(QString, text);
    LMyPeq peq;
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    // Setting a value makes band 2 current and notifies exactly once.
    peq.SetFreqValue(2, hz);
    QCOMPARE(peq.GetFreqValue(2), stored);
    QCOMPARE(peq.Stepper(2, 0)->Position(), index);
    QCOMPARE(peq.ValueBox(2, 0)->text(), text);
    QCOMPARE(peq.GetNowIndex(), 2);
    QCOMPARE(spy.count(), 1);
}

void TestPeqControl::setQValue_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("changedBand");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.28 between 1.26 and 1.3") << 1 << 1.28 << 1 << 1.26 << 20 << "1.26";
    QTest::newRow("0 to 0.4") << 1 << 0.0 << 1 << 0.4 << 0 << "0.4";
    QTest::newRow("200 to 128") << 1 << 200.0 << 1 << 128.0 << 100 << "128";
    QTest::newRow("0.42 exactly") << 0 << 0.42 << 0 << 0.42 << 1 << "0.42";
    QTest::newRow("band 9 is band 7") << 9 << 10.0 << 7 << 10.1 << 56 << "10.1";
    QTest::newRow("band -2 is band 0") << -2 << 1.0 << 0 << 1.0 << 16 << "1";
}

void TestPeqControl::setQValue() {
    QFETCH(int, band);
    QFETCH(double, q);
    QFETCH(int, changedBand);
    QFETCH(double, stored);
    QFETCH(int, index);
    QFETCH(QString, text);
    LMyPeq peq;
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    peq.SetQValue(band, q);
    QCOMPARE(peq.GetQValue(changedBand), stored);
    QCOMPARE(peq.Stepper(changedBand, 1)->Position(), index);
    QCOMPARE(peq.ValueBox(changedBand, 1)->text(), text);
    QCOMPARE(spy.count(), 1);
}

// The gain position is (gain + 12) * 2, so 1.5 dB is position 27 and 0 dB is position 24. The
// midpoints 0.25 and -0.25 both go to the lower step, and values past ±12 dB stop at the ends.
void TestPeqControl::setGainValue_data() {
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.25 to 0") << 0.25 << 0.0 << 24 << "0dB";
    QTest::newRow("-0.25 to -0.5") << -0.25 << -0.5 << 23 << "-0.5dB";
    QTest::newRow("-20 to -12") << -20.0 << -12.0 << 0 << "-12dB";
    QTest::newRow("1.5") << 1.5 << 1.5 << 27 << "1.5dB";
    QTest::newRow("99 to 12") << 99.0 << 12.0 << 48 << "12dB";
}

void TestPeqControl::setGainValue() {
    QFETCH(double, gain);
    QFETCH(double, stored);
    QFETCH(int, index);
    QFETCH(QString, text);
    LMyPeq peq;
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    peq.SetGainValue(4, gain);
    QCOMPARE(peq.GetGainValue(4), stored);
    QCOMPARE(peq.Stepper(4, 2)->Position(), index);
    QCOMPARE(peq.ValueBox(4, 2)->text(), text);
    QCOMPARE(spy.count(), 1);
}

// Frequency and gain each notify once. The gain is set second, so the last step is band 6's gain
// stepper, index 20.
void TestPeqControl::setGainFreq() {
    LMyPeq peq;
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    peq.SetGainFreq(6, 1000.0, -3.0);
    QCOMPARE(peq.GetFreqValue(6), 1000.0);
    QCOMPARE(peq.GetGainValue(6), -3.0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(peq.LastStep(), 6 * 3 + 2);
}

// Setting the same state still notifies once and leaves band 1 current. A real change notifies
// twice and makes band 5 current. Band 5's gain stays at 0 dB either way.
void TestPeqControl::setBypassValue_data() {
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("set");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<int>("nowIndex");
    // The control's last change was band 1; the setter addresses band 5.
    QTest::newRow("unchanged off") << false << false << 1 << 1;
    QTest::newRow("unchanged on") << true << true << 1 << 1;
    QTest::newRow("off to on") << false << true << 2 << 5;
    QTest::newRow("on to off") << true << false << 2 << 5;
}

void TestPeqControl::setBypassValue() {
    QFETCH(bool, initial);
    QFETCH(bool, set);
    QFETCH(int, notifications);
    QFETCH(int, nowIndex);
    LMyPeq peq;
    // The first bypass call and the gain change happen before the spy exists, so band 1 is current
    // and nothing has been counted yet.
    peq.SetBypassValue(5, initial);
    peq.SetGainValue(1, 0.0);
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    peq.SetBypassValue(5, set);
    QCOMPARE(spy.count(), notifications);
    QCOMPARE(peq.GetNowIndex(), nowIndex);
    QCOMPARE(peq.GetBypassValue(5), set);
    QCOMPARE(peq.GetGainValue(5), 0.0);
}

void TestPeqControl::userBypassClick() {
    LMyPeq peq;
    peq.resize(600, 300);
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    QCheckBox* box = peq.BypassBox(3);
    // The click lands 5 pixels in from the left at mid-height. A user toggle notifies only once
    // and makes band 3 current.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    QCOMPARE(spy.count(), 1);
    QVERIFY(peq.GetBypassValue(3));
    QCOMPARE(peq.GetNowIndex(), 3);
}

// Types 0..2 select list rows 0..2, read back as GetTypeIndex 1..3, with one notification and band
// 2 current. Types 3 and -1 are ignored: the index stays 1, nothing notifies and band 0 stays
// current.
void TestPeqControl::setTypeValue_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<int>("nowIndex");
    QTest::newRow("0 Peak") << 0 << 1 << 1 << 2;
    QTest::newRow("1 Low Shelf") << 1 << 2 << 1 << 2;
    QTest::newRow("2 High Shelf") << 2 << 3 << 1 << 2;
    QTest::newRow("3 ignored") << 3 << 1 << 0 << 0;
    QTest::newRow("-1 ignored") << -1 << 1 << 0 << 0;
}

void TestPeqControl::setTypeValue() {
    QFETCH(int, type);
    QFETCH(int, typeIndex);
    QFETCH(int, notifications);
    QFETCH(int, nowIndex);
    LMyPeq peq;
    // Loaded runs first, so the lists hold their three types before the setter runs.
    peq.Loaded();
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    peq.setTypeValue(2, type);
    QCOMPARE(peq.GetTypeIndex(2), typeIndex);
    QCOMPARE(spy.count(), notifications);
    QCOMPARE(peq.GetNowIndex(), nowIndex);
}

void TestPeqControl::typeListTakesNoTypedKeys() {
    LMyPeq peq;
    peq.Loaded();
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    // A Down key and a typed H go straight to the list; neither may change band 1's type or
    // notify.
    QTest::keyClick(peq.TypeList(1), Qt::Key_Down);
    QTest::keyClick(peq.TypeList(1), Qt::Key_H);
    QCOMPARE(peq.GetTypeIndex(1), 1);
    QCOMPARE(spy.count(), 0);
}

void TestPeqControl::userPicksTypeFromList() {
    LMyPeq peq;
    peq.resize(600, 300);
    peq.show();
    QVERIFY(QTest::qWaitForWindowExposed(&peq));
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    QComboBox* list = peq.TypeList(4);
    list->showPopup();
    QAbstractItemView* view = list->view();
    // Starting from the first row, two Downs and Return in the popup pick row 2, High Shelf, which
    // reads back as 3. Band 4 becomes current with one notification.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(peq.GetTypeIndex(4), 3);
    QCOMPARE(peq.GetNowIndex(), 4);
    QCOMPARE(spy.count(), 1);
}

void TestPeqControl::showingKeepsTypesSetBefore() {
    LMyPeq peq;
    peq.resize(600, 300);
    // A type set while the lists are hidden is kept when showing the control reveals them, so it
    // reads 3. Running Loaded afterwards resets the list to the first type, so it reads 1.
    peq.setTypeValue(1, 2);
    QVERIFY(peq.TypeList(1)->isHidden());
    peq.show();
    QVERIFY(!peq.TypeList(1)->isHidden());
    QCOMPARE(peq.GetTypeIndex(1), 3);
    peq.Loaded();
    QCOMPARE(peq.GetTypeIndex(1), 1);
}

// The band count is clamped to 1..8.
void TestPeqControl::chNumber_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("stored");
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("12 stores 8") << 12 << 8;
    QTest::newRow("8") << 8 << 8;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("0 stores 1") << 0 << 1;
    QTest::newRow("-1 stores 1") << -1 << 1;
}

void TestPeqControl::chNumber() {
    QFETCH(int, set);
    QFETCH(int, stored);
    LMyPeq peq;
    peq.resize(600, 260);
    peq.Loaded();
    // The spy starts after Loaded, and SetCH_NUMBER notifies once even when the count stays at 8.
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    peq.SetCH_NUMBER(set);
    QCOMPARE(peq.CH_NUMBER(), stored);
    QCOMPARE(spy.count(), 1);
    const int N = stored;
    // For a height of 260 with 5 bands, h = (260 - 25 - 20) / 6 = 35 in integer division, so row
    // 1's label sits at 2 * 35 + 6 + 16 = 92.
    const int h = (260 - 5 * N - 20) / (N + 1);
    for (int r = 0; r < 8; ++r) {
        const bool shown = r < stored;
        QCOMPARE(peq.BandLabel(r)->isHidden(), !shown);
        QCOMPARE(peq.ValueBox(r, 1)->isHidden(), !shown);
        QCOMPARE(peq.TypeList(r)->isHidden(), !shown);
        QCOMPARE(peq.BypassBox(r)->isHidden(), !shown);
        if (shown)
            QCOMPARE(peq.BandLabel(r)->y(), (r + 1) * h + 6 * r + 16);
        else
            QCOMPARE(peq.BandLabel(r)->y(), 10000);
    }
}

void TestPeqControl::layout_data() {
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("w");
    // h = (H - 5N - 20) / (N + 1), w = (W - 164) / 4 + 8, worked by hand.
    QTest::newRow("600 x 300, 8 rows") << 600 << 300 << 8 << 26 << 117;
    QTest::newRow("640 x 200, 5 rows") << 640 << 200 << 5 << 25 << 127;
}

void TestPeqControl::layout() {
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, N);
    QFETCH(int, h);
    QFETCH(int, w);
    LMyPeq peq;
    peq.Loaded();
    peq.SetCH_NUMBER(N);
    peq.resize(W, H);
    peq.show(); // delivers the resize, which lays the rows out
    // The header row sits at y 15: a 20-wide EQ column at x 8, then columns of width w from x 33,
    // each w + 5 apart, so header 4 starts at 48 + 3w.
    QCOMPARE(peq.HeaderLabel(0)->geometry(), QRect(8, 15, 20, h));
    QCOMPARE(peq.HeaderLabel(1)->geometry(), QRect(33, 15, w, h));
    QCOMPARE(peq.HeaderLabel(4)->geometry(), QRect(28 + 20 + 3 * w, 15, w, h));
    // Row r's top is (r + 1) * h + 6 * r + 16, which is 74 for row 1 at 600 x 300. The value boxes
    // sit one pixel above it, and the band label is 2 pixels shorter than h.
    const int top1 = 2 * h + 6 + 16;
    QCOMPARE(peq.BandLabel(1)->geometry(), QRect(8, top1, 20, h - 2));
    QCOMPARE(peq.ValueBox(1, 0)->geometry(), QRect(33, top1 - 1, w, h));
    QCOMPARE(peq.ValueBox(1, 2)->geometry(), QRect(33 + 2 * (w + 5), top1 - 1, w, h));
    // Each stepper sits inside the right end of its box, 21 pixels in and two pixels higher than
    // the box. The type list starts 7 pixels past the gain box, and the bypass box starts 8 pixels
    // past the list.
    QCOMPARE(peq.Stepper(1, 2)->geometry(), QRect(33 + 2 * (w + 5) + w - 21, top1 - 3, 20, h));
    const int typeLeft = 33 + 2 * (w + 5) + w + 7;
    QCOMPARE(peq.TypeList(1)->geometry(), QRect(typeLeft, top1 - 1, w - 5, h - 4));
    QCOMPARE(peq.BypassBox(1)->geometry(), QRect(typeLeft + w - 5 + 8, top1 - 1, 68, h - 2));
}

// These setters ignore bands 8, -1 and 9: nothing notifies, band 8 reads back 0, and every real
// band keeps 19.7 Hz.
void TestPeqControl::outOfRangeBandsChangeNothing() {
    LMyPeq peq;
    QSignalSpy spy(&peq, &LMyPeq::OnChange);
    peq.SetFreqValue(8, 1000);
    peq.SetGainValue(-1, 3);
    peq.setTypeValue(9, 1);
    peq.SetBypassValue(8, true);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(peq.GetFreqValue(8), 0.0);
    QCOMPARE(peq.GetTypeIndex(8), 0);
    for (int b = 0; b < 8; ++b)
        QCOMPARE(peq.GetFreqValue(b), 19.7);
}

QTEST_MAIN(TestPeqControl)
#include "test_peqcontrol.moc"
