#pragma once

#include "Lxover.h"
#include "ReplyHandler.h"

#include <QString>

#include <functional>

// What the reply handling does to the unit's model, for every program that talks to a unit
// (the editor and the command-line tool): the stored-preset table, the current preset
// number and the state blocks of the connect sequence, each value held to its range as it
// enters (UnitIntake) with a log line for each one moved. model returns nullptr once the
// model is gone; replies are then ignored.
ReplyHandler::ModelHooks ReplyModelHooks(std::function<LXover*()> model,
                                         std::function<void(const QString&)> log);
