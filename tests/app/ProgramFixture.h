// The program as the main-window and end-to-end tests drive it: the test clock, a folder of
// the test's own (the window's config.ini, the emulator's state file), the owner and the main
// window with the poll and the transfers' watch on manual ticks, and the messages the window
// would have shown. startAndConnect() adds the unit emulator, connected and on line.
//
// In one test:                              Or inherited by the test class:
//     ProgramFixture p;                         class TestX : public QObject, ProgramFixture
//     p.startAndConnect();                      void init() { restart(); }
//     p.w->fmXover418Form->show();              void cleanup() { close(); }
//     ... p.sim->receivedFrames() ...
#pragma once

#include "EmulatorRun.h"
#include "FakeClock.h"
#include "Frmain.h"
#include "PresetTransfers.h"
#include "SimProcess.h"
#include "UnitOwner.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

struct ProgramFixture {
    // What becomes of a message the window would show in a box: kept in `messages`, or a
    // failure of the test (for tests in which no message may appear).
    enum class Messages { Record, Fail };
    // How the window reaches the emulator: its socket straight away, or the connection dialog
    // as the operator fills it in.
    enum class Via { Socket, Dialog };

    // Destroyed in reverse order: the window before the owner it refers to, the emulator
    // before the folder that holds its state file, the clock last.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<UnitOwner> unit;
    std::unique_ptr<TFrmain> w;
    QStringList messages;
    // The questions the window asked (a large rise), each answered with `answer`.
    QStringList questions;
    bool answer = true;

    ProgramFixture() { restart(); }
    ~ProgramFixture() { close(); }
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    // Ends the window, the owner and the emulator, then the folder and the clock.
    void close() {
        w.reset();
        unit.reset();
        sim.reset();
        dir.reset();
        clock.reset();
        messages.clear();
        questions.clear();
        answer = true;
    }

    // A new clock and an empty folder, nothing else (the old ones ended first, since a clock
    // installs itself and uninstalls itself when it ends).
    void restart() {
        close();
        clock = std::make_unique<FakeClock>();
        dir = std::make_unique<QTemporaryDir>();
    }

    // The emulator's state file: loaded when it starts, written on each store and at its end.
    QString statePath() const { return dir->filePath(QStringLiteral("unit.state")); }
    // The folder of the protection file and the kept mutes.
    QString protectionFolder() const { return dir->filePath(QStringLiteral("config")); }

    // A new owner and main window on the folder (the old ones ended first), not shown.
    void openWindow(Messages m = Messages::Record) {
        w.reset();
        unit = std::make_unique<UnitOwner>();
        // The loudspeaker protection and the kept mutes live in the test's folder.
        unit->setProtectionStore(ProtectionStore(protectionFolder()));
        w = std::make_unique<TFrmain>(*unit, nullptr, dir->path());
        w->session.setManualTicks(true);     // the test drives the poll
        w->transfers().setManualTicks(true); // and a transfer's watch
        if (m == Messages::Fail)
            w->showMessage = [](const QString& text) { QFAIL(qPrintable(text)); };
        else
            w->showMessage = [this](const QString& text) { messages << text; };
        w->askQuestion = [this](const QString& text) {
            questions << text;
            return answer;
        };
    }

    // The emulator on a free port with the state file and any further arguments.
    void startEmulator(const QStringList& extra = {}) {
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--state"), statePath()} +
                                           extra);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }

    // Connects the window to the emulator and returns once it is on line (the test fails
    // when it is not within 10 s).
    void connectToEmulator(Via via = Via::Socket) {
        if (via == Via::Dialog) {
            connectThroughDialog(*w, *sim);
            return;
        }
        w->session.msock.connectToHost(sim->host(), sim->port());
        QTRY_VERIFY_WITH_TIMEOUT(w->session.isOnline, 10000);
    }

    // The usual start of an end-to-end test: the emulator, the window shown and on line.
    void startAndConnect(const QStringList& extra = {}, Messages m = Messages::Record,
                         Via via = Via::Socket) {
        startEmulator(extra);
        if (QTest::currentTestFailed()) return;
        openWindow(m);
        w->show();
        connectToEmulator(via);
    }

    // Waits until the emulator has logged at least n received frames.
    bool waitReceived(size_t n) const { return ::waitReceived(*sim, n); }
};
