#include "Frmain.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <exception>

namespace {

// Shows an error that escaped the event loop in the standard error box.
void showFatal(const QString& text) {
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), text);
}

// Test mode: with ZENDRIO_SCREENSHOT set to a path, the program saves a picture of the
// screen there after ZENDRIO_SCREENSHOT_DELAY milliseconds (default 3000) and ends.
void scheduleScreenshot(TFrmain& main) {
    const QString path = qEnvironmentVariable("ZENDRIO_SCREENSHOT");
    if (path.isEmpty())
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("ZENDRIO_SCREENSHOT_DELAY", &ok);
    if (!ok)
        delay = 3000;
    QTimer::singleShot(delay, &main, [&main, path] {
        QScreen* screen = main.screen();
        if (screen && screen->grabWindow(0).save(path))
            main.close();
        else
            QApplication::exit(2);
    });
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Raverevu"));
    try {
        TFrmain main;
        main.showMaximized();
        scheduleScreenshot(main);
        return QApplication::exec();
    } catch (const std::exception& e) {
        showFatal(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showFatal(QStringLiteral("Unknown error"));
    }
    return 1;
}
