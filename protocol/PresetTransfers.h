#pragma once

#include "LinkTurns.h"
#include "TransferModel.h"
#include "UnitLink.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The preset transfers between the PC and a unit, free of windows so the editor, the
// command-line tool and tests run the same code:
//
// - recall: the unit sends one preset in ten blocks, each 0x04 answer asking for the next;
// - upload all: every stored user preset (then 70..79) in blocks, driven by the 0x20
//   answers, ending in the all-presets file being saved;
// - download all: every slot of an all-presets file that holds a preset, 210 ms per frame;
// - single preset from file: every parameter of the file, 132 ms per command;
// - store: the current state as user preset n, 152 ms per block and 224 ms after the last.
//
// Windows only observe the transfers through the signals, which run synchronously (direct
// connections), in the order the steps take. A recall or upload whose answers stop for
// SilenceLimitMs (measured on the program's clock) ends with a message instead of hanging,
// and so does one the operator cancels; the link is then handed back usable: reception and
// polling on, the watchdog armed, the transfer mark cleared.
//
// A frame the link does not hand over (closed, failed, off line) ends any transfer at once
// as LinkLost, with a message saying how far it got. Nothing not sent is counted or marked
// stored: a download marks only the presets whose ten blocks all went out, and a store
// that did not go out whole leaves the marks as they were.
class PresetTransfers : public QObject {
    Q_OBJECT
  public:
    enum class Kind { None, Recall, Upload, Download, SingleFile, Store };
    Q_ENUM(Kind)
    enum class Outcome {
        Done,      // the transfer ran to its end
        Stopped,   // the unit stopped answering
        Cancelled, // the operator cancelled it
        Refused,   // the data holds values the unit cannot take: nothing was sent
        LinkLost,  // a frame could not be handed to the link (closed, failed, off line)
    };
    Q_ENUM(Outcome)

    static constexpr int SilenceLimitMs = 3000;
    static constexpr int WatchIntervalMs = 250;
    static constexpr int FirstUserPreset = 10;
    static constexpr int UserPresets = 60;
    static constexpr int LastUploadNumber = 79; // an upload asks for 70..79 at its end
    static constexpr int Blocks = 10;
    static constexpr int RecallProgressMax = 11;
    static constexpr int DownloadPauseMs = 210;
    static constexpr int FirstUploadPauseMs = 10;
    static constexpr int SingleFilePauseMs = 132;

    // Status texts of the progress windows.
    static QString recallWaitingText() { return QStringLiteral("Waiting...."); }
    static QString recallLoadingText() { return QStringLiteral("downloading now"); }
    static QString uploadText() { return QStringLiteral("Uploading preset now , please wait.."); }
    static QString downloadText() {
        return QStringLiteral("Downloading  preset now , please wait...");
    }
    static QString singleFileText() { return QStringLiteral("loading from file, please wait.."); }

    PresetTransfers(UnitLink& link, TransferModel& model, QObject* parent = nullptr);

    // "U00".."U59" for user preset numbers 10..69.
    static QString userPresetLabel(int number);

    // What a recall that ended early leaves unchanged, closing its message. The editor's
    // words by default; a host without an editor says what is true for it.
    QString recallUnchangedText = QStringLiteral("the editor was not changed.");

    // The transfer running now (None when idle).
    Kind running() const { return kind; }
    // Whether the link is free for a transfer: false while something else is being sent in
    // turns (an A/B switch, a file's values). Not set: always free.
    std::function<bool()> linkFree;
    // No transfer runs and the link is free: a transfer may begin.
    bool mayStart() const { return kind == Kind::None && (!linkFree || linkFree()); }

    // Recall: asks the current unit for preset n, or for preset 0 when askForPreset is false
    // (a user preset that holds nothing), with reception on and the transfer mark set; the
    // model's preset number becomes n. False (nothing done) without a current unit or while
    // another transfer runs.
    bool RequestRecall(int presetNumber, bool askForPreset);
    // One 0x04 answer.
    void OnRecallBlock(const std::vector<uint8_t>& payload);

    // Upload all: asks for every user preset the model marks stored (TransferModel::isStored),
    // then for 70..79. False (nothing done) while another transfer runs (or the link is not free) or no unit is current.
    bool StartUpload();
    // One 0x20 answer. Ignored unless an upload runs: a late answer after a way out must not
    // restart the chain and end in a save of a partial upload.
    void OnUploadBlock(const std::vector<uint8_t>& payload);

    // Download all: sends every slot of the model's preset images that holds a preset, to
    // the current unit. The model's stored count and marks follow the slots sent. Each frame
    // goes out once the one before it and its pause have; finished() tells the end (or a
    // cancel taken between frames). When a slot to send holds a
    // value the unit cannot take, nothing is sent: finished(Refused) with the message naming
    // the presets, and no progress window opens.
    void Download();

    // Single preset from file: takes the 500-byte file image into the model and sends each
    // of its parameters, each once the one before it has gone out; finished() tells the end
    // (or a cancel taken between commands).
    // An image with a value the unit cannot take is refused before anything happens:
    // finished(Refused) with the message naming the values; nothing sent, the model unchanged.
    void SendSingleFile(const std::vector<uint8_t>& image);

    // Store: the model's current state as user preset n (10..69), with the store mark set
    // while the blocks go out, each once the one before it and its pause have. False (nothing
    // done) for a preset number outside 10..69 or while another transfer runs (or the link is not free). finished(Store,
    // Done) after a store that went out whole; finished(Store, LinkLost) when a block could
    // not be sent, telling how far it got, with the model's marks and stored count as before.
    bool StorePreset(int n);

    // The operator's Cancel (button or Esc on a progress window).
    void Cancel();
    // One look at the answers: ends a recall or upload silent for SilenceLimitMs.
    void WatchTick();
    // Tests call WatchTick themselves; the watch timer then never starts.
    void setManualTicks(bool manual);

    // Stored presets (upload, download), commands (single file) or blocks (recall, store)
    // done so far, and of how many. An upload counts only the presets marked stored, not
    // the empty slots nor the presets 70..79 it asks for at its end.
    int doneCount() const { return done; }
    int totalCount() const { return total; }

  signals:
    // A progress window opens with its status text.
    void opened(PresetTransfers::Kind kind, const QString& status);
    void statusChanged(PresetTransfers::Kind kind, const QString& status);
    void progressChanged(PresetTransfers::Kind kind, int value, int maximum);
    // A recall block was taken (the editor stays disabled until the recall ends).
    void recallBlockTaken();
    // The transfer ended. For a finished recall the model holds the preset; for a finished
    // upload the preset images are complete and are to be saved now (polling is suspended
    // until the handler returns). message is empty for Done.
    void finished(PresetTransfers::Kind kind, PresetTransfers::Outcome outcome,
                  const QString& message);

  private:
    void begin(Kind k);
    void touch();
    void setProgress(int value, int maximum);
    void advance();
    void wayOut(Outcome outcome);
    QString wayOutMessage(Outcome outcome) const;
    // Notes a send's result; false (the frame was not handed over) marks the link lost.
    bool handedOver(bool sent);
    // Ends a recall or upload whose frame could not be sent.
    void linkLostWhileWaiting();
    // Ends a transfer before it starts when the model refused its data (refusal not empty).
    bool refused(Kind k, const QString& refusal);
    bool sendToUnitOne(uint8_t code, int preset, int block);
    int nextUploadPreset(int n) const;
    // The steps of the sending transfers; each returns false once the transfer has ended.
    bool downloadStep();
    bool singleFileStep();
    bool storeStep();
    // Hands the gates back; the next step (once they and the last frame have gone out) ends.
    bool finishSending(bool stoppedEarly);
    bool endSending();

    UnitLink& link;
    TransferModel& model;
    QTimer watch;
    bool manualTicks = false;
    Kind kind = Kind::None;
    qint64 lastActivity = 0;
    bool cancelRequested = false;
    int progress = 0;
    int progressMax = 0;
    int done = 0;
    int total = 0;
    bool lost = false;         // a frame of this transfer was not handed over
    bool lostOffline = false;  // ... because no unit was current
    int storeTarget = 0;       // the preset a store sends
    std::vector<int> presetsSent; // the presets a download sent whole
    LinkTurns turns;
    int transferUnit = 0;          // the unit a sending transfer addresses
    int slot = 0;                  // the download's preset slot and block
    int block = 0;
    std::vector<TransferModel::FileCommand> fileCommands;
    std::size_t nextCommand = 0;   // of the file's commands or the store's blocks
    bool limiterGate = false;      // the limiter's polling gate is queued before its frame
    struct StoreBlock {
        LCmd command;
        int pauseAfterMs = 0;
    };
    std::vector<StoreBlock> storeBlocks;
    bool storeWasStored = false;
    int storeCountBefore = 0;
    bool stopped = false;          // cancelled between frames
    bool ending = false;           // the gates are handed back: the next step ends
    std::array<bool, UserPresets> marks{}; // the presets an upload asks for
};
