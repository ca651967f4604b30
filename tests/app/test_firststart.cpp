// The program's first start and its command line: with no configuration the main window says
// it is off line and shows the note with "Connect…", which opens the connection dialog;
// --connect reaches the emulator without the dialog and stores the address as the dialog
// does; --help and --version answer and end.
#include "ConnectionSettings.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "ProgramFixture.h"
#include "SimProcess.h"
#include "StartOptions.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Each private slot below runs between init() and cleanup(), and each row of a data table gets its
// own pair; the window w and the directory dir used throughout come from ProgramFixture.
class TestFirstStart : public QObject, ProgramFixture {
    Q_OBJECT

    void makeWindow() {
        openWindow(Messages::Fail);
        // Qt reports a child such as the start note or the connection dialog as visible only once
        // the window itself is shown, so every test that checks visibility builds its window here.
        w->show();
    }

  private slots:
    // restart() runs before every test function and every data row, so no row sees a window,
    // directory or setting left behind by the one before.
    void init() { restart(); }
    void cleanup() { close(); }

    void emptyConfigurationStartsOffLineWithTheWayToConnect() {
        // This test proves a start from no configuration at all, so it depends on restart()
        // leaving dir empty.
        QVERIFY(QDir(dir->path()).isEmpty());
        makeWindow();
        // Panel 3 carries the on/off line word, panel 0 the off line notice and panel 4 the
        // reason; the same indices are read in the on line test below.
        QCOMPARE(w->panelText(3), QStringLiteral("OffLine"));
        QCOMPARE(w->panelText(0), TFrmain::offlineNotice());
        QCOMPARE(w->panelText(4), QStringLiteral("Not connected to a unit."));
        QVERIFY(w->startNote()->isVisible());
        auto* text = w->startNote()->findChild<QLabel*>(QStringLiteral("startNoteText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("Not connected to a unit."));
        auto* hint = w->startNote()->findChild<QLabel*>(QStringLiteral("startNoteHint"));
        QVERIFY(hint && hint->text().contains(QStringLiteral("zendrio-sim")));
        // The note sits in the middle of the work area.
        const QRect area = w->centralWidget()->rect();
        const QRect note = w->startNote()->geometry();
        // One pixel of slack on each axis allows for QRect's integer centre, which rounds down
        // whenever a width or height is even.
        QVERIFY(qAbs(note.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(note.center().y() - area.center().y()) <= 1);

        QPushButton* button = w->startConnectButton();
        // The label ends in the single ellipsis character U+2026, not three dots, so a text typed
        // with dots would not match.
        QCOMPARE(button->text(), QStringLiteral("Connect\u2026"));
        // The dialog is checked hidden first, so the assertion after the click shows that the
        // click alone opened it.
        QVERIFY(!w->Fremote->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(w->Fremote->isVisible());
    }

    void theNoteGoesWhileOnLineAndComesBack() {
        makeWindow();
        w->ShowOnlineState(1);
        QVERIFY(!w->startNote()->isVisible());
        w->ShowOnlineState(0);
        QVERIFY(w->startNote()->isVisible());
    }

    // finished is true when parsing ends the program instead of starting it, and exitCode is 0 for
    // help and version and 2 for every usage error; host and port stay empty and 0 unless connect
    // is true.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("says"); // part of what is printed (output or error)
        QTest::newRow("nothing") << QStringList{} << false << 0 << false << "" << 0 << "";
        QTest::newRow("connect") << QStringList{"--connect", "192.168.1.20:5000"} << false << 0
                                 << true << "192.168.1.20" << 5000 << "";
        QTest::newRow("connect with =") << QStringList{"--connect=10.0.0.7:5010"} << false << 0
                                        << true << "10.0.0.7" << 5010 << "";
        // The name localhost is the only host name turned into an address; the row "host name"
        // shows that any other name is refused with a message about IPv4.
        QTest::newRow("localhost") << QStringList{"--connect", "localhost:5000"} << false << 0
                                   << true << "127.0.0.1" << 5000 << "";
        // Qt's own -platform option and its value pass through without being counted as stray
        // arguments, while --connect after them is still read.
        QTest::newRow("toolkit option left to it")
            << QStringList{"-platform", "offscreen", "--connect", "127.0.0.1:1"} << false << 0
            << true << "127.0.0.1" << 1 << "";
        QTest::newRow("help") << QStringList{"--help"} << true << 0 << false << "" << 0
                              << "--connect HOST:PORT";
        QTest::newRow("-h") << QStringList{"-h"} << true << 0 << false << "" << 0 << "--version";
        QTest::newRow("version") << QStringList{"--version"} << true << 0 << false << "" << 0
                                 << "Ver1.9.7";
        QTest::newRow("no port") << QStringList{"--connect", "127.0.0.1"} << true << 2 << false
                                 << "" << 0 << "HOST:PORT";
        // Ports are accepted from 1 to 65535: 65536 is one past the largest 16-bit value and fails
        // with exit code 2, as port 0 does in the next row, while port 1 is accepted above.
        QTest::newRow("port too big") << QStringList{"--connect", "127.0.0.1:65536"} << true << 2
                                      << false << "" << 0 << "65536";
        QTest::newRow("port 0") << QStringList{"--connect", "127.0.0.1:0"} << true << 2 << false
                                << "" << 0 << "HOST:PORT";
        QTest::newRow("host name") << QStringList{"--connect", "unit.local:5000"} << true << 2
                                   << false << "" << 0 << "IPv4";
        QTest::newRow("missing value")
            << QStringList{"--connect"} << true << 2 << false << "" << 0 << "connect";
        QTest::newRow("unknown option")
            << QStringList{"--colour"} << true << 2 << false << "" << 0 << "colour";
        QTest::newRow("stray argument")
            << QStringList{"unit.single"} << true << 2 << false << "" << 0 << "unit.single";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, finished);
        QFETCH(int, exitCode);
        QFETCH(bool, connect);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, says);
        // parse expects the program name first, as QCoreApplication::arguments() delivers it, so
        // the rows list only what follows it.
        arguments.prepend(QStringLiteral("zendrio"));
        const StartOptions::Parsed got = StartOptions::parse(arguments);
        QCOMPARE(got.finished, finished);
        QCOMPARE(got.exitCode, exitCode);
        QCOMPARE(got.options.connect, connect);
        QCOMPARE(got.options.host, host);
        QCOMPARE(int(got.options.port), port);
        // A successful answer is looked for in output and a failure in error, and a failure must
        // leave output empty.
        const QString printed = exitCode == 0 ? got.output : got.error;
        QVERIFY2(printed.contains(says), qPrintable(printed));
        if (exitCode != 0) QVERIFY(got.output.isEmpty());
    }

    void connectReachesTheOnlineLookAndIsStored() {
        // A real emulator process is started, so host() and port() give an address the window can
        // reach.
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        makeWindow();
        const StartOptions::Parsed start =
            StartOptions::parse({QStringLiteral("zendrio"), QStringLiteral("--connect"),
                                 QStringLiteral("%1:%2").arg(sim.host()).arg(sim.port())});
        QVERIFY(!start.finished);
        ApplyStartOptions(*w, start.options);
        // The connect sequence runs through the event loop, so the state is polled for up to ten
        // seconds instead of checked once.
        QTRY_VERIFY_WITH_TIMEOUT(w->session.isOnline, 10000);
        QCOMPARE(w->panelText(3), QStringLiteral("OnLine"));
        QCOMPARE(w->statusBarColour(), QColor(Qt::red));
        QVERIFY(!w->startNote()->isVisible());
        QVERIFY(!w->Fremote->isVisible());
        // Stored as a connection through the dialog is stored.
        ConnectionSettings stored(dir->path(), dir->path());
        QCOMPARE(stored.readAddress(), sim.host());
        QCOMPARE(stored.readPort(), int(sim.port()));
    }

    void programAnswersHelpAndVersion_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lists");
        QTest::newRow("help") << "--help" << 0
                              << QStringList{"--connect HOST:PORT", "--help", "--version"};
        QTest::newRow("version") << "--version" << 0 << QStringList{"Ver1.9.7"};
        QTest::newRow("bad option") << "--nonsense" << 2 << QStringList{"nonsense"};
    }
    void programAnswersHelpAndVersion() {
        QFETCH(QString, option);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lists);
        // The test fails instead of skipping when the variable is missing, so a run cannot pass
        // without checking the built program.
        const QString program = qEnvironmentVariable("ZENDRIO_APP");
        QVERIFY2(!program.isEmpty(), "ZENDRIO_APP is not set");
        QProcess p;
        // No display at all: the answer comes before any window is made.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(program, {option});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        // A zero exit code is answered on standard output and an error on standard error, matching
        // how parse splits output and error.
        const QString printed = QString::fromLocal8Bit(exitCode == 0 ? p.readAllStandardOutput()
                                                                     : p.readAllStandardError());
        for (const QString& text : lists)
            QVERIFY2(printed.contains(text), qPrintable(printed));
    }
};

QTEST_MAIN(TestFirstStart)
#include "test_firststart.moc"
