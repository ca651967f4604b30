// zendrio-cli: status, backup, restore, recall, load and save of one unit from the command
// line, through the same device session and preset transfers the editor uses; with --units,
// status, backup, check and apply of every unit of a units file, several at once.
#include "CliTool.h"
#include "UnitsRun.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zendrio-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (UnitsRun::wanted(args)) {
        // Each unit is served by a run of this program; this one waits for them in its event
        // loop and prints their reports in order.
        UnitsRun units(out, err, QCoreApplication::applicationFilePath());
        if (!units.start(args)) return units.exitCode();
        QObject::connect(&units, &UnitsRun::finished, &app, &QCoreApplication::exit);
        return app.exec();
    }
    CliTool tool(out, err, ::isatty(STDERR_FILENO) != 0);
    return tool.run(args);
}
