// zendrio-cli fit: the fit is made with the parameters of a single-preset file (no unit
// needed) or of the unit, printed, and with --apply its free bands are sent as set sends
// parameters: planned against the unit's model, refused whole when a value cannot be sent, and
// each change bracketed and paced through the owner's edit path.
#include "CliTool.h"

#include "FitCommand.h"

int CliTool::fit(const QStringList& words, const Target& target) {
    FitCommand command;
    const QString problem = command.Parse(words);
    if (!problem.isEmpty()) return fail(BadInput, problem);
    const bool needsUnit = !command.usesFile() || command.applies();
    if (needsUnit && !connectUnit(target)) return fail(UnitFailed, offlineReason);
    const auto leave = [&](int code) {
        if (needsUnit) session.GoOffline();
        return code;
    };
    const FitResult result = command.Run(command.usesFile() ? command.fileParameters() : model);
    if (!result.ok) return leave(fail(BadInput, QStringLiteral("fit: ") + result.message));
    command.Print(result, out);
    if (!command.applies()) return leave(Done);
    const UnitSettings::Plan plan = UnitSettings::PlanChanges(model, command.Wanted(result));
    if (!plan.ok)
        return leave(
            failAll(BadInput, plan.errors + QStringList{QStringLiteral("nothing was sent")}));
    // A fit's bands are checked against the loudspeaker protection like any change; its
    // rises are the fit's answer, not a typed value, and are not asked about.
    return leave(sendChanges(plan, true, !command.json()));
}
