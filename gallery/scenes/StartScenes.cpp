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
void press(QWidget* target, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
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

void focusScene(TFrmain& main, const QString& path) {
    // Ends with exit code 2 unless the unit is reached within 15 s.
    auto* timeout = new QTimer(&main);
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, &main, [] { QApplication::exit(2); });
    timeout->start(15000);
    QObject::connect(
        &main, &TFrmain::onlineLookShown, timeout, [&main, timeout, path](bool online) {
            if (!online) return;
            timeout->deleteLater();
            main.fmXover418Form->show();
            main.fmXover418Form->activateWindow();
            QTimer::singleShot(600, &main, [&main, path] { showKeyboardFocus(main, path); });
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
    } else {
        focusScene(main, path);
    }
    return true;
}
