#include "ProgramStart.h"

#include "Frmain.h"
#include "StartOptions.h"
#include "UnitOwner.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <exception>

namespace {

// Shows an error that escaped the event loop in the standard error box.
void showFatal(const QString& text) {
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), text);
}

} // namespace

int RunProgram(int argc, char* argv[], const std::function<void(TFrmain&)>& beforeLoop) {
    // The command line is read before any window exists, so --help and --version answer
    // without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions::Parsed start = StartOptions::parse(arguments);
    if (start.finished) {
        std::fputs(start.output.toLocal8Bit().constData(), stdout);
        std::fputs(start.error.toLocal8Bit().constData(), stderr);
        return start.exitCode;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Raverevu"));
    try {
        // The unit's owner outlives every window that shows it.
        UnitOwner unit;
        TFrmain main(unit);
        // Fill the screen even where no window manager maximises the window.
        if (const QScreen* screen = main.screen()) main.setGeometry(screen->availableGeometry());
        main.showMaximized();
        ApplyStartOptions(main, start.options);
        if (beforeLoop) beforeLoop(main);
        return QApplication::exec();
    } catch (const std::exception& e) {
        showFatal(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showFatal(QStringLiteral("Unknown error"));
    }
    return 1;
}
