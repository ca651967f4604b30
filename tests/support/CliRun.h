// Runs zendrio-cli (the program CTest names in ZENDRIO_CLI) to its end, for end-to-end tests
// of the tool: its exit code and what it wrote to stdout and stderr.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

struct CliRun {
    int exitCode = -1; // -1 when it crashed or did not end within two minutes
    QString out;
    QString err;

    static CliRun of(const QStringList& args) {
        QProcess p;
        p.start(qEnvironmentVariable("ZENDRIO_CLI"), args);
        CliRun r;
        if (!p.waitForFinished(120000)) return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};
