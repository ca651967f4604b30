// The editor without a mouse: Tab reaches every control of each page once, in the order a
// reader meets them, and leaves the page (no control keeps the focus); Ctrl+Tab and
// Ctrl+Shift+Tab turn the pages from anywhere, round the ends; the arrows and Page Up / Page
// Down in a limiter box step the setting and send it as a stepper click does.
#include "EditorFixture.h"
#include "UpDown.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// The controls Tab reaches on the page on show, from its tab, until the focus leaves the page
// (at most limit steps: a control that keeps the focus shows as a repeat).
QStringList tabWalk(TfmXover418Form& editor, int page, QWidget** leftTo, int limit = 200) {
    editor.selectPage(page);
    QWidget* sheet = editor.page(page);
    editor.pages()->tabBar()->setFocus(Qt::TabFocusReason);
    QStringList seen;
    *leftTo = nullptr;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || !sheet->isAncestorOf(now)) {
            *leftTo = now;
            break;
        }
        seen << now->objectName();
    }
    return seen;
}

// Every control of the page on show that Tab should reach.
QStringList tabStops(QWidget* sheet) {
    QStringList stops;
    for (QWidget* w : sheet->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << w->objectName();
    return stops;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

  private slots:
    void init() {
        f = std::make_unique<EditorFixture>();
        f->editor.show();
        f->editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f->editor));
    }
    void cleanup() { f.reset(); }

    void tabReachesEveryControlOfAPageOnceAndLeavesIt_data() {
        QTest::addColumn<int>("page");
        for (int p = 0; p < TfmXover418Form::PageCount; ++p)
            QTest::newRow(qPrintable(QStringLiteral("page %1").arg(p))) << p;
    }
    void tabReachesEveryControlOfAPageOnceAndLeavesIt() {
        QFETCH(int, page);
        QWidget* leftTo = nullptr;
        QStringList seen = tabWalk(f->editor, page, &leftTo);
        // It leaves the page for the preset strip below it.
        QVERIFY2(leftTo != nullptr, qPrintable(seen.mid(seen.size() - 3).join(QLatin1Char(' '))));
        QCOMPARE(leftTo->objectName(), QStringLiteral("edPreset"));
        QStringList expected = tabStops(f->editor.page(page));
        QVERIFY(!expected.isEmpty());
        // Each once: sorted lists are equal only when nothing repeats and nothing is missed.
        seen.sort();
        expected.sort();
        QCOMPARE(seen, expected);
    }

    void tabFollowsTheLayout_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("last");
        // Channel by channel from the left; an output's column down to its source list.
        QTest::newRow("Gains") << 0
                               << QStringList{"Ltrb1",   "edGain1", "Ltrb2",   "edGain2", "Ltrb3",
                                              "edGain3", "mute1",   "cbPola1", "cbMix1",  "Ltrb4"}
                               << QStringList{"edGain8", "mute6", "cbPola6", "cbMix6"};
        // Output by output, each top to bottom.
        QTest::newRow("Limiters") << 2
                                  << QStringList{"edthreshold1", "edRatio1", "edAttach1",
                                                 "edRelease1", "edthreshold2"}
                                  << QStringList{"edRatio6", "edAttach6", "edRelease6"};
        // The plot (its markers), the plot's buttons, the equaliser row by row, the crossovers,
        // then the gain strip at the right edge.
        QTest::newRow("Out 1") << TfmXover418Form::channelPage(2)
                               << QStringList{"LFFt3",
                                              "btImportEq3",
                                              "btExportEq3",
                                              "btLoadMeasurement1",
                                              "btClearMeasurement1",
                                              "ckPhase1",
                                              "peqFreq1",
                                              "peqQ1",
                                              "peqGain1",
                                              "peqType1",
                                              "peqBypass1",
                                              "peqFreq2"}
                               << QStringList{"peqBypass5", "edHpOut1",  "cbHPSlop1",
                                              "edLpOut1",   "cbLPSlop1", "sLtrb3",
                                              "sedGain3",   "smute1",    "scbPola1"};
        QTest::newRow("InA") << TfmXover418Form::channelPage(0)
                             << QStringList{"LFFt1", "btImportEq1", "btExportEq1", "peqFreq1"}
                             << QStringList{"peqType8", "peqBypass8", "sLtrb1", "sedGain1"};
        QTest::newRow("Global") << TfmXover418Form::GlobalPage
                                << QStringList{"ckInputEq", "ckOutputEq"}
                                << QStringList{"ckOutputEq", "ckPhaseGlobal", "btAlign"};
    }
    void tabFollowsTheLayout() {
        QFETCH(int, page);
        QFETCH(QStringList, first);
        QFETCH(QStringList, last);
        QWidget* leftTo = nullptr;
        const QStringList seen = tabWalk(f->editor, page, &leftTo);
        QCOMPARE(seen.mid(0, first.size()), first);
        QCOMPARE(seen.mid(seen.size() - last.size()), last);
    }

    void ctrlTabTurnsThePages_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("back");     // Ctrl+Shift+Tab
        QTest::addColumn<QString>("focus"); // where the focus is when the keys are pressed
        QTest::addColumn<int>("to");
        QTest::newRow("Gains to Delays") << 0 << false << "tab bar" << 1;
        QTest::newRow("Limiters to InA, from a box") << 2 << false << "edthreshold4" << 3;
        QTest::newRow("Global round to Gains") << 11 << false << "tab bar" << 0;
        QTest::newRow("Out 3 back to Out 2") << 7 << true << "tab bar" << 6;
        QTest::newRow("Gains back round to Global, from a source list")
            << 0 << true << "cbMix2" << 11;
        QTest::newRow("from the preset strip") << 4 << false << "edPreset" << 5;
    }
    void ctrlTabTurnsThePages() {
        QFETCH(int, from);
        QFETCH(bool, back);
        QFETCH(QString, focus);
        QFETCH(int, to);
        f->editor.selectPage(from);
        QWidget* target = focus == QLatin1String("tab bar") ? f->editor.pages()->tabBar()
                                                            : f->editor.findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        if (back)
            QTest::keyClick(target, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(f->editor.currentPage(), to);
    }

    void sourceListTakesNoTypedCharactersButLetsTheFocusGo() {
        f->editor.selectPage(TfmXover418Form::GainsPage);
        auto* mix = f->get<QComboBox>("cbMix", 3);
        mix->setFocus(Qt::TabFocusReason);
        QTest::keyClick(mix, Qt::Key_S); // would pick "Sum1" by its first letter
        QCOMPARE(mix->currentIndex(), 0);
        QVERIFY(f->sends().empty());
        QTest::keyClick(mix, Qt::Key_Tab);
        QVERIFY(!mix->hasFocus());
    }

    void limiterBoxKeysStepTheSetting_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("threshold"); // from 150 (-15 dB)
        QTest::addColumn<QString>("text");
        QTest::newRow("up") << int(Qt::Key_Up) << 151 << "-14.5dB";
        QTest::newRow("down") << int(Qt::Key_Down) << 149 << "-15.5dB";
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 160 << "-10.0dB";
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 140 << "-20.0dB";
    }
    void limiterBoxKeysStepTheSetting() {
        QFETCH(int, key);
        QFETCH(int, threshold);
        QFETCH(QString, text);
        f->editor.selectPage(TfmXover418Form::LimitersPage);
        auto* stepper = f->get<LUpDown>("udthreshold", 2);
        auto* box = f->get<QLineEdit>("edthreshold", 2);
        QVERIFY(stepper && box);
        // Output 2's threshold at -15 dB, as a load leaves it.
        LimiterParams l = f->model.GetLimiter(1);
        l.threshold = 150;
        f->model.SetLimiter(1, l);
        stepper->SetPosition(150);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->text(), text);
        QCOMPARE(int(f->model.GetLimiter(1).threshold), threshold);
        // Output 2's whole limiter goes out once: output 1, ratio, attack, release, threshold.
        int limits = 0;
        for (const auto& e : f->sends())
            if (e.code == 0x09) {
                ++limits;
                QCOMPARE(e.payload, (Bytes{1, l.ratio, l.attack, uint8_t(l.release >> 8),
                                           uint8_t(l.release & 0xFF), uint8_t(threshold)}));
            }
        QCOMPARE(limits, 1);
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
