// The device overview window: its blocks, the routing lines drawn in the colour of each
// output's source from the model it is given.
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Lxover.h"

#include <QLabel>
#include <QtTest>

class TestOverview : public QObject {
    Q_OBJECT

  private:
    // True when a pixel within one row of p has colour c.
    static bool colourNear(const QImage& img, QPoint p, const QColor& c) {
        // Only the column of p is checked, across rows p.y()-1 to p.y()+1; for p at (100,50) it
        // tests (100,49), (100,50) and (100,51), so a line one column off still fails.
        for (int dy = -1; dy <= 1; ++dy)
            if (img.pixelColor(p + QPoint(0, dy)) == c) return true;
        return false;
    }

  private slots:
    // Each row gives the object name of a label, its expected text and its expected top-left
    // corner; the paired slot expects every block to measure 40 by 23 pixels.
    void blocksSitWhereTheyBelong_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QPoint>("pos");
        QTest::newRow("input A gain") << "StaticText1"
                                      << "Gain" << QPoint(14, 60);
        QTest::newRow("sum 2") << "StaticText35"
                               << "SUM2" << QPoint(129, 138);
        QTest::newRow("output 1 crossover") << "StaticText98"
                                            << "Xover" << QPoint(390, 41);
        QTest::newRow("output 5 limit") << "StaticText38"
                                        << "Limit" << QPoint(574, 215);
        QTest::newRow("output 6 source") << "StaticText39"
                                         << "Sel" << QPoint(258, 260);
    }
    void blocksSitWhereTheyBelong() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QPoint, pos);
        // A fresh window for each row, with no model or editor set, so only the built-in layout is
        // checked.
        TQZM418Device w;
        auto* block = w.findChild<QLabel*>(name);
        QVERIFY(block);
        QCOMPARE(block->text(), caption);
        QCOMPARE(block->geometry(), QRect(pos, QSize(40, 23)));
    }

    // Maps each source index, 0 to 3, to the colour its lines must have.
    void routingLinesTakeTheSourceColour_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Input A yellow") << 0 << QColor(0xFF, 0xFF, 0x00);
        QTest::newRow("Input B red") << 1 << QColor(0xFF, 0x00, 0x00);
        QTest::newRow("Sum 1 lime") << 2 << QColor(0x00, 0xFF, 0x00);
        QTest::newRow("Sum 2 blue") << 3 << QColor(0x00, 0x00, 0xFF);
    }
    void routingLinesTakeTheSourceColour() {
        QFETCH(int, source);
        QFETCH(QColor, colour);
        LXover model;
        TQZM418Device w;
        w.setModel(&model);
        for (int o = 0; o < 6; ++o)
            w.model().SetMixSource(o, o == 2 ? (source + 1) % 4 : source);
        const QImage img = w.grab().toImage();
        for (int o = 0; o < 6; ++o) {
            const int from = o == 2 ? (source + 1) % 4 : source;
            // A point a quarter of the way from the output's end of the line to the tap.
            const QPoint a = w.sourceTap(from);
            const QPoint b = w.outputInlet(o);
            // For tap (100,40) and inlet (300,120), q is (300,120) plus (-200,-80)/4, giving
            // (250,100); QPoint division rounds each coordinate to the nearest integer.
            const QPoint q = b + (a - b) / 4;
            // The expected colour comes from sourceColour(from), so this loop checks outputs fed
            // by either source against that palette.
            QVERIFY2(colourNear(img, q, TQZM418Device::sourceColour(from)),
                     qPrintable(QStringLiteral("output %1").arg(o + 1)));
        }
        // Output 3 is fed from elsewhere: no line of this source's colour reaches it.
        const QPoint a = w.sourceTap(source);
        const QPoint b = w.outputInlet(2);
        QVERIFY(!colourNear(img, b + (a - b) / 4, colour));
    }

    // Each row gives the label to click, whether the editor is already open, the page expected
    // afterwards and whether meters are expected to run.
    void blockClickOpensTheEditorPage_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("editorOpen");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("meters");
        // Editor closed: the block opens its page.
        QTest::newRow("input A gain") << "StaticText1" << false << 0 << false;
        QTest::newRow("input B gain") << "StaticText2" << false << 0 << false;
        QTest::newRow("SUM1") << "StaticText32" << false << 0 << false;
        QTest::newRow("output 4 source") << "StaticText25" << false << 0 << false;
        QTest::newRow("input A delay") << "StaticText9" << false << 1 << false;
        QTest::newRow("output 6 delay") << "StaticText42" << false << 1 << false;
        // The limit block is the only row in this table that expects the meters to run.
        QTest::newRow("output 2 limit") << "StaticText18" << false << 2 << true;
        QTest::newRow("input A PEQ") << "StaticText5" << false << 3 << false;
        QTest::newRow("input B PEQ") << "StaticText6" << false << 4 << false;
        QTest::newRow("output 1 PEQ") << "StaticText12" << false << 5 << false;
        QTest::newRow("output 2 crossover") << "StaticText99" << false << 6 << false;
        QTest::newRow("output 3 PEQ") << "StaticText21" << false << 7 << false;
        QTest::newRow("output 4 gain") << "StaticText29" << false << 8 << false;
        QTest::newRow("output 5 crossover") << "StaticText33" << false << 9 << false;
        QTest::newRow("output 6 gain") << "StaticText43" << false << 10 << false;
        // Editor open (on "Global"): it only comes to the front.
        QTest::newRow("open: output 3 PEQ") << "StaticText21" << true << 11 << false;
        QTest::newRow("open: delay") << "StaticText13" << true << 11 << false;
        QTest::newRow("open: limit") << "StaticText15" << true << 11 << false;
        QTest::newRow("open: input B PEQ") << "StaticText6" << true << 11 << false;
    }
    void blockClickOpensTheEditorPage() {
        QFETCH(QString, block);
        QFETCH(bool, editorOpen);
        QFETCH(int, page);
        QFETCH(bool, meters);
        TQZM418Device w;
        TfmXover418Form editor;
        w.setEditor(&editor);
        w.show();
        if (editorOpen) {
            editor.show();
            editor.selectPage(11);
        }
        auto* label = w.findChild<QLabel*>(block);
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
        // The editor must end visible in both cases: opened by the click, or already open.
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.currentPage(), page);
        QCOMPARE(editor.metersRunning(), meters);
    }

    void drawsWithoutAModel() {
        // The program takes the model away at its end; a repaint then draws no routes.
        LXover model;
        TQZM418Device w;
        w.setModel(&model);
        // Output 1 is routed to source 1 before the model is removed, so a line in source 1's
        // colour would show if the window still drew from that model.
        model.SetMixSource(0, 1);
        w.setModel(nullptr);
        QVERIFY(!w.hasModel());
        const QImage img = w.grab().toImage();
        // Same quarter-way point as the routing test, here for output index 0 and source 1.
        const QPoint q = w.outputInlet(0) + (w.sourceTap(1) - w.outputInlet(0)) / 4;
        QVERIFY(!colourNear(img, q, TQZM418Device::sourceColour(1)));
    }
};

// QTEST_MAIN creates a full application object, which these widget tests need.
QTEST_MAIN(TestOverview)
#include "test_overview.moc"
