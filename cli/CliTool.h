#pragma once

#include "FilterText.h"
#include "UnitOwner.h"
#include "UnitSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

// zendrio-cli: one unit from the command line, through the same device session, reply
// handling and preset transfers the editor uses.
//
//   zendrio-cli [--host H] [--port P] [--config FILE] COMMAND
//   zendrio-cli --help | -h | help [COMMAND] | --version
//
// The commands and their words are the table of CliArgs; the settings commands and response
// read their own words (CliSettings.cpp, ResponseCommand.h). Exit codes: 0 done, 1 the unit
// could not be reached, refused or stopped answering, 2 bad arguments or a bad file (both
// found before the unit is contacted). Every error is one line on stderr; progress goes to
// stderr only when it is a terminal.
class CliTool : public QObject {
    Q_OBJECT
  public:
    enum Exit { Done = 0, UnitFailed = 1, BadInput = 2 };
    static constexpr int ConnectTimeoutMs = 10000;
    static constexpr quint16 DefaultPort = 5000;
    static constexpr int EqBandPauseMs = 50; // the editor's pause after a band change

    CliTool(QTextStream& out, QTextStream& err, bool errIsTerminal);

    // Runs the command line (without the program name) and returns the exit code.
    int run(const QStringList& args);

    static QString usage();
    // "F00".."F09", "U00".."U59" for preset numbers 0..69.
    static QString presetLabel(int number);
    // A preset given as "U05", "F03" or its number 0..69; -1 when it is none of these.
    static int parsePreset(const QString& text);
    // A channel given as "InA", "InB", "Out1".."Out6" or its number 0..7; -1 otherwise.
    static int parseChannel(const QString& text);

  private:
    struct Target {
        QString host = QStringLiteral("127.0.0.1");
        quint16 port = DefaultPort;
    };
    bool readDefaults(const QString& configPath, Target& target);
    bool connectUnit(const Target& target);
    int fail(int code, const QString& line);
    static QString fileRefusal(const QString& path, const QString& message, const QString& detail);
    bool mayWrite(const QString& path);
    // Runs the event loop until the transfer under way finishes; its outcome and message
    // (also for a transfer that ended before this was called).
    PresetTransfers::Outcome waitForTransfer(QString* message);
    // The tool's command runs from main(), outside any event handler, so it waits for the unit
    // in an event loop of its own (the program's only one). Until every step queued so far has
    // gone out; false when a frame of them was not handed over.
    bool waitForQueue();
    // Changes sent each once the one before it has gone out (UnitEdits::applyInTurn), waited
    // for: how many went out whole, -1 when refused.
    int applyWaiting(const std::vector<UnitSettings::Change>& changes,
                     const UnitEdits::ApplyOptions& options);
    void progress(const QString& what, int value, int maximum);
    // Ends an open progress line, so what follows starts on a line of its own.
    void endProgress();

    int status(bool json);
    int backup(const QString& path);
    int restore(const QString& path);
    int recall(int preset);
    int load(const QString& path);
    int save(const QString& path);
    int eqExport(int channel, const QString& path);
    int eqImport(int channel, const QString& text, bool allowPartial);
    // The refusal of a text whose channel section was not (or wrongly) chosen.
    static QString fileChannelRefusal(const FilterPlan& plan);

    // Settings as text (CliSettings.cpp): get, set, apply, diff and help COMMAND, each
    // checking its own words.
    static bool isSettingsCommand(const QString& command);
    int runSettings(const QString& command, const QStringList& words, const Target& target);
    int help(const QStringList& words);
    int get(const QStringList& words, const Target& target);
    int set(const QStringList& words, const Target& target);
    int apply(const QStringList& words, const Target& target);
    int diff(const QStringList& words, const Target& target);
    // The settings a diff operand names: "unit" (the unit, contacted once) or a file, a
    // single-preset file or a settings document. False with the reason when it cannot be read.
    bool readSettings(const QString& operand, const Target& target, Settings& settings,
                      QString& problem);
    // Brings the unit to the plan's values, one change after the other; prints each.
    // list: print each change sent (off when the output is a JSON document).
    // allowJump: a gain may rise more than 6 dB at once.
    int sendChanges(const UnitSettings::Plan& plan, bool allowJump, bool list = true);
    // A channel's equaliser fitted to a target (CliFit.cpp), sent as set sends with --apply.
    int fit(const QStringList& words, const Target& target);
    // Sends one command of a changed value as the editor sends it.
    int failAll(int code, const QStringList& lines);

    // The loudspeaker protection (CliProtect.cpp). "host:port", as the protection is kept.
    static QString unitAddress(const Target& target);
    // Takes --allow-jump out of a command's own words; whether it was there.
    static bool takeAllowJump(QStringList& words);
    // Reads the protection kept for the target; false with the reason.
    bool loadProtection(const Target& target, QString& problem);
    // Refuses (exit status 2, nothing sent) gain rises of more than 6 dB at once unless
    // allowed, and changes that break a limit; Done when they may go.
    int refuseJumps(const std::vector<UnitSettings::Change>& changes, bool allowJump);
    int refuseBreaches(const std::vector<UnitSettings::Change>& changes);
    int protect(const QStringList& words, const Target& target);
    int presentValues(const OutputProtection& limits, const Target& target);
    int muteAll();
    int restoreMutes();

    QTextStream& out;
    QTextStream& err;
    bool terminal = false;
    // The unit's owner, and what of it the commands use most.
    UnitOwner unit;
    LXover& model = unit.model();
    DeviceSession& session = unit.session();
    PresetTransfers& transfers = unit.transfers();
    std::vector<uint8_t> singleImage; // the checked image of the file to load
    QString filterText;               // the filter text to import
    QString fileChannel;              // its channel section to import ("" when it has one)
    bool allowPartial = false;
    bool allowJump = false; // --allow-jump: a gain may rise more than 6 dB at once
    bool force = false; // --force: an existing file may be replaced
    QString offlineReason;
    bool online = false;
    bool progressOpen = false;
    // The outcome and message of the last transfer that finished.
    PresetTransfers::Outcome lastOutcome = PresetTransfers::Outcome::Done;
    QString lastMessage;
};
