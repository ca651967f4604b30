#pragma once

#include "UnitsFile.h"

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <vector>

// zendrio-cli --units FILE [--only NAME,NAME] [--jobs N] COMMAND: status, backup, check or
// apply on every unit of a units file, several at once.
//
// Each unit is served by a run of this same program for that one unit (a child process with
// the unit's --host and --port and the single-unit command), so it gets its own link, paced
// exactly as a single run paces it; a unit that is silent, refuses or drops the link ends its
// own run only. Up to --jobs runs go at once (default 8); units behind one address (host and
// port) are served one after the other, as a serial server takes one link at a time. What
// each run printed is collected and each unit's lines are printed together, in the file's
// order, as soon as the units before it are done; a summary line ends the report:
//
//   12 units: 10 as expected, 1 differs, 1 not reached
//
// Exit code 0 when every unit was served and holds what it should, 1 when any differs from
// its expect, 2 when any could not be reached, read or served, or when the command line or
// the units file is refused (then before any unit is contacted).
class UnitsRun : public QObject {
    Q_OBJECT
  public:
    static constexpr int DefaultJobs = 8;
    static constexpr int MaxJobs = 64;
    enum Exit { AllAsExpected = 0, SomeDiffer = 1, Trouble = 2 };

    // program: this tool's own executable, run once per unit.
    UnitsRun(QTextStream& out, QTextStream& err, QString program);
    ~UnitsRun() override;

    // Whether a command line asks for several units (it holds --units).
    static bool wanted(const QStringList& args);
    // "zendrio-cli --units FILE [--only NAME,NAME] [--jobs N] status [--json] | ...": the
    // commands for several units, as the usage and the help list them.
    static QString synopsis();
    // "usage: " and the synopsis.
    static QString usage();

    // Reads the command line and the units file, checks everything, and starts the first
    // units' runs. False when refused: the reason is on err, exitCode() is 2 and no unit was
    // contacted. Otherwise finished(exitCode) follows from the event loop.
    bool start(const QStringList& args);
    int exitCode() const { return code; }

  signals:
    void finished(int exitCode);

  private:
    enum class Command { Status, Backup, Check, Apply };
    // What became of a unit; the summary counts each in this order.
    enum class Outcome {
        AsExpected,
        Differs,
        Reached,
        BackedUp,
        Applied,
        WithoutExpect,
        Refused,
        NotReached,
        Count
    };
    struct Job {
        UnitEntry unit;
        QStringList arguments; // of its run; empty: it is not contacted
        std::unique_ptr<QProcess> process;
        bool done = false;
        Outcome outcome = Outcome::NotReached;
        QStringList lines;  // its lines of the report, the first one naming it
        QJsonObject object; // status --json: its element of the array
    };

    bool refuse(const QString& line);
    bool readCommand(const QStringList& words);
    bool prepareJobs(const std::vector<UnitEntry>& units);
    QStringList runArguments(const UnitEntry& unit, QString& problem) const;
    void startMore();
    bool addressBusy(const QString& address) const;
    void runEnded(std::size_t index, int exitCode, bool crashed, const QString& failure);
    void takeSettings(Job& job, const QByteArray& document, const QString& why);
    void takeResult(Job& job, int exitCode, const QStringList& printed, const QString& why);
    void printReady();
    void finish();
    QString head(const UnitEntry& unit) const;
    QString outcomeWords(Outcome outcome, int count) const;

    QTextStream& out;
    QTextStream& err;
    QString program;
    Command command = Command::Status;
    bool json = false;
    bool force = false;
    QString backupFolder;
    int jobsAtOnce = DefaultJobs;
    std::vector<Job> jobs;
    std::size_t nextToPrint = 0;
    int running = 0;
    int nameWidth = 0;
    int addressWidth = 0;
    int code = AllAsExpected;
    bool finishedOnce = false;
};
