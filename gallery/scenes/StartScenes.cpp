#include "StartScenes.h"

#include "FXoverM418.h"
#include "Frmain.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace {

void saveAndEnd(TFrmain& main, const QPixmap& picture, const QString& path) {
    const bool saved = picture.save(path);
    main.close();
    QApplication::exit(saved ? 0 : 2);
}

// A key a person presses, delivered to the widget with the focus.
void press(QWidget* target, Qt::Key key, const QString& text = QString()) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}

// The editor turned to "Limiters" by its Ctrl+Tab command, the focus put in Output 3's
// threshold and the value stepped with Page Down and Down; then the picture.
void showKeyboardFocus(TFrmain& main, const QString& path) {
    TfmXover418Form* editor = main.fmXover418Form;
    auto* nextPage = editor->findChild<QAction*>(QStringLiteral("nextPage"));
    auto* box = editor->control<QLineEdit>(QStringLiteral("edthreshold"), 3);
    if (nextPage == nullptr || box == nullptr) {
        QApplication::exit(2);
        return;
    }
    nextPage->trigger();
    nextPage->trigger();
    box->setFocus(Qt::TabFocusReason);
    press(box, Qt::Key_PageDown);
    press(box, Qt::Key_Down);
    QTimer::singleShot(800, &main,
                       [&main, editor, path] { saveAndEnd(main, editor->grab(), path); });
}

// The editor at Output 1's page, the focus Tabbed into its plot, band 3's marker chosen with
// its number and moved with Right (six steps) and Up (three dB); then the picture.
void showMarkerFocus(TFrmain& main, const QString& path) {
    TfmXover418Form* editor = main.fmXover418Form;
    editor->selectPage(TfmXover418Form::channelPage(2));
    QWidget* plot = editor->findChild<QWidget*>(QStringLiteral("LFFt3"));
    if (plot == nullptr) {
        QApplication::exit(2);
        return;
    }
    plot->setFocus(Qt::TabFocusReason);
    press(plot, Qt::Key_3, QStringLiteral("3"));
    for (int i = 0; i < 6; ++i)
        press(plot, Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        press(plot, Qt::Key_Up);
    QTimer::singleShot(800, &main,
                       [&main, editor, path] { saveAndEnd(main, editor->grab(), path); });
}

void focusScene(TFrmain& main, const QString& path, void (*show)(TFrmain&, const QString&)) {
    // Ends with exit code 2 unless the unit is reached within 15 s.
    auto* timeout = new QTimer(&main);
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, &main, [] { QApplication::exit(2); });
    timeout->start(15000);
    QObject::connect(
        &main, &TFrmain::onlineLookShown, timeout, [&main, timeout, path, show](bool online) {
            if (!online) return;
            timeout->deleteLater();
            main.fmXover418Form->show();
            main.fmXover418Form->activateWindow();
            QTimer::singleShot(600, &main, [&main, path, show] { show(main, path); });
        });
}

} // namespace

bool runStartScene(TFrmain& main) {
    const QString scene = qEnvironmentVariable("ZENDRIO_START_SCENE");
    const QString path = qEnvironmentVariable("ZENDRIO_START_SCENE_FILE");
    if (scene.isEmpty() || path.isEmpty()) return false;
    if (scene == QLatin1String("first-start")) {
        QTimer::singleShot(1200, &main,
                           [&main, path] { saveAndEnd(main, main.screen()->grabWindow(0), path); });
    } else if (scene == QLatin1String("marker-focus")) {
        focusScene(main, path, showMarkerFocus);
    } else {
        focusScene(main, path, showKeyboardFocus);
    }
    return true;
}
