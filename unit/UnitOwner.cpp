#include "UnitOwner.h"

#include "Lcmd.h"
#include "ReplyModelHooks.h"

#include <QCoreApplication>

UnitOwner::UnitOwner(QObject* parent) : QObject(parent) {
    // Every value of the unit is held to its range as it enters the model; each one moved,
    // and a preset number that was not taken, leaves a line in the session's log.
    const auto log = [this](const QString& line) { link.log(line); };
    presetModel.log = log;
    // Between the frames of a download or file load the socket's and the operator's events
    // are taken, so a closed link or a Cancel is seen before the next frame.
    engine.processEvents = [] { QCoreApplication::processEvents(); };

    ReplyHandler::ShellHooks shell;
    shell.updateMeters = [this](const std::vector<uint8_t>& payload) {
        emit metersReceived(payload);
    };
    shell.showDeviceOnline = [this](int unit) { emit deviceOnline(unit); };
    shell.processPendingEvents = [this] {
        if (processPendingEvents) processPendingEvents();
    };
    shell.applyToEditor = [this] { emit stateLoaded(); };
    shell.recallBlock = [this](const LCmd& answer) {
        if (hasModel()) engine.OnRecallBlock(answer.payload);
    };
    shell.uploadBlock = [this](const LCmd& answer) {
        if (hasModel()) engine.OnUploadBlock(answer.payload);
    };
    handler = std::make_unique<ReplyHandler>(
        link, ReplyModelHooks([this] { return xover.get(); }, log), std::move(shell));
    link.setFrameHandler(
        [this](const std::vector<uint8_t>& frame) { handler->OnRecComplete(frame); });
}

UnitOwner::~UnitOwner() {
    // No frame may reach the handler while the members go.
    link.setFrameHandler(nullptr);
}

void UnitOwner::FreeModel() {
    editPath.setModel(nullptr);
    xover.reset();
}
