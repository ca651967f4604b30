// The send rule across the families of the Gains, Delays and Limiters pages: with no unit,
// before the first fill and while a load suppresses sending, every family still changes
// its controls and the model, and nothing goes to the unit.
#include "PagesFixture.h"

#include "ColorTrackBar.h"
#include "RadioGroup.h"
#include "SwitchPanel.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

// One operator action per family, and the check that it reached the controls and the model.
struct FamilyCase {
    // act performs one operator action on a fresh fixture, and check runs right after it on the
    // same fixture to confirm that the paired controls and the model followed.
    std::function<void(PagesFixture&)> act;
    std::function<void(PagesFixture&)> check;
};

// Clicks 5 pixels in from the left edge at half the widget's height; the tests use it for check
// boxes and radio buttons.
void clickBox(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2));
}

// A function-local static, so the table is built on the first call and both test functions share
// it. Being a std::map keyed by family name, its rows come out in key order, and at() throws for a
// name it lacks.
const std::map<QString, FamilyCase>& cases() {
    static const std::map<QString, FamilyCase> table = {
        {"Ltrb",
         {[](PagesFixture& f) { f.control<TColorTrackBar>("Ltrb", 2)->setValue(-10); },
          [](PagesFixture& f) {
              // Gain control 2 lands at model index 1. The gain, mute, polarity, mix and limiter
              // rows all read the model one below the control's number.
              QCOMPARE(f.model.GetGain(1), 90);
              // Moving the Ltrb bar must also move the sLtrb bar with the same number and rewrite
              // edGain's text.
              QCOMPARE(f.control<TColorTrackBar>("sLtrb", 2)->value(), -10);
              QCOMPARE(f.control<QLineEdit>("edGain", 2)->text(), QStringLiteral("+5dB"));
          }}},
        {"sLtrb",
         {[](PagesFixture& f) { f.control<TColorTrackBar>("sLtrb", 8)->setValue(20); },
          [](PagesFixture& f) {
              QCOMPARE(f.model.GetGain(7), 60);
              QCOMPARE(f.control<TColorTrackBar>("Ltrb", 8)->value(), 20);
          }}},
        {"mute",
         {[](PagesFixture& f) {
              // Check expects the mute flag set in the model and the smute panel with the same
              // number lowered too.
              QTest::mouseClick(f.control<SwitchPanel>("mute", 1), Qt::LeftButton);
          },
          [](PagesFixture& f) {
              QCOMPARE(f.model.GetMute(0), 1);
              QVERIFY(f.control<SwitchPanel>("smute", 1)->isLowered());
          }}},
        {"smute",
         {[](PagesFixture& f) {
              QTest::mouseClick(f.control<SwitchPanel>("smute", 6), Qt::LeftButton);
          },
          [](PagesFixture& f) {
              QCOMPARE(f.model.GetMute(5), 1);
              QVERIFY(f.control<SwitchPanel>("mute", 6)->isLowered());
          }}},
        {"cbPola",
         {[](PagesFixture& f) { clickBox(f.control<QCheckBox>("cbPola", 3)); },
          [](PagesFixture& f) {
              QCOMPARE(f.model.GetPolarity(2), 1);
              QVERIFY(f.control<QCheckBox>("scbPola", 3)->isChecked());
          }}},
        {"scbPola",
         {[](PagesFixture& f) { clickBox(f.control<QCheckBox>("scbPola", 4)); },
          [](PagesFixture& f) {
              QCOMPARE(f.model.GetPolarity(3), 1);
              QVERIFY(f.control<QCheckBox>("cbPola", 4)->isChecked());
          }}},
        {"cbMix",
         {[](PagesFixture& f) { QTest::keyClick(f.control<QComboBox>("cbMix", 2), Qt::Key_End); },
          [](PagesFixture& f) {
              // End selects the combo's last item. Check expects mix source 3 and exactly one
              // routing repaint.
              QCOMPARE(f.model.GetMixSource(1), 3);
              QCOMPARE(f.routingPaints, 1);
          }}},
        {"ldbar",
         {[](PagesFixture& f) { f.control<TColorTrackBar>("ldbar", 3)->setValue(-480); },
          [](PagesFixture& f) {
              // The delay bar is set negative, and check expects the positive value in the model
              // together with edDelay's time text.
              QCOMPARE(f.model.GetDelay(1, 0), 480);
              QCOMPARE(f.control<QLineEdit>("edDelay", 3)->text(), QStringLiteral("10.000ms"));
          }}},
        {"rdInOuUnit",
         {[](PagesFixture& f) {
              // Bar 1 is given a non-zero delay first, so edDelay 1 has something to show when the
              // unit radio switches to its second button. Check expects that delay shown in
              // metres.
              f.control<TColorTrackBar>("ldbar", 1)->setValue(-48);
              clickBox(f.control<LRadioGroup>("rdInOuUnit", 0)->button(1));
          },
          [](PagesFixture& f) {
              QCOMPARE(f.control<LRadioGroup>("rdInOuUnit", 0)->itemIndex(), 1);
              QCOMPARE(f.control<QLineEdit>("edDelay", 1)->text(), QStringLiteral("0.344m"));
          }}},
        {"udthreshold",
         {[](PagesFixture& f) {
              // The model holds the threshold the stepper shows.
              f.model.limiter[4].threshold = 0;
              // With the threshold at 0, a single up click should leave 1 in the model.
              QTest::mouseClick(f.control<LUpDown>("udthreshold", 5)->UpButton(), Qt::LeftButton);
          },
          [](PagesFixture& f) {
              QCOMPARE(int(f.model.GetLimiter(4).threshold), 1);
              QCOMPARE(f.control<QLineEdit>("edthreshold", 5)->text(), QStringLiteral("-89.5dB"));
          }}},
        {"edRatio",
         {[](PagesFixture& f) {
              // The box is cleared before typing so the keys replace its text; Return commits the
              // entry.
              auto* box = f.control<QLineEdit>("edRatio", 6);
              box->clear();
              QTest::keyClicks(box, QStringLiteral("1:8"));
              QTest::keyClick(box, Qt::Key_Return);
          },
          [](PagesFixture& f) {
              // The model stores a value other than the typed 8, and the box is rewritten with a
              // space after the colon.
              QCOMPARE(int(f.model.GetLimiter(5).ratio), 7);
              QCOMPARE(f.control<QLineEdit>("edRatio", 6)->text(), QStringLiteral("1: 8"));
          }}},
    };
    return table;
}

} // namespace

class TestSendRule : public QObject {
    Q_OBJECT
  private slots:
    // Three rows per family, each with a single blocker: unit 0 alone, then unit 1 with only first
    // fill pending, then unit 1 with only sending suppressed.
    void nothingSentUnlessAllowed_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("firstFill");
        QTest::addColumn<bool>("suppress");
        for (const auto& entry : cases()) {
            const QByteArray name = entry.first.toLatin1();
            QTest::newRow(name + ", no unit") << entry.first << 0 << false << false;
            QTest::newRow(name + ", first fill pending") << entry.first << 1 << true << false;
            QTest::newRow(name + ", sending suppressed") << entry.first << 1 << false << true;
        }
    }
    // Each row builds its own fixture and sets all three conditions before the action runs, so
    // nothing carries over from earlier rows.
    void nothingSentUnlessAllowed() {
        QFETCH(QString, family);
        QFETCH(int, unit);
        QFETCH(bool, firstFill);
        QFETCH(bool, suppress);
        PagesFixture f;
        f.link.unitNumber = unit;
        f.editor->firstFillPending = firstFill;
        f.editor->suppressSend = suppress;
        // The row's family always comes from the same table, so at() finds it.
        const FamilyCase& c = cases().at(family);
        c.act(f);
        c.check(f);
        // Requires no link events of any kind, not just no sends, so bracket events such as
        // suspended polling would fail the row as well.
        QVERIFY(f.link.events.empty());
    }

    // The same actions with the rule satisfied do reach the link (so the table above
    // tests the rule, not actions that never send).
    void eachFamilySendsWhenAllowed_data() {
        QTest::addColumn<QString>("family");
        for (const auto& entry : cases())
            QTest::newRow(entry.first.toLatin1()) << entry.first;
    }
    // Relies on the fixture's defaults letting sends through. check still runs first, so a family
    // that changed nothing cannot pass just because something was sent.
    void eachFamilySendsWhenAllowed() {
        QFETCH(QString, family);
        PagesFixture f;
        const FamilyCase& c = cases().at(family);
        c.act(f);
        c.check(f);
        QVERIFY(!f.link.sends().empty());
    }
};

QTEST_MAIN(TestSendRule)
#include "test_sendrule.moc"
