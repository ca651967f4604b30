// zendrio-scenes: the editor program as it starts for a person, which then stages the scene
// the environment asks for and saves its picture for the documentation
// (scripts/screenshot.sh runs it). Without a scene it is the editor.
#include "ProgramScenes.h"
#include "ProgramStart.h"
#include "StartScenes.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // The editor's name, so the scenes find the editor's settings where it keeps them.
    QCoreApplication::setApplicationName(QStringLiteral("zendrio"));
    return RunProgram(argc, argv, [](TFrmain& main) {
        runStartScene(main);
        runProgramScenes(main);
    });
}
