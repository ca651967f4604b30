#include "StartScenes.h"

#include "EditActions.h"
#include "EditCommands.h"
#include "EditRecorder.h"
#include "FXoverM418.h"
#include "FProtection.h"
#include "FQZm418.h"
#include "Frmain.h"
#include "ProtectionCommands.h"
#include "UnitOwner.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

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

// The "Out 1" page linked with Out 2, Output 1's gain changed twice (so Out 2 follows) and
// undone once, A/B switched to B, and the editor's Edit menu open; then the picture of the
// editor with its menu.
void showEditing(TFrmain& main, const QString& path) {
    TfmXover418Form* editor = main.fmXover418Form;
    EditCommands* commands = main.editCommands;
    commands->actions().SwitchAB()->trigger();
    main.recorder->LinkChannel(2, {3}, ChannelPartWords::DefaultLinkParts());
    UnitEdits& edits = main.unit.edits();
    const int gain = main.unit.model().GetGain(2);
    edits.setGain(2, gain - 8, editor->canSend());
    edits.setGain(2, gain - 12, editor->canSend());
    commands->actions().Undo()->trigger();
    editor->selectPage(TfmXover418Form::channelPage(2));
    QMenuBar* bar = commands->editorMenuBar();
    QMenu* menu = bar->actions().first()->menu();
    menu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
    QTimer::singleShot(800, &main, [&main, editor, path] {
        saveAndEnd(main, editor->screen()->grabWindow(0).copy(editor->frameGeometry()), path);
    });
}

// The loudspeaker protection, set beforehand with zendrio-cli protect for the unit: the device
// overview naming the present values that break a limit, with its button that mutes them,
// beside the "Protection…" window opened from Output 1's page; one picture of both.
void showProtection(TFrmain& main, const QString& path) {
    TfmXover418Form* editor = main.fmXover418Form;
    editor->selectPage(TfmXover418Form::channelPage(2));
    main.protection->pageButton(0)->click();
    editor->hide();
    TfmProtection* window = main.protection->window();
    window->adjustSize();
    QTimer::singleShot(800, &main, [&main, window, path] {
        const QPixmap limits = window->grab();
        const QPixmap overview = main.QZM418Device->grab();
        QPixmap both(limits.width() + overview.width() + 24,
                     std::max(limits.height(), overview.height()) + 16);
        both.fill(QColor(0x60, 0x60, 0x60));
        QPainter p(&both);
        p.drawPixmap(8, 8, overview);
        p.drawPixmap(overview.width() + 16, 8, limits);
        p.end();
        saveAndEnd(main, both, path);
    });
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
    } else if (scene == QLatin1String("protection")) {
        focusScene(main, path, showProtection);
    } else if (scene == QLatin1String("editing")) {
        focusScene(main, path, showEditing);
    } else {
        focusScene(main, path, showKeyboardFocus);
    }
    return true;
}
