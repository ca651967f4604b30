#include "ReplyHandler.h"

#include "DeviceSession.h"
#include "Lcmd.h"

#include <utility>

namespace {
template <typename F, typename... Args> void call(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}
} // namespace

ReplyHandler::ReplyHandler(DeviceSession& session, ModelHooks model, ShellHooks shell)
    : session(session), model(std::move(model)), shell(std::move(shell)) {}

void ReplyHandler::send(uint8_t code, std::vector<uint8_t> payload) {
    LCmd cmd;
    cmd.deviceId = 1;
    cmd.code = code;
    cmd.payload = std::move(payload);
    session.SendCommand(cmd);
}

void ReplyHandler::sendStep(uint8_t code, std::vector<uint8_t> payload, int step) {
    // The answer that led here moves the connect sequence on (and restarts its count).
    session.connectStepSent(step);
    send(code, std::move(payload));
}

void ReplyHandler::OnRecComplete(const std::vector<uint8_t>& frame) {
    const LCmd cmd = LCmd::FromFrame(frame);
    const std::vector<uint8_t> payload = cmd.payload;
    // Every frame, whatever it carries, is a sign of life.
    session.rxWatchdog = DeviceSession::WatchdogTicks;

    switch (cmd.code) {
    case 0x03:
        currentPreset(payload);
        break;
    case 0x04:
        call(shell.recallBlock, cmd);
        break;
    case 0x05:
        sendStep(0x12, {}, StepPresetList);
        break;
    case 0x0E:
        currentPresetBlock(payload);
        break;
    case 0x12:
        call(model.clearStoredCount);
        sendStep(0x13, {0x00}, StepPresetList + 1);
        session.log(QStringLiteral("saveflag cmd send over"));
        break;
    case 0x13:
        presetFlagsPage(payload);
        break;
    case 0x17:
        call(shell.updateMeters, payload);
        break;
    case 0x20:
        session.rxWatchdog = DeviceSession::WatchdogDisarmed;
        call(shell.uploadBlock, cmd);
        break;
    default: // 0x01, unknown codes and unparsable frames: only the watchdog reset
        break;
    }
}

void ReplyHandler::presetFlagsPage(const std::vector<uint8_t>& payload) {
    if (payload.size() < static_cast<size_t>(FlagsPageBytes))
        return; // too short to hold a whole page
    if (payload[0] != 0) {
        sendStep(0x03, {}, StepCurrentPreset);
    } else {
        sendStep(0x13, {0x01}, StepPresetList + 2);
        session.log(QStringLiteral("send save flag 01 over"));
    }
    call(model.applyPresetFlagsPage, payload);
    session.log(QStringLiteral("send MCS_PRESET_NUMBER"));
}

void ReplyHandler::currentPreset(const std::vector<uint8_t>& payload) {
    if (payload.empty()) return;
    call(model.setPresetNumber, static_cast<int>(payload[0]));
    sendStep(0x0E, {0x00}, StepFirstBlock);
    session.log(QStringLiteral("send mcs nowpreset 0"));
}

void ReplyHandler::currentPresetBlock(const std::vector<uint8_t>& payload) {
    // Preset number, block number and exactly the 40 block bytes: an answer longer or
    // shorter than its block is not taken by the model, so it does not move the sequence
    // on either (it counts as no answer, and the connect watch ends a sequence stuck there).
    if (payload.size() != static_cast<size_t>(2 + BlockBytes)) return;
    const int block = payload[1];
    call(model.takeStateBlock, payload);
    session.log(QStringLiteral("receive iSegment is ") + QString::number(block));
    if (block < LastBlock) {
        sendStep(0x0E, {static_cast<uint8_t>(block + 1)}, StepFirstBlock + block + 1);
        session.log(QStringLiteral("send nowerprest segment is :") + QString::number(block));
    } else {
        finishConnect();
    }
}

void ReplyHandler::finishConnect() {
    session.log(QStringLiteral("finish over to read from device"));
    session.connectSequenceFinished();
    session.DisableReception();
    session.ResumePolling();
    call(shell.showDeviceOnline, 1);
    call(shell.applyToEditor);
    session.EnableReception();
}

void ReplyHandler::RequestMeters() {
    if (session.currentUnit <= 0) return;
    session.SuspendPolling();
    LCmd cmd;
    cmd.deviceId = static_cast<uint8_t>(session.currentUnit);
    cmd.code = 0x17;
    session.SendCommand(cmd);
    session.ResumePolling();
}
