// The pages are views of the model: a change made through the edit path from outside the page
// (an undo, a copy, the command-line tool) shows in the page's controls, and the page does not
// echo it: the link gets the edit's one frame and nothing more.
#include "EditorFixture.h"

#include "ChannelEditor.h"
#include "ColorTrackBar.h"
#include "PEQControl.h"
#include "PresetStrip.h"
#include "SwitchPanel.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <map>

namespace {

struct ViewCase {
    std::function<bool(UnitEdits&)> edit;
    std::function<void(EditorFixture&)> check;
};

const std::map<QString, ViewCase>& cases() {
    static const std::map<QString, ViewCase> table = {
        {"gain",
         {[](UnitEdits& e) { return e.setGain(4, 70); }, // Output 3 at -5 dB, bar position 10
          [](EditorFixture& f) {
              // The bar's position is 80 minus the gain step, so step 70 puts it at 10; both this
              // control and its s-prefixed twin must follow the same edit.
              QCOMPARE(f.get<TColorTrackBar>("Ltrb", 5)->value(), 10);
              QCOMPARE(f.get<TColorTrackBar>("sLtrb", 5)->value(), 10);
              QCOMPARE(f.get<QLineEdit>("edGain", 5)->text(), QStringLiteral("-5dB"));
              QCOMPARE(f.get<QLineEdit>("sedGain", 5)->text(), QStringLiteral("-5dB"));
          }}},
        {"mute",
         {[](UnitEdits& e) { return e.setMute(2, true); },
          [](EditorFixture& f) {
              // A lowered switch panel is how a page shows a muted output; the widget number is
              // one more than the index given to the edit, as in every case here.
              QVERIFY(f.get<SwitchPanel>("mute", 3)->isLowered());
              QVERIFY(f.get<SwitchPanel>("smute", 3)->isLowered());
          }}},
        {"polarity",
         {[](UnitEdits& e) { return e.setPolarity(1, true, {UnitEdits::Gates::Both, 0}); },
          [](EditorFixture& f) {
              // Polarity inverted shows as a ticked box on both pages.
              QVERIFY(f.get<QCheckBox>("cbPola", 2)->isChecked());
              QVERIFY(f.get<QCheckBox>("scbPola", 2)->isChecked());
          }}},
        {"source",
         {[](UnitEdits& e) { return e.setSource(0, 3); },
          [](EditorFixture& f) { QCOMPARE(f.get<QComboBox>("cbMix", 1)->currentIndex(), 3); }}},
        {"delay",
         {[](UnitEdits& e) { return e.setDelay(3, 480); },
          [](EditorFixture& f) { QCOMPARE(f.get<TColorTrackBar>("ldbar", 4)->value(), -480); }}},
        {"limiter",
         {[](UnitEdits& e) { return e.setLimiter(1, LimiterParams{3, 12, 250, 100}); },
          [](EditorFixture& f) {
              // The up-downs show LimiterParams in field order ratio, attack, release, threshold,
              // so {3, 12, 250, 100} puts 100 on the threshold control.
              QCOMPARE(f.get<LUpDown>("udthreshold", 2)->Position(), 100);
              QCOMPARE(f.get<LUpDown>("udRatio", 2)->Position(), 3);
              QCOMPARE(f.get<LUpDown>("udAttach", 2)->Position(), 12);
              QCOMPARE(f.get<LUpDown>("udRelease", 2)->Position(), 250);
              // Threshold step 100 reads -40.0 dB: the threshold moves half a decibel per step,
              // with step 180 at 0.0 dB.
              QCOMPARE(f.get<QLineEdit>("edthreshold", 2)->text(), QStringLiteral("-40.0dB"));
              QCOMPARE(f.get<QLineEdit>("edRatio", 2)->text(), QStringLiteral("1:4"));
          }}},
        {"band",
         {[](UnitEdits& e) {
              // Output 1 band 2 at 1 kHz (step 170), +3 dB (step 30).
              return e.setBand(2, 1, PeqBand{170, 30, 20, 0, 0},
                               UnitEdits::PageRoute(SettingKind::BandFreq));
          },
          [](EditorFixture& f) {
              // Besides the equaliser control's read-back in hertz and decibels, the channel's own
              // curve must carry the new gain, so the drawing is updated as well.
              QCOMPARE(f.get<LMyPeq>("LMyPeq", 3)->GetFreqValue(1), 1000.0);
              QCOMPARE(f.get<LMyPeq>("LMyPeq", 3)->GetGainValue(1), 3.0);
              QCOMPARE(f.editor.channels[2]->curves().Section(2).params().gain, 3.0);
          }}},
        {"crossover",
         {[](UnitEdits& e) {
              // Output 1's low-pass at step 200: 2010 Hz, 30 steps above 1 kHz.
              return e.setCrossover(0, false, 200, 3, {UnitEdits::Gates::Both, 0});
          },
          [](EditorFixture& f) {
              QCOMPARE(f.get<LUpDown>("OutUDLP", 1)->Position(), 30);
              QCOMPARE(f.get<QLineEdit>("edLpOut", 1)->text(), QStringLiteral("2.01KHz"));
              // The editor's crossover read-back gives the frequency for step 200 in hertz,
              // matching the text shown.
              QCOMPARE(f.editor.GetXoverFreq(0, 1), 2010.0);
          }}},
        {"bypass",
         {[](UnitEdits& e) { return e.setBypass(true); },
          [](EditorFixture& f) {
              // The strip's bypass switch and the editor's own flag must both follow the edit.
              QVERIFY(f.editor.strip->bypassPanel()->isLowered());
              QVERIFY(f.editor.bypassActive);
          }}},
    };
    // The table is built once, on first use, and every later call returns the same map; its keys
    // name the data rows.
    return table;
}

} // namespace

class TestViews : public QObject {
    Q_OBJECT

  private slots:
    // One data row per family, in the map's sorted key order, carrying only the key; the row body
    // looks the case up again.
    void outsideEditShowsWithoutEcho_data() {
        QTest::addColumn<QString>("family");
        for (const auto& entry : cases())
            QTest::newRow(entry.first.toLatin1()) << entry.first;
    }
    void outsideEditShowsWithoutEcho() {
        QFETCH(QString, family);
        // A fresh fixture per row, so the link's send count starts at zero and no earlier row's
        // state is shown.
        EditorFixture f;
        f.editor.strip->setManualTicks(true);
        const ViewCase& c = cases().at(family);
        // The edit must report success, or the check and the frame count mean nothing.
        QVERIFY(c.edit(f.editor.edits()));
        c.check(f);
        // Exactly one frame: the edit's own; a page that wrote its updated control back through
        // the edit path would add a second.
        QCOMPARE(int(f.link.sends().size()), 1);
    }

    // The window follows the edit path it is given: the owner's replaces its own.
    void handedEditPathIsFollowed() {
        EditorFixture f;
        // An edit path built over the fixture's own model and link, then handed to the window in
        // place of the window's own.
        UnitEdits owners(&f.model, &f.link);
        f.editor.setEdits(&owners);
        QVERIFY(owners.setGain(0, 60));
        // Step 60 puts the bar at 80 - 60 = 20, which shows the window listened to the handed
        // path.
        QCOMPARE(f.get<TColorTrackBar>("Ltrb", 1)->value(), 20);
        // Moving a control reports through the handed path.
        QSignalSpy changed(&owners, &UnitEdits::changed);
        // Setting the bar's value stands in for the user moving it; the handed path must emit
        // changed once and store the position, here 40, as the gain step.
        f.get<TColorTrackBar>("Ltrb", 1)->setValue(40);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.model.GetGain(0), 40);
    }
};

// The widget tests need a full application object, unlike the model tests, which run without a
// GUI.
QTEST_MAIN(TestViews)
#include "test_views.moc"
