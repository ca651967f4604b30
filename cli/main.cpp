// zendrio-cli: status, backup, restore, recall, load and save of one unit from the command
// line, through the same device session and preset transfers the editor uses.
#include "CliTool.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zendrio-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliTool tool(out, err, ::isatty(STDERR_FILENO) != 0);
    return tool.run(app.arguments().mid(1));
}
