// zendrio-cli fit: the fit is made with the parameters of a single-preset file (no unit
// needed) or of the unit, an output's boosts bounded by its loudspeaker protection, printed,
// and with --apply its free bands are sent as set sends parameters: planned against the unit's
// model, refused whole when a value breaks the protection or a band's gain would rise more than
// 6 dB at once (unless --allow-jump), and each change bracketed and paced through the owner's
// edit path.
#include "CliTool.h"

#include "FitCommand.h"

int CliTool::fit(const QStringList& given, const Target& target) {
    QStringList words = given;
    const bool jumpAllowed = takeAllowJump(words);
    FitCommand command;
    const QString problem = command.Parse(words);
    if (!problem.isEmpty()) return fail(BadInput, problem);
    if (jumpAllowed && !command.applies())
        return fail(BadInput, QStringLiteral("fit: --allow-jump goes with --apply"));
    command.Protect(unit.protection());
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
    // As set: a band whose gain would rise more than 6 dB at once is refused unless
    // --allow-jump was given, as is whatever breaks the loudspeaker protection.
    return leave(sendChanges(plan, jumpAllowed, !command.json()));
}
