/*
 * Checks LMyLed, a small lamp placed on a host widget that shows one colour when on and another
 * when off. It starts off, in its off colour, 30 x 20 pixels at y 1 and visible on the host. SetOn
 * switches the colour, IsOn reports the state, and painting fills the lamp with its current
 * colour.
 */
#include "Lmyled.h"

#include <QImage>
#include <QTest>
#include <QWidget>

class TestLMyLed : public QObject {
    Q_OBJECT
  private slots:
    void createdOffOnHost();
    void setOn_data();
    void setOn();
    void paintsItsColour();
};

void TestLMyLed::createdOffOnHost() {
    QWidget host;
    host.resize(100, 40);
    LMyLed led(&host, QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x55, 0x00));
    QCOMPARE(led.color(), QColor(0x00, 0x55, 0x00));
    QVERIFY(!led.IsOn());
    QCOMPARE(led.size(), QSize(30, 20));
    QCOMPARE(led.y(), 1);
    QVERIFY(led.isVisibleTo(&host));
}

void TestLMyLed::setOn_data() {
    QTest::addColumn<QColor>("on");
    QTest::addColumn<QColor>("off");
    QTest::addColumn<bool>("set");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<bool>("isOn");
    const QColor lime(0x00, 0xFF, 0x00), dark(0x00, 0x55, 0x00);
    QTest::newRow("lime on") << lime << dark << true << lime << true;
    QTest::newRow("lime off") << lime << dark << false << dark << false;
    // With equal colours the LED cannot tell its state apart: it reports on either way.
    QTest::newRow("equal colours, set on") << lime << lime << true << lime << true;
    QTest::newRow("equal colours, set off") << lime << lime << false << lime << true;
}

void TestLMyLed::setOn() {
    QFETCH(QColor, on);
    QFETCH(QColor, off);
    QFETCH(bool, set);
    QFETCH(QColor, shown);
    QFETCH(bool, isOn);
    QWidget host;
    LMyLed led(&host, on, off);
    // Setting the opposite state first means the second call starts from the other state rather
    // than the default.
    led.SetOn(!set);
    led.SetOn(set);
    QCOMPARE(led.color(), shown);
    QCOMPARE(led.IsOn(), isOn);
}

void TestLMyLed::paintsItsColour() {
    QWidget host;
    LMyLed led(&host, QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x55, 0x00));
    led.SetOn(true);
    const QImage img = led.grab().toImage();
    // (15, 10) is the centre of the 30 x 20 lamp.
    QCOMPARE(QColor(img.pixel(15, 10)), QColor(0x00, 0xFF, 0x00));
}

QTEST_MAIN(TestLMyLed)
#include "test_lmyled.moc"
