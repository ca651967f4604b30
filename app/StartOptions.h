#pragma once

#include <QString>
#include <QStringList>

class TFrmain;

// The program's command line:
//   zendrio [--connect HOST:PORT] [--help] [--version]
// --connect opens the link to the unit at start, as the connection dialog's Connect does (the
// address and port are stored once the link is up), without showing the dialog.
struct StartOptions {
    bool connect = false;
    QString host; // IPv4 address ("localhost" is taken as 127.0.0.1)
    quint16 port = 0;

    // What the command line asks for. finished is set when the program should end at once
    // with exitCode after printing output (to standard output for --help and --version, to
    // standard error for a bad argument).
    struct Parsed;
    static Parsed parse(const QStringList& arguments);

    static QString helpText();
    static QString versionText();
};

struct StartOptions::Parsed {
    StartOptions options;
    bool finished = false;
    int exitCode = 0;
    QString output;
    QString error;
};

// Carries the options out on the main window: --connect fills the connection dialog's
// address and port and presses its Connect.
void ApplyStartOptions(TFrmain& main, const StartOptions& options);
