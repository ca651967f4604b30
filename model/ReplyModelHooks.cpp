/*
 * Builds the reply handler's model hooks as closures that call model() again on every reply, so
 * each hook does nothing once it yields nullptr; the preset-number and state-block hooks pass
 * their values through UnitIntake and hand each returned line to log, when a log is given.
 */
#include "ReplyModelHooks.h"

#include "UnitIntake.h"

ReplyHandler::ModelHooks ReplyModelHooks(std::function<LXover*()> model,
                                         std::function<void(const QString&)> log) {
    auto withModel = [model](auto&& f) {
        if (LXover* m = model()) f(*m);
    };
    auto logAll = [log](const QStringList& lines) {
        if (log)
            for (const QString& line : lines)
                log(line);
    };
    ReplyHandler::ModelHooks hooks;
    hooks.clearStoredCount = [withModel] { withModel([](LXover& m) { m.storedCount = 0; }); };
    hooks.applyPresetFlagsPage = [withModel](const std::vector<uint8_t>& page) {
        withModel([&page](LXover& m) { m.ApplyPresetFlagsPage(page); });
    };
    hooks.setPresetNumber = [withModel, logAll](int n) {
        withModel([&](LXover& m) { logAll(UnitIntake::TakePresetNumber(m, n)); });
    };
    hooks.takeStateBlock = [withModel, logAll](const std::vector<uint8_t>& payload) {
        withModel([&](LXover& m) { logAll(UnitIntake::TakeStateBlock(m, payload, true)); });
    };
    return hooks;
}
