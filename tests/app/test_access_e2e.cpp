// The editor driven through the accessibility interface alone, as a screen reader or voice
// control drives it, against the unit emulator: the test walks the accessible tree from the
// application down, finds each control by the name it is read by and calls its actions (press
// a page tab, press a switch, press a preset cell, type a name, step a stepper). Each change
// reaches the emulator, and each switch reads its new state afterwards. A marker of a response
// plot moves with the keys and with its actions, and the unit takes each step.
#include "EmulatorRun.h"
#include "EmulatorState.h"
#include "FFTDraw.h"
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Frmain.h"
#include "PlotMarkerAccessible.h"
#include "PresetTransfers.h"
#include "ProgramFixture.h"
#include "SimProcess.h"
#include "UnitCore.h"

#include <QAccessible>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Depth first from root: the first interface on show whose name and role match.
QAccessibleInterface* findAccessible(QAccessibleInterface* root, const QString& name,
                                     QAccessible::Role role) {
    if (root == nullptr) return nullptr;
    if (!root->state().invisible && root->role() == role && root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = findAccessible(root->child(i), name, role)) return found;
    return nullptr;
}

QAccessibleInterface* application() {
    return QAccessible::queryAccessibleInterface(qApp);
}

// Finds the control by its name from the application down and calls its action.
bool act(const QString& name, QAccessible::Role role, const QString& action) {
    QAccessibleInterface* iface = findAccessible(application(), name, role);
    if (iface == nullptr || iface->actionInterface() == nullptr ||
        !iface->actionInterface()->actionNames().contains(action))
        return false;
    iface->actionInterface()->doAction(action);
    return true;
}

bool checked(const QString& name, QAccessible::Role role) {
    QAccessibleInterface* iface = findAccessible(application(), name, role);
    return iface != nullptr && iface->state().checked;
}

// The payloads of the frames with code the emulator received, in order.
QList<QByteArray> payloads(const SimProcess& sim, int code) {
    QList<QByteArray> out;
    for (const auto& f : sim.receivedFrames())
        if (f.size() > 8 && f[5] == code)
            out << QByteArray(reinterpret_cast<const char*>(f.data()) + 6, int(f.size()) - 9);
    return out;
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestAccessE2E : public QObject, ProgramFixture {
    Q_OBJECT

    // The emulator's state file with this live state.
    bool seedUnit(const LXover& live) const {
        UnitCore seeded;
        seeded.live() = live;
        QFile f(statePath());
        return f.open(QIODevice::WriteOnly) && f.write(seeded.saveState()) > 0;
    }

    void startAndConnect() {
        ProgramFixture::startAndConnect({}, Messages::Fail);
        if (QTest::currentTestFailed()) return;
        w->fmXover418Form->show();
        QTRY_VERIFY(!w->fmXover418Form->firstFillPending);
    }

    bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i)
            QTest::qWait(25); // socket traffic to the emulator and its log file
        return done();
    }

  private slots:
    void init() {
        restart();
        QAccessible::setActive(true);
    }
    void cleanup() { close(); }

    void switchesReachTheUnitAndReadTheirState_data() {
        QTest::addColumn<QString>("tab");  // the editor page the switch is on
        QTest::addColumn<QString>("name"); // what the switch is read by
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("on");
        QTest::addColumn<QByteArray>("off");
        QTest::newRow("mute on Output 2")
            << "Gains"
            << "MUTE: Output 2 mute" << 0x0F << bytes({1, 255}) << bytes({1, 0});
        QTest::newRow("mute on Output 5, its own page")
            << "Out 5"
            << "MUTE: Output 5 mute" << 0x0F << bytes({4, 255}) << bytes({4, 0});
        QTest::newRow("bypass") << "Gains"
                                << "Bypass" << 0x0A << bytes({255}) << bytes({0});
    }
    void switchesReachTheUnitAndReadTheirState() {
        QFETCH(QString, tab);
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(QByteArray, on);
        QFETCH(QByteArray, off);
        QVERIFY(writeEmulatorState(statePath(), {}));
        startAndConnect();
        QVERIFY(act(tab, QAccessible::PageTab, QAccessibleActionInterface::pressAction()));
        QVERIFY(!checked(name, QAccessible::Button));

        QVERIFY(act(name, QAccessible::Button, QAccessibleActionInterface::pressAction()));
        QVERIFY(waitFor([&] { return payloads(*sim, code).contains(on); }));
        QVERIFY(checked(name, QAccessible::Button));

        QVERIFY(act(name, QAccessible::Button, QAccessibleActionInterface::pressAction()));
        QVERIFY(waitFor([&] { return payloads(*sim, code).endsWith(off); }));
        QVERIFY(!checked(name, QAccessible::Button));
        QCOMPARE(payloads(*sim, code), (QList<QByteArray>{on, off}));
    }

    void storeIntoAUserCellUnderAName() {
        QVERIFY(writeEmulatorState(statePath(), {}));
        startAndConnect();
        const QString cell = QStringLiteral("7: user preset U07");
        QAccessibleInterface* iface = findAccessible(application(), cell, QAccessible::Button);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("empty"));

        QVERIFY(act(QStringLiteral("Store"), QAccessible::Button,
                    QAccessibleActionInterface::pressAction()));
        QVERIFY(checked(QStringLiteral("Store"), QAccessible::Button));
        QVERIFY(act(cell, QAccessible::Button, QAccessibleActionInterface::pressAction()));
        QVERIFY(!checked(QStringLiteral("Store"), QAccessible::Button));
        // The name dialog: its box is edited through the text interface, OK pressed.
        QAccessibleInterface* box = findAccessible(application(), QStringLiteral("Preset Name:"),
                                                   QAccessible::EditableText);
        QVERIFY(box);
        QAccessibleEditableTextInterface* text = box->editableTextInterface();
        QVERIFY(text);
        text->replaceText(0, box->textInterface()->characterCount(), QStringLiteral("Foyer"));
        QVERIFY(act(QStringLiteral("OK"), QAccessible::Button,
                    QAccessibleActionInterface::pressAction()));
        // The store sends the ten blocks of the state image.
        QVERIFY(waitFor([&] { return sim->receivedCodes().count(0x07) >= 10; }));

        iface = findAccessible(application(), cell, QAccessible::Button);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("stored, current"));
        const LXover& model = w->QZM418Device->model();
        QCOMPARE(model.GetPresetName().trimmed(), QByteArray("Foyer"));
        const auto unit = emulatorAfterStop(*sim, statePath());
        QVERIFY(unit);
        QVERIFY(unit->isStored(17));
        QCOMPARE(unit->presetImage(17), stateImageOf(model));
    }

    void recallAFactoryCell() {
        QVERIFY(writeEmulatorState(statePath(), {}));
        startAndConnect();
        const QString cell = QStringLiteral("3: factory preset F03");
        QVERIFY(act(QStringLiteral("Recall"), QAccessible::Button,
                    QAccessibleActionInterface::pressAction()));
        QVERIFY(checked(QStringLiteral("Recall"), QAccessible::Button));
        QVERIFY(act(cell, QAccessible::Button, QAccessibleActionInterface::pressAction()));
        QVERIFY(!checked(QStringLiteral("Recall"), QAccessible::Button));
        // The request for preset 3 from its first block, then the unit's blocks are loaded.
        QVERIFY(waitFor([&] { return payloads(*sim, 0x04).contains(bytes({3, 0})); }));
        QTRY_VERIFY_WITH_TIMEOUT(!w->session.presetTransferActive, 10000);
        QAccessibleInterface* iface = findAccessible(application(), cell, QAccessible::Button);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("stored, current"));
        QAccessibleInterface* line = findAccessible(application(), QStringLiteral("Current preset"),
                                                    QAccessible::EditableText);
        QVERIFY(line);
        QVERIFY2(line->text(QAccessible::Value).startsWith(QStringLiteral("F03 : ")),
                 qPrintable(line->text(QAccessible::Value)));
    }

    void limiterThresholdSteps_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("threshold"); // the step the unit gets, from the 150 stored
        QTest::addColumn<QString>("reads");
        QTest::newRow("increase") << QAccessibleActionInterface::increaseAction() << 151
                                  << "-14.5dB";
        QTest::newRow("decrease") << QAccessibleActionInterface::decreaseAction() << 149
                                  << "-15.5dB";
    }
    void limiterThresholdSteps() {
        QFETCH(QString, action);
        QFETCH(int, threshold);
        QFETCH(QString, reads);
        // The unit starts with Output 3's threshold at step 150 (-15 dB).
        LXover live;
        live.SetLimiter(2, LimiterParams{4, 10, 200, 150}); // ratio, attack, release, threshold
        QVERIFY(seedUnit(live));
        startAndConnect();
        QVERIFY(act(QStringLiteral("Limiters"), QAccessible::PageTab,
                    QAccessibleActionInterface::pressAction()));
        const QString name = QStringLiteral("Output 3 limiter threshold stepper");
        QAccessibleInterface* stepper = findAccessible(application(), name, QAccessible::SpinBox);
        QVERIFY(stepper);
        QCOMPARE(stepper->text(QAccessible::Value), QStringLiteral("-15.0dB"));
        QVERIFY(act(name, QAccessible::SpinBox, action));
        QCOMPARE(stepper->text(QAccessible::Value), reads);
        QVERIFY(waitFor([&] { return !payloads(*sim, 0x09).isEmpty(); }));
        LXover after;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), after, why), qPrintable(why));
        QCOMPARE(int(after.GetLimiter(2).threshold), threshold);
        QCOMPARE(int(after.GetLimiter(2).attack), 10);
        QCOMPARE(after.GetLimiter(2).release, 200);
    }

    void markerMovesByKeysAndByItsActions() {
        // The unit starts with Output 5's band 3 at 1 kHz (step 170), +2 dB, Q index 35.
        LXover live;
        live.SetPeq(1, 4, 2, PeqBand{170, 28, 35, 0, 0});
        QVERIFY(seedUnit(live));
        startAndConnect();
        QVERIFY(act(QStringLiteral("Out 5"), QAccessible::PageTab,
                    QAccessibleActionInterface::pressAction()));
        auto* plot = w->fmXover418Form->findChild<LFFt*>(QStringLiteral("LFFt7"));
        QVERIFY(plot);
        plot->setFocus(Qt::TabFocusReason);
        // Band 3 chosen by its number; one step up in frequency, one dB up.
        QTest::keyClicks(plot, QStringLiteral("3"));
        QTest::keyClick(plot, Qt::Key_Right);
        QTest::keyClick(plot, Qt::Key_Up);
        const QString name = QStringLiteral("Output 5 band 3 marker");
        QAccessibleInterface* marker = findAccessible(application(), name, QAccessible::Slider);
        QVERIFY(marker);
        QCOMPARE(plot->FocusedBlock(), 3);
        QCOMPARE(marker->text(QAccessible::Value), QStringLiteral("1.03 kHz, +3.0 dB"));
        // Then through its actions alone: one step higher, one dB down.
        QVERIFY(act(name, QAccessible::Slider, HigherFrequencyAction()));
        QVERIFY(act(name, QAccessible::Slider, QAccessibleActionInterface::decreaseAction()));
        const QList<QByteArray> steps{
            bytes({6, 2, 28, 0, 171, 35, 0, 0}), bytes({6, 2, 30, 0, 171, 35, 0, 0}),
            bytes({6, 2, 30, 0, 172, 35, 0, 0}), bytes({6, 2, 28, 0, 172, 35, 0, 0})};
        QVERIFY(waitFor([&] { return payloads(*sim, 0x08).size() >= steps.size(); }));
        QCOMPARE(payloads(*sim, 0x08), steps);
        LXover after;
        QString why;
        QVERIFY2(savedLiveState(*sim, statePath(), after, why), qPrintable(why));
        QCOMPARE(after.GetPeq(1, 4, 2), (PeqBand{172, 28, 35, 0, 0}));
    }
};

QTEST_MAIN(TestAccessE2E)
#include "test_access_e2e.moc"
