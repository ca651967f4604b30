// A meter reply of the unit, through the program's own objects (the main window's device
// session, the unit's owner with its reply handling, the editor window on its "Limiters"
// page): it lights the LED bars it covers, and changes nothing else: no value of the model, no
// edit of the edit path, no command to the unit. The unit is a scripted peer on a loopback
// port; the socket is waited for directly, and time is the fake clock's.
#include "EditRecorder.h"
#include "FakeClock.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "LedBar.h"
#include "LimitersEditor.h"
#include "LoopbackPeer.h"
#include "Lxover.h"
#include "UnitEdits.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>

namespace {
// What the bars of the "Limiters" page show: the two inputs' levels, then for each output
// its level, clip and limit lamps.
struct Bars {
    int inA = 0, inB = 0;
    std::array<std::array<int, 3>, 6> outputs{};
    bool operator==(const Bars& o) const {
        return inA == o.inA && inB == o.inB && outputs == o.outputs;
    }
};

// The model's values as the unit holds them and the program's own marks of the unit.
struct ModelSnapshot {
    explicit ModelSnapshot(const LXover& m)
        : image(m.BuildStateImage()), names(m.channelName), presetName(m.presetName),
          flags(m.presetFlags), presetNumber(m.presetNumber), storedCount(m.storedCount),
          delayUnit(m.delayUnit) {}
    bool operator==(const ModelSnapshot& o) const {
        return image == o.image && names == o.names && presetName == o.presetName &&
               flags == o.flags && presetNumber == o.presetNumber &&
               storedCount == o.storedCount && delayUnit == o.delayUnit;
    }
    std::array<uint8_t, LXover::kStateImageSize> image;
    decltype(LXover::channelName) names;
    decltype(LXover::presetName) presetName;
    decltype(LXover::presetFlags) flags;
    int presetNumber;
    int storedCount;
    decltype(LXover::delayUnit) delayUnit;
};
} // namespace
Q_DECLARE_METATYPE(Bars)

namespace QTest {
template <> char* toString(const Bars& b) {
    QString s = QStringLiteral("in %1 %2;").arg(b.inA).arg(b.inB);
    for (const auto& o : b.outputs)
        s += QStringLiteral(" %1/%2/%3").arg(o[0]).arg(o[1]).arg(o[2]);
    return qstrdup(qPrintable(s));
}
} // namespace QTest

class TestMeters : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<UnitOwner> unit;
    std::unique_ptr<TFrmain> w;

    TfmXover418Form* editor() const { return w->fmXover418Form; }

    Bars shown() const {
        auto at = [this](const QString& name) {
            const auto* bar = editor()->findChild<LedBar*>(name);
            return bar != nullptr ? bar->position() : -1;
        };
        Bars b;
        b.inA = at(QStringLiteral("InALed"));
        b.inB = at(QStringLiteral("InBLed"));
        for (int n = 1; n <= 6; ++n)
            b.outputs[size_t(n - 1)] = {at(QStringLiteral("faultLed%1").arg(n)),
                                        at(QStringLiteral("clipLed%1").arg(n)),
                                        at(QStringLiteral("limLed%1").arg(n))};
        return b;
    }

    // The unit sends bytes; the session reads them as its socket reports them.
    void unitSends(const Bytes& bytes) {
        peer->send(bytes);
        QVERIFY(w->session.msock.waitForReadyRead(5000));
    }

    // The frames the session sent since the last call, up to a marker frame (code 0x01)
    // sent after them: frames on their way arrive before it.
    std::vector<Bytes> framesSent() {
        w->session.sendBare(1, 0x01);
        std::vector<Bytes> got;
        for (int i = 0; i < 50; ++i) {
            got = peer->frames();
            if (!got.empty() && got.back()[5] == 0x01) break;
            peer->sock->waitForReadyRead(100);
        }
        if (got.empty() || got.back()[5] != 0x01) {
            QTest::qFail("the marker frame did not arrive", __FILE__, __LINE__);
            return got;
        }
        got.pop_back();
        peer->buffer.clear();
        return got;
    }

  private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        dir = std::make_unique<QTemporaryDir>();
        peer = std::make_unique<Peer>();
        unit = std::make_unique<UnitOwner>();
        w = std::make_unique<TFrmain>(*unit, nullptr, dir->path());
        w->showMessage = [](const QString&) {};
        w->session.setManualTicks(true);
        w->session.msock.connectToHost(QHostAddress::LocalHost, peer->port());
        QVERIFY(w->session.msock.waitForConnected(5000));
        QVERIFY(peer->accept());
        QVERIFY(peer->waitFrames(1)); // the connect sequence's 0x05
        peer->buffer.clear();
        peer->frames();
        // The editor on its "Limiters" page, past its first fill, its meter timer held.
        editor()->setManualTicks(true);
        editor()->show();
        editor()->selectPage(TfmXover418Form::LimitersPage);
        QVERIFY(!editor()->firstFillPending);
        QVERIFY(editor()->canSend());
        framesSent(); // whatever showing the page asked for is not the reply's
    }
    void cleanup() {
        w.reset();
        unit.reset();
        peer.reset();
        dir.reset();
        clock.reset();
    }

    void meterReplyLightsTheBarsAndChangesNothingElse_data() {
        QTest::addColumn<Bytes>("payload");
        QTest::addColumn<Bars>("want");
        // Inputs: the high and the low four bits of byte 0. Outputs: a level above 5 fills
        // the bar and lights the clip lamp; bit 7 lights the limit lamp.
        Bars full;
        full.inA = 7;
        full.inB = 5;
        full.outputs = {{{3, 0, 0}, {6, 1, 1}, {0, 0, 0}, {5, 0, 0}, {6, 1, 0}, {6, 1, 0}}};
        QTest::newRow("all seven bytes") << Bytes{0x75, 0x03, 0x86, 0x00, 0x05, 0x06, 0x7F} << full;
        // A short reply lights what it covers; the others stay dark, as before it.
        Bars shortReply;
        shortReply.inA = 8; // 15 is beyond the bar's eight segments
        shortReply.inB = 1;
        shortReply.outputs[0] = {2, 0, 1};
        shortReply.outputs[1] = {6, 1, 0};
        QTest::newRow("three bytes") << Bytes{0xF1, 0x82, 0x07} << shortReply;
    }
    void meterReplyLightsTheBarsAndChangesNothingElse() {
        QFETCH(Bytes, payload);
        QFETCH(Bars, want);
        QCOMPARE(shown(), Bars{}); // all dark before the first reply

        const ModelSnapshot before(unit->model());
        QSignalSpy edits(&unit->edits(), &UnitEdits::changed);
        QSignalSpy places(&unit->edits(), &UnitEdits::modelChanged);
        QSignalSpy actions(&unit->edits(), &UnitEdits::actionBegun);
        QSignalSpy refusals(&unit->edits(), &UnitEdits::refused);
        QSignalSpy history(w->recorder, &EditRecorder::historyChanged);

        unitSends(unitReply(0x17, payload));

        QCOMPARE(editor()->limiters->lastMeters(), payload);
        QCOMPARE(shown(), want);
        QCOMPARE(edits.count(), 0);
        QCOMPARE(places.count(), 0);
        QCOMPARE(actions.count(), 0);
        QCOMPARE(refusals.count(), 0);
        QCOMPARE(history.count(), 0);
        QVERIFY(ModelSnapshot(unit->model()) == before);
        QCOMPARE(framesSent(), std::vector<Bytes>{});
        QCOMPARE(editor()->currentPage(), int(TfmXover418Form::LimitersPage));
    }
};

QTEST_MAIN(TestMeters)
#include "test_meters.moc"
