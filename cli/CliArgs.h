#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The command line of zendrio-cli, read against one table of commands. Everything the words
// say is checked here, before the unit is contacted: the command and the number of its
// words, each option (an unknown one is refused wherever it stands, never taken for a file
// name), the preset or channel given, and every path: a file to read must name a file, a
// file to write must name a file in a folder that exists and may be written, and must not
// replace an existing file unless --force is given.
//
// A new command is one more row of commands(), with its words and its options, and one more
// branch where CliTool runs it. A command that reads its own words (the settings commands,
// response) is a row marked so: everything after it but --host, --port and --config is
// handed to it as it stands, in order.
class CliArgs {
  public:
    // What a word in a command's place stands for.
    enum class Arg { Preset, Channel, FileToRead, FileToWrite };
    struct Param {
        Arg kind;
        QString word; // as the usage shows it: "PRESET", "FILE.total"
        bool optional = false;
    };
    // An option followed by its value: "--file-channel NAME".
    struct ValueOption {
        QString name;
        QString word;  // as the usage shows the value: "NAME"
        QString needs; // what the value must be, for the refusal when it is missing
    };
    struct Command {
        QString name;
        std::vector<Param> params; // in order, optional ones last
        QStringList options;       // the options it takes: "--json", "--force"
        // The file a FileToWrite word names once the command's extension rule is applied;
        // empty when the word names no file.
        std::function<QString(const QString&)> destination;
        bool ownWords = false; // it reads and checks its words itself
        std::vector<ValueOption> valueOptions = {};
    };
    static const std::vector<Command>& commands();
    static const Command* find(const QString& name);

    static const QString kForce; // "--force": replace an existing file

    enum class Action { Run, Help, Version, Refuse };
    struct Parsed {
        Action action = Action::Refuse;
        QString problem; // when refused: the one-line reason
        QString command;
        QStringList words;             // the command's words, in order
        QStringList options;           // the command's options given
        QMap<QString, QString> values; // the command's value options given, with their values
        QString host;
        bool hostGiven = false;
        quint16 port = 0;
        bool portGiven = false;
        QString config;
        int preset = -1;   // of a Preset word
        int channel = -1;  // of a Channel word
        QString readPath;  // of a FileToRead word
        QString writePath; // of a FileToWrite word, extension rule applied; empty: none given
        bool has(const QString& option) const { return options.contains(option); }
    };
    static Parsed parse(const QStringList& args);

    // "zendrio-cli <version>".
    static QString version();

    // Why a word cannot be a file to read or write ("" when it can).
    static QString readProblem(const QString& path);
    static QString writeProblem(const QString& destination, bool force);
};
