/*
 * Runs a scripted scene when both ZENDRIO_START_SCENE and ZENDRIO_START_SCENE_FILE are set, then
 * saves a picture and ends the program. "first-start" grabs the whole screen after 1200 ms. Any
 * other name waits for the session to come on line, then drives the editor with key presses and
 * grabs it. The exit code is 0 only when the picture was saved, 2 otherwise.
 */
#include "StartScenes.h"

#include "FXoverM418.h"
#include "Frmain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

void saveAndEnd(TFrmain& main, const QPixmap& picture, const QString& path) {
    const bool saved = picture.save(path);
    main.close();
    QApplication::exit(saved ? 0 : 2);
}

// The keys a person presses, delivered to the widget with the focus.
void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &up);
}

void focusScene(TFrmain& main, const QString& path) {
    auto* poll = new QTimer(&main);
    // Shared so the counter survives between timer calls; it grows by 100 per tick, and once past
    // 15000 (151 ticks off line) the program ends with 2.
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, &main, [&main, poll, waited, path] {
        *waited += 100;
        if (!main.session.isOnline) {
            if (*waited > 15000) {
                poll->stop();
                QApplication::exit(2);
            }
            return;
        }
        // Stopped once on line, so the scene runs only once.
        poll->stop();
        TfmXover418Form* editor = main.fmXover418Form;
        editor->show();
        editor->activateWindow();
        // The 600 ms before the keys and the 800 ms before the grab give the editor time to show
        // and redraw.
        QTimer::singleShot(600, &main, [&main, editor, path] {
            // Ctrl+Tab twice from "Gains" to "Limiters", then into Output 3's threshold.
            press(editor, Qt::Key_Tab, Qt::ControlModifier);
            press(editor, Qt::Key_Tab, Qt::ControlModifier);
            auto* box = editor->control<QLineEdit>(QStringLiteral("edthreshold"), 3);
            // Without the field the scene ends with code 2 and no picture.
            if (box == nullptr) {
                QApplication::exit(2);
                return;
            }
            box->setFocus(Qt::TabFocusReason);
            press(box, Qt::Key_PageUp);
            press(box, Qt::Key_Up);
            QTimer::singleShot(800, &main,
                               [&main, editor, path] { saveAndEnd(main, editor->grab(), path); });
        });
    });
    poll->start(100);
}

} // namespace

bool runStartScene(TFrmain& main) {
    const QString scene = qEnvironmentVariable("ZENDRIO_START_SCENE");
    const QString path = qEnvironmentVariable("ZENDRIO_START_SCENE_FILE");
    // False tells the caller to start normally.
    if (scene.isEmpty() || path.isEmpty()) return false;
    if (scene == QLatin1String("first-start")) {
        QTimer::singleShot(1200, &main,
                           [&main, path] { saveAndEnd(main, main.screen()->grabWindow(0), path); });
    } else {
        focusScene(main, path);
    }
    return true;
}
