// The switch panel (mute, bypass, recall, store) and the LED bar of the meters.
#include "LedBar.h"
#include "SwitchPanel.h"

#include <QSignalSpy>
#include <QtTest>

class TestSwitchPanel : public QObject {
    Q_OBJECT
  private slots:
    // A new panel is raised, and its caption doubles as its accessible name.
    void startsRaisedWithItsCaption() {
        SwitchPanel panel(QStringLiteral("MUTE"));
        QVERIFY(!panel.isLowered());
        QCOMPARE(panel.caption(), QStringLiteral("MUTE"));
        QCOMPARE(panel.accessibleName(), QStringLiteral("MUTE"));
        QCOMPARE(panel.frameShadow(), QFrame::Raised);
    }

    // A left click emits clicked once but does not lower the panel; lowering is up to the owner
    // through setLowered. A right click emits nothing.
    void clickReportsAndLeavesTheStateToTheOwner() {
        SwitchPanel panel(QStringLiteral("Bypass"));
        panel.resize(60, 24);
        panel.show();
        QSignalSpy spy(&panel, &SwitchPanel::clicked);
        QTest::mouseClick(&panel, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!panel.isLowered());
        QTest::mouseClick(&panel, Qt::RightButton);
        QCOMPARE(spy.count(), 1);
    }

    void releaseOutsideIsNoClick() {
        SwitchPanel panel(QStringLiteral("Store"));
        panel.resize(60, 24);
        panel.show();
        QSignalSpy spy(&panel, &SwitchPanel::clicked);
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(10, 10));
        // The release at x 200 lies outside the 60-pixel-wide panel, so the press does not count
        // as a click.
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(200, 10));
        QCOMPARE(spy.count(), 0);
    }

    void keyboardOperable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("clicks");
        // Space, Return and keypad Enter each emit one click, and a letter key emits none.
        QTest::newRow("space") << int(Qt::Key_Space) << 1;
        QTest::newRow("return") << int(Qt::Key_Return) << 1;
        QTest::newRow("enter") << int(Qt::Key_Enter) << 1;
        QTest::newRow("letter") << int(Qt::Key_A) << 0;
    }
    void keyboardOperable() {
        QFETCH(int, key);
        QFETCH(int, clicks);
        SwitchPanel panel(QStringLiteral("Recall"));
        QCOMPARE(panel.focusPolicy(), Qt::StrongFocus);
        QSignalSpy spy(&panel, &SwitchPanel::clicked);
        // keyClick delivers the key straight to the panel, which is never shown.
        QTest::keyClick(&panel, Qt::Key(key));
        QCOMPARE(spy.count(), clicks);
    }

    void loweredBevelAndFace() {
        SwitchPanel panel(QStringLiteral("MUTE"));
        panel.resize(60, 24);
        panel.setLowered(true);
        panel.setFaceColor(Qt::red);
        QVERIFY(panel.isLowered());
        QCOMPARE(panel.frameShadow(), QFrame::Sunken);
        const QImage img = panel.grab().toImage();
        // The pixel (8, 12) lies inside the bevel, on the face fill.
        QCOMPARE(QColor(img.pixel(8, 12)), QColor(Qt::red));
        panel.setLowered(false);
        // An invalid QColor resets the face to the palette's Button colour.
        panel.setFaceColor(QColor());
        QCOMPARE(panel.frameShadow(), QFrame::Raised);
        QCOMPARE(panel.faceColor(), panel.palette().color(QPalette::Button));
    }

    void ledBarLightsFromTheBottom_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("position");
        QTest::newRow("dark") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("full") << 8 << 8;
        // Positions are clamped to 0..8, so 15 shows 8 segments and -2 shows none.
        QTest::newRow("above the top") << 15 << 8;
        QTest::newRow("below zero") << -2 << 0;
    }
    void ledBarLightsFromTheBottom() {
        QFETCH(int, set);
        QFETCH(int, position);
        const QColor g(Qt::green), y(Qt::yellow), r(Qt::red);
        // Colours are listed from segment 1, the bottom, upward.
        LedBar bar({g, g, g, g, g, g, y, r});
        bar.resize(16, 120);
        bar.setPosition(set);
        QCOMPARE(bar.position(), position);
        const QImage img = bar.grab().toImage();
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(bar.isLit(k), k <= position);
            const QRect seg = bar.segmentRect(k);
            const QColor own = bar.segmentColor(k);
            // A lit segment shows its own colour at its centre, and an unlit one shows
            // darker(400), a quarter of that colour's value.
            QCOMPARE(img.pixel(seg.center()), k <= position ? own.rgb() : own.darker(400).rgb());
        }
        // Segment 1 is the lowest.
        QVERIFY(bar.segmentRect(1).top() > bar.segmentRect(8).top());
    }
};

// QTEST_MAIN provides the application object that the widget tests require.
QTEST_MAIN(TestSwitchPanel)
#include "test_switchpanel.moc"
