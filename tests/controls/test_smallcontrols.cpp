/*
 * Qt Test cases for three small widgets: a vertical colour track bar, a clickable URL label and an
 * up-down stepper. Each slot builds its own widget on the stack, drives it through setters,
 * grabbed images and synthetic mouse and key events, and then checks its state, its signals or the
 * callbacks it runs. Each data-driven case pairs a _data slot that fills a row table with a slot
 * that fetches the current row by column name. PaintCounter is installed as an event filter to
 * count paint events. No state is shared between slots.
 */
#include "ColorTrackBar.h"
#include "UnlURLLabel.h"
#include "UpDown.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// Counts every QEvent::Paint that reaches the watched object; returning false passes each event
// on, so the widget still draws as usual.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
} // namespace

class TestSmallControls : public QObject {
    Q_OBJECT
  private slots:
    void trackBarDefaults();
    void thumbLine_data();
    void thumbLine();
    void thumbPainted_data();
    void thumbPainted();
    void sameThumbColourDoesNotRepaint();
    void lineLengthIsThePageStep_data();
    void lineLengthIsThePageStep();
    void minimumAtTheTop();
    void urlLabel();
    void urlLabelClickWithoutUrl();
    void stepperAsksBeforeMoving();
};

// A fresh bar has a red thumb, a line length of 10 equal to its page step of 10, and a 20-pixel
// thumb. It is vertical, with range 0..10 and value 5.
void TestSmallControls::trackBarDefaults() {
    TColorTrackBar bar;
    QCOMPARE(bar.ThumbColor(), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(bar.LineLength(), 10);
    QCOMPARE(bar.pageStep(), 10);
    QCOMPARE(bar.ThumbLength(), 20);
    QCOMPARE(bar.orientation(), Qt::Vertical);
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), 10);
    QCOMPARE(bar.value(), 5);
}

// Only thumb lengths 18 to 20 give the 18-pixel line on row 5. The neighbours 17 and 21, and the
// longer thumbs, give 13 pixels on row 4, so both edges of that band are covered.
void TestSmallControls::thumbLine_data() {
    QTest::addColumn<int>("thumbLength");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("rowsAboveBottom");
    QTest::newRow("17") << 17 << 13 << 4;
    QTest::newRow("18") << 18 << 18 << 5;
    QTest::newRow("19") << 19 << 18 << 5;
    QTest::newRow("20") << 20 << 18 << 5;
    QTest::newRow("21") << 21 << 13 << 4;
    QTest::newRow("25 (gain bars)") << 25 << 13 << 4;
    QTest::newRow("30 (delay bars)") << 30 << 13 << 4;
}

void TestSmallControls::thumbLine() {
    QFETCH(int, thumbLength);
    QFETCH(int, length);
    QFETCH(int, rowsAboveBottom);
    // ThumbLineFor is static, so the table is checked without creating a widget.
    const TColorTrackBar::ThumbLine line = TColorTrackBar::ThumbLineFor(thumbLength);
    QCOMPARE(line.length, length);
    QCOMPARE(line.rowsAboveBottom, rowsAboveBottom);
}

void TestSmallControls::thumbPainted_data() {
    QTest::addColumn<int>("thumbLength");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<int>("lineRow");
    QTest::newRow("thumb 19") << 19 << 18 << 5;
    QTest::newRow("thumb 25") << 25 << 13 << 4;
}

void TestSmallControls::thumbPainted() {
    QFETCH(int, thumbLength);
    QFETCH(int, lineLength);
    QFETCH(int, lineRow);
    TColorTrackBar bar;
    bar.resize(50, 200);
    bar.SetThumbLength(thumbLength);
    bar.SetThumbColor(Qt::blue);
    // grab() renders the widget offscreen, so the bar need not be shown.
    const QImage img = bar.grab().toImage();
    const QRect t = bar.ThumbRect();
    QCOMPARE(t.width(), thumbLength);
    // B is one past the thumb's last row, so B - lineRow counts rows up from the bottom with the
    // bottom row as 1. For example, top 90 and height 10 give B 100, and row 5 is y 95.
    const int L = t.left(), B = t.top() + t.height();
    // A point two pixels inside the thumb's top-left corner must show the thumb colour.
    QCOMPARE(QColor(img.pixel(L + 2, t.top() + 2)), QColor(Qt::blue));
    // The black line: its first and last pixels, and the thumb colour just past its end.
    QCOMPARE(QColor(img.pixel(L + 1, B - lineRow)), QColor(Qt::black));
    // The line covers x from L+1 to L+lineLength inclusive. For a 19-pixel thumb at L = 10, that
    // is x 11 to 28.
    QCOMPARE(QColor(img.pixel(L + lineLength, B - lineRow)), QColor(Qt::black));
    if (L + lineLength + 1 <= t.left() + t.width() - 3)
        QCOMPARE(QColor(img.pixel(L + lineLength + 1, B - lineRow)), QColor(Qt::blue));
}

void TestSmallControls::sameThumbColourDoesNotRepaint() {
    TColorTrackBar bar;
    bar.resize(50, 200);
    bar.show();
    // Waiting for exposure lets the first paint happen before the counter is installed, so that
    // paint is not counted.
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    PaintCounter counter;
    bar.installEventFilter(&counter);
    // This is the default red again, which must not cause a repaint.
    bar.SetThumbColor(QColor(0xFF, 0x00, 0x00));
    QCOMPARE(counter.paints, 0);
    bar.SetThumbColor(Qt::blue);
    QVERIFY(counter.paints >= 1);
    QCOMPARE(bar.ThumbColor(), QColor(Qt::blue));
}

void TestSmallControls::lineLengthIsThePageStep_data() {
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<bool>("below");
    QTest::addColumn<int>("expected");
    // A click below the thumb adds the page step and a click above subtracts it. From 0 with step
    // 50, going up would reach -50, which clamps at the minimum of -24.
    QTest::newRow("10, click below") << 10 << true << 10;
    QTest::newRow("10, click above") << 10 << false << -10;
    QTest::newRow("4, click below") << 4 << true << 4;
    QTest::newRow("50, click above stops at the minimum") << 50 << false << -24;
}

void TestSmallControls::lineLengthIsThePageStep() {
    QFETCH(int, lineLength);
    QFETCH(bool, below);
    QFETCH(int, expected);
    TColorTrackBar bar;
    bar.resize(50, 300);
    bar.setRange(-24, 80);
    bar.setValue(0);
    bar.SetLineLength(lineLength);
    // SetLineLength also sets the page step.
    QCOMPARE(bar.pageStep(), lineLength);
    QSignalSpy spy(&bar, &QSlider::valueChanged);
    const QRect t = bar.ThumbRect();
    // The click lands in the groove at the horizontal centre, 20 pixels beyond the thumb's edge.
    const QPoint at(bar.width() / 2, below ? t.bottom() + 20 : t.top() - 20);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(bar.value(), expected);
    // Exactly one valueChanged per click, meaning a single page step with no auto-repeat.
    QCOMPARE(spy.count(), 1);
}

// In a 300-pixel bar with range -24..80, the minimum puts the thumb's top at row 0 and the maximum
// puts its bottom at row 299.
void TestSmallControls::minimumAtTheTop() {
    TColorTrackBar bar;
    bar.resize(50, 300);
    bar.setRange(-24, 80);
    bar.setValue(-24);
    QCOMPARE(bar.ThumbRect().top(), 0);
    bar.setValue(80);
    QCOMPARE(bar.ThumbRect().bottom(), 299);
    // The Up key moves the thumb up, toward the minimum.
    bar.setValue(0);
    const int top = bar.ThumbRect().top();
    QTest::keyClick(&bar, Qt::Key_Up);
    // Up subtracts the single step of 1.
    QCOMPARE(bar.value(), -1);
    QVERIFY(bar.ThumbRect().top() < top);
}

void TestSmallControls::urlLabel() {
    TUnlURLLabel label;
    QStringList events;
    label.SetOpenAction([&](const QString& url) { events << "open " + url; });
    connect(&label, &TUnlURLLabel::clicked, &label, [&] { events << "owner"; });
    label.SetURL(QStringLiteral("https://example.com/"));
    QCOMPARE(label.text(), QStringLiteral("https://example.com/"));
    QCOMPARE(label.URL(), QStringLiteral("https://example.com/"));
    QVERIFY(label.font().underline());
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    label.resize(200, 20);
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The owner's clicked slot runs before the open action receives the URL, so the order of the
    // two entries is part of the check.
    QCOMPARE(events, (QStringList{"owner", "open https://example.com/"}));
}

void TestSmallControls::urlLabelClickWithoutUrl() {
    TUnlURLLabel label;
    label.resize(100, 20);
    QStringList events;
    // The brackets make an empty URL visible in the recorded text.
    label.SetOpenAction([&](const QString& url) { events << "open [" + url + "]"; });
    connect(&label, &TUnlURLLabel::clicked, &label, [&] { events << "owner"; });
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Even with no URL set, a click notifies the owner and still calls the open action.
    QCOMPARE(events, (QStringList{"owner", "open []"}));
}

// A click asks Changing with the position it would give; a refusal keeps the position and
// reports no click; setting the position from the program does not ask.
void TestSmallControls::stepperAsksBeforeMoving() {
    LUpDown step;
    step.resize(20, 30);
    step.SetRange(-170, 130);
    // Starts mid-range, so the first two up-clicks would give 11 and 12.
    step.SetPosition(10);
    QList<int> asked;
    bool allow = true;
    step.Changing = [&](int next) {
        asked << next;
        return allow;
    };
    QSignalSpy clicks(&step, &LUpDown::Click);
    QTest::mouseClick(step.UpButton(), Qt::LeftButton);
    QCOMPARE(step.Position(), 11);
    allow = false;
    QTest::mouseClick(step.UpButton(), Qt::LeftButton);
    // The refused click was still asked with 12, and it emitted no Click.
    QCOMPARE(step.Position(), 11);
    QCOMPARE(clicks.count(), 1);
    // Setting the position from code adds nothing to asked.
    step.SetPosition(130);
    allow = true;
    QTest::mouseClick(step.UpButton(), Qt::LeftButton); // at the top: asked with the top
    QCOMPARE(step.Position(), 130);
    QCOMPARE(asked, (QList<int>{11, 12, 130}));
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestSmallControls)
#include "test_smallcontrols.moc"
