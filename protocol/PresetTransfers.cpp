#include "PresetTransfers.h"

#include "Clock.h"
#include "Lcmd.h"

#include <QStringList>

#include <algorithm>

PresetTransfers::PresetTransfers(UnitLink& link, TransferModel& model, QObject* parent)
    : QObject(parent), link(link), model(model), turns(this) {
    watch.setInterval(WatchIntervalMs);
    connect(&watch, &QTimer::timeout, this, &PresetTransfers::WatchTick);
}

QString PresetTransfers::userPresetLabel(int number) {
    return QStringLiteral("U%1").arg(number - FirstUserPreset, 2, 10, QLatin1Char('0'));
}

void PresetTransfers::setManualTicks(bool manual) {
    manualTicks = manual;
    if (manual) watch.stop();
}

// --- common steps ------------------------------------------------------------------------

void PresetTransfers::begin(Kind k) {
    kind = k;
    cancelRequested = false;
    progress = 0;
    progressMax = 0;
    done = 0;
    total = 0;
    lost = false;
    lostOffline = false;
    stopped = false;
    ending = false;
    presetsSent.clear();
    // A frame lost before this transfer is not its loss.
    link.takeHandedOver();
    touch();
    const bool answerDriven = k == Kind::Recall || k == Kind::Upload;
    if (answerDriven && !manualTicks) watch.start();
}

void PresetTransfers::touch() {
    lastActivity = Clock::instance().tickMs();
}

void PresetTransfers::setProgress(int value, int maximum) {
    progress = value;
    progressMax = maximum;
    emit progressChanged(kind, progress, progressMax);
}

void PresetTransfers::advance() {
    setProgress(progress + 1, progressMax);
}

bool PresetTransfers::sendToUnitOne(uint8_t code, int preset, int block) {
    // Follow-up requests of a chain go to unit 1, whatever unit is current.
    return handedOver(link.SendCommand(CM_MCS_CMD(1, code, {uint8_t(preset), uint8_t(block)})));
}

bool PresetTransfers::handedOver(bool sent) {
    if (!sent && !lost) {
        lost = true;
        lostOffline = link.unit() < 1;
    }
    return sent;
}

void PresetTransfers::linkLostWhileWaiting() {
    handedOver(false);
    wayOut(Outcome::LinkLost);
}

bool PresetTransfers::refused(Kind k, const QString& refusal) {
    if (refusal.isEmpty()) return false;
    emit finished(k, Outcome::Refused, refusal);
    return true;
}

namespace {

// "none of them", "U00 only", "U00 and U03 only", "U00, U01 and U03 only".
QString heldPresets(const std::vector<int>& presets) {
    if (presets.empty()) return QStringLiteral("none of them");
    QStringList labels;
    for (const int n : presets)
        labels << PresetTransfers::userPresetLabel(n);
    const QString last = labels.takeLast();
    const QString head = labels.join(QStringLiteral(", "));
    return (head.isEmpty() ? last : head + QStringLiteral(" and ") + last) +
           QStringLiteral(" only");
}

} // namespace

QString PresetTransfers::wayOutMessage(Outcome outcome) const {
    if (outcome == Outcome::LinkLost) {
        const QString after = (lostOffline ? QStringLiteral("The unit went off line after ")
                                           : QStringLiteral("The link closed after ")) +
                              QStringLiteral("%1 of %2 ").arg(done).arg(total);
        switch (kind) {
        case Kind::Recall:
            return after + QStringLiteral("blocks of the preset received; ") + recallUnchangedText;
        case Kind::Upload:
            return after + QStringLiteral("presets received; nothing was saved.");
        case Kind::Download:
            return after + QStringLiteral("presets; the unit holds ") + heldPresets(presetsSent) +
                   QLatin1Char('.');
        case Kind::SingleFile:
            return after + (done > 0 ? QStringLiteral("commands; the unit holds part of the file.")
                                     : QStringLiteral("commands; nothing of the file reached "
                                                      "the unit."));
        case Kind::Store:
            return after + QStringLiteral("blocks of %1; the unit did not store it.")
                               .arg(userPresetLabel(storeTarget));
        case Kind::None:
            break;
        }
        return after.trimmed() + QLatin1Char('.');
    }
    const QString what = outcome == Outcome::Stopped ? QStringLiteral("The unit stopped answering")
                                                     : QStringLiteral("The transfer was cancelled");
    switch (kind) {
    case Kind::Recall:
        return what + QStringLiteral(": %1 of %2 blocks of the preset received; ")
                          .arg(done)
                          .arg(Blocks) +
               recallUnchangedText;
    case Kind::Upload:
        return what + QStringLiteral(": %1 of %2 presets received; nothing was saved.")
                          .arg(done)
                          .arg(total);
    case Kind::Download:
        return what + QStringLiteral(": %1 of %2 presets sent.").arg(done).arg(total);
    case Kind::SingleFile:
        return what + QStringLiteral(": %1 of %2 commands sent; the unit holds part of the file.")
                          .arg(done)
                          .arg(total);
    case Kind::None:
    case Kind::Store:
        break;
    }
    return what + QLatin1Char('.');
}

// Ends a recall or upload early and hands the link back usable.
void PresetTransfers::wayOut(Outcome outcome) {
    const Kind k = kind;
    const QString message = wayOutMessage(outcome);
    kind = Kind::None;
    watch.stop();
    link.EnableReception();
    link.ResumePolling();
    link.armWatchdog();
    link.setTransferActive(false);
    emit finished(k, outcome, message);
}

void PresetTransfers::Cancel() {
    if (kind == Kind::Recall || kind == Kind::Upload)
        wayOut(Outcome::Cancelled);
    else if (kind == Kind::Download || kind == Kind::SingleFile)
        cancelRequested = true; // taken before the next frame
}

void PresetTransfers::WatchTick() {
    if (kind != Kind::Recall && kind != Kind::Upload) return;
    // A link that closed while the answers were awaited brings none: no need to wait them out.
    if (!link.linkUp())
        linkLostWhileWaiting();
    else if (Clock::instance().tickMs() - lastActivity >= SilenceLimitMs)
        wayOut(Outcome::Stopped);
}

// --- recall ------------------------------------------------------------------------------

bool PresetTransfers::RequestRecall(int presetNumber, bool askForPreset) {
    if (!mayStart() || link.unit() < 1) return false;
    begin(Kind::Recall);
    link.setTransferActive(true);
    link.SuspendPolling();
    link.DisableReception();
    link.EnableReception();
    total = Blocks;
    const uint8_t asked = askForPreset ? uint8_t(presetNumber) : 0;
    const bool sent = handedOver(
        link.SendCommandLocked(CM_MCS_CMD(uint8_t(link.unit()), McsCode::RecallBlock, {asked, 0}), 0));
    model.setPresetNumber(presetNumber);
    if (!sent) wayOut(Outcome::LinkLost);
    return true;
}

void PresetTransfers::OnRecallBlock(const std::vector<uint8_t>& payload) {
    if (!model.takeRecallBlock(payload)) return; // no place for it: nothing further
    if (kind != Kind::Recall) {
        if (kind != Kind::None) return; // another transfer owns the link
        begin(Kind::Recall);             // an answer to a request sent elsewhere
        total = Blocks;
    }
    touch();
    ++done;
    const int preset = payload[0];
    const int block = payload[1];
    if (block == 0) emit opened(Kind::Recall, recallWaitingText());
    emit recallBlockTaken();
    progressMax = RecallProgressMax;
    advance();
    if (block < Blocks - 1) {
        link.SuspendPolling();
        if (!sendToUnitOne(McsCode::RecallBlock, preset, block + 1)) wayOut(Outcome::LinkLost);
        return;
    }
    link.DisableReception();
    setProgress(progressMax, progressMax);
    emit statusChanged(Kind::Recall, recallLoadingText());
    link.ResumePolling();
    kind = Kind::None;
    watch.stop();
    emit finished(Kind::Recall, Outcome::Done, QString()); // the editor loads the model
    link.setTransferActive(false);
    link.EnableReception();
}

// --- upload all ----------------------------------------------------------------------------

bool PresetTransfers::StartUpload() {
    if (!mayStart() || link.unit() < 1) return false;
    link.SuspendPolling();
    link.DisableReception();
    link.disarmWatchdog();
    begin(Kind::Upload);
    // The presets this upload asks for: those the model marks stored as it starts.
    for (int k = 0; k < UserPresets; ++k)
        marks[std::size_t(k)] = model.isStored(k);
    emit opened(Kind::Upload, uploadText());
    link.EnableReception();
    model.clearPresetImages();
    const auto firstMark = std::find(marks.begin(), marks.end(), true);
    const int first = firstMark == marks.end()
                          ? FirstUserPreset + UserPresets - 1
                          : FirstUserPreset + int(firstMark - marks.begin());
    // Every preset asked for: the first, each later marked one, then 70..79. The bar
    // advances after each but the last, so its maximum is one less and it ends full. The
    // count says how many stored presets arrived.
    total = int(std::count(marks.begin(), marks.end(), true));
    const int asked = std::max(total, 1) + LastUploadNumber - (FirstUserPreset + UserPresets) + 1;
    setProgress(0, asked - 1);
    if (!handedOver(link.SendCommandLocked(
            CM_MCS_CMD(uint8_t(link.unit()), McsCode::UploadBlock, {uint8_t(first), 0}),
            FirstUploadPauseMs)))
        wayOut(Outcome::LinkLost);
    touch(); // the silence is counted from the request, after its pause
    return true;
}

int PresetTransfers::nextUploadPreset(int n) const {
    int m = n + 1;
    while (m < FirstUserPreset + UserPresets && !marks[std::size_t(m - FirstUserPreset)])
        ++m;
    return m;
}

void PresetTransfers::OnUploadBlock(const std::vector<uint8_t>& payload) {
    if (kind != Kind::Upload) return;
    if (!model.takeUploadedBlock(payload)) return;
    touch();
    const int preset = payload[0];
    const int block = payload[1];
    if (block < Blocks - 1) {
        if (!sendToUnitOne(McsCode::UploadBlock, preset, block + 1)) wayOut(Outcome::LinkLost);
        return;
    }
    const int slot = preset - FirstUserPreset;
    if (slot >= 0 && slot < UserPresets && marks[std::size_t(slot)]) ++done;
    const int next = nextUploadPreset(preset);
    if (next <= LastUploadNumber) {
        advance();
        if (!sendToUnitOne(McsCode::UploadBlock, next, 0)) wayOut(Outcome::LinkLost);
        return;
    }
    kind = Kind::None;
    watch.stop();
    link.SuspendPolling();
    emit finished(Kind::Upload, Outcome::Done, QString()); // the preset images are saved
    link.ResumePolling();
}

// --- download all --------------------------------------------------------------------------
//
// The sending transfers are small state machines: each step puts at most one frame on the
// link, and the next step runs once that frame and its pause have gone out (LinkTurns), so
// what a step reports is what the link did with its frame, and a Cancel pressed meanwhile is
// taken before the next frame.

void PresetTransfers::Download() {
    if (!mayStart()) return;
    if (refused(Kind::Download, model.presetSlotsRefusal())) return;
    begin(Kind::Download);
    emit opened(Kind::Download, downloadText());
    setProgress(0, UserPresets);
    model.setStoredCount(0);
    link.SuspendPolling();
    link.DisableReception();
    for (int k = 0; k < UserPresets; ++k)
        if (model.slotHoldsData(k)) ++total;
    transferUnit = link.unit();
    slot = 0;
    block = 0;
    turns.start(link, [this] { return downloadStep(); });
}

bool PresetTransfers::downloadStep() {
    if (ending) return endSending();
    if (cancelRequested) return finishSending(true); // a preset cut short is not counted
    if (model.slotHoldsData(slot)) {
        // No unit, or a frame the link did not take: the rest would not arrive either.
        const bool sent =
            transferUnit >= 1 && link.takeHandedOver() &&
            link.SendCommandLocked(CM_MCS_DOWNLOAD(uint8_t(transferUnit),
                                                   uint8_t(slot + FirstUserPreset),
                                                   uint8_t(block), model.slotBlock(slot, block)),
                                   DownloadPauseMs);
        // A preset cut short is neither counted nor marked.
        if (!handedOver(sent)) return finishSending(true);
        if (++block < Blocks) return true;
        model.setStoredCount(model.storedCount() + 1);
        model.markStored(slot);
        presetsSent.push_back(slot + FirstUserPreset);
        ++done;
    }
    advance();
    link.WaitMs(1);
    block = 0;
    if (++slot >= UserPresets) return finishSending(false);
    return true;
}

// The gates are handed back; the end is said once the last frame and its pause are through.
bool PresetTransfers::finishSending(bool stoppedEarly) {
    stopped = stoppedEarly;
    ending = true;
    if (kind == Kind::Store) return true; // its gates come back once the unit has the preset
    if (kind == Kind::SingleFile) setProgress(0, progressMax);
    link.ResumePolling();
    link.EnableReception();
    return true;
}

bool PresetTransfers::endSending() {
    ending = false;
    const Kind k = kind;
    // A cancelled file load reports the cancel, whatever became of its last command.
    if (!link.takeHandedOver() && (k != Kind::SingleFile || !stopped)) handedOver(false);
    if (k == Kind::Download) setProgress(0, model.storedCount());
    if (k == Kind::Store) {
        if (lost) { // the unit did not take the preset: its marks stay as they were
            if (!storeWasStored) model.clearStored(storeTarget - FirstUserPreset);
            model.setStoredCount(storeCountBefore);
        }
        link.setStoringPreset(false);
        link.EnableReception();
    }
    const Outcome outcome = lost ? Outcome::LinkLost : stopped ? Outcome::Cancelled : Outcome::Done;
    const QString message = outcome != Outcome::Done ? wayOutMessage(outcome) : QString();
    kind = Kind::None;
    emit finished(k, outcome, message);
    if (k == Kind::SingleFile) link.setTransferActive(false);
    return false;
}

// --- single preset from file ---------------------------------------------------------------

void PresetTransfers::SendSingleFile(const std::vector<uint8_t>& image) {
    if (!mayStart()) return;
    if (refused(Kind::SingleFile, model.singleImageRefusal(image))) return;
    begin(Kind::SingleFile);
    link.setTransferActive(true);
    link.SuspendPolling();
    link.DisableReception();
    transferUnit = std::clamp(link.unit(), 0, 255);
    fileCommands = model.takeSingleImage(image, uint8_t(transferUnit));
    total = int(fileCommands.size());
    const int steps = int(std::count_if(fileCommands.begin(), fileCommands.end(),
                                        [](const auto& c) { return c.advancesProgress; }));
    emit opened(Kind::SingleFile, singleFileText());
    setProgress(0, steps + 1);
    advance();
    link.SuspendPolling();
    link.DisableReception();
    nextCommand = 0;
    limiterGate = false;
    turns.start(link, [this] { return singleFileStep(); });
}

bool PresetTransfers::singleFileStep() {
    if (ending) return endSending();
    if (nextCommand >= fileCommands.size()) return finishSending(false);
    if (cancelRequested && !limiterGate) return finishSending(true);
    const TransferModel::FileCommand& c = fileCommands[nextCommand];
    bool sent = false; // off line: nothing reaches a unit
    if (transferUnit > 0 && c.limiter) {
        // A limiter goes out between its own polling gates, the frame after the gate's turn.
        if (!limiterGate) {
            link.SuspendPolling();
            limiterGate = true;
            return true;
        }
        limiterGate = false;
        sent = link.takeHandedOver() && link.SendCommand(c.command);
        link.ResumePolling();
    } else if (transferUnit > 0) {
        sent = link.takeHandedOver() &&
               link.SendCommandPaced(c.command, true, SingleFilePauseMs);
    }
    if (!handedOver(sent)) return finishSending(true);
    ++done;
    ++nextCommand;
    if (c.advancesProgress) advance();
    return true;
}

// --- store -----------------------------------------------------------------------------------

bool PresetTransfers::StorePreset(int n) {
    if (!mayStart()) return false;
    if (n < FirstUserPreset || n >= FirstUserPreset + UserPresets) return false;
    begin(Kind::Store);
    storeTarget = n;
    total = Blocks;
    storeWasStored = model.isStored(n - FirstUserPreset);
    storeCountBefore = model.storedCount();
    link.DisableReception();
    link.SuspendPolling();
    link.setStoringPreset(true);
    model.setPresetNumber(n);
    const int unit = link.unit();
    // With no unit the model would store without sending a block: that store is lost too.
    if (unit < 1) handedOver(false);
    storeBlocks.clear();
    model.storePreset(n, unit, [this](const LCmd& command, int pauseAfterMs) {
        storeBlocks.push_back({command, pauseAfterMs});
    });
    nextCommand = 0;
    turns.start(link, [this] { return storeStep(); });
    return true;
}

bool PresetTransfers::storeStep() {
    if (ending) return endSending();
    if (lost || nextCommand >= storeBlocks.size()) return finishSending(false);
    const StoreBlock& b = storeBlocks[nextCommand++];
    if (!handedOver(link.takeHandedOver() && link.SendCommand(b.command)))
        return finishSending(false);
    ++done;
    link.WaitMs(b.pauseAfterMs);
    return true;
}
