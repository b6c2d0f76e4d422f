/*
 * Offers one action that switches the menu-bar separator on through the notch's hooks, optionally
 * collapses it, and schedules a diagnostic dump on the shared context.
 */
#include "OrvelUI/Actions/MenuBarActions.h"

#include "OrvelBase/Logging.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

ActionSource menuBarActions(ActionContext& context, const NotchModules& notch) {
    return [&context, &notch] {
        return ActionList{
            {.name = QStringLiteral("menuBar"),
             .parameterType = QStringLiteral("b"),
             .activate = [&context, &notch](const QVariant& parameter) -> ActionResult {
                 // Without the hooks the action logs and counts as done, so the caller gets no
                 // failure.
                 if (!notch.hooks.menuBar) {
                     qCInfo(lcApp) << "tepsi ayırıcısı henüz yok";
                     return {};
                 }
                 const NotchMenuBarHooks& menuBar = *notch.hooks.menuBar;
                 // The separator is switched on for either value, and before collapse(); false
                 // only leaves out the collapse.
                 menuBar.setSeparatorEnabled(true);
                 if (parameter.toBool()) {
                     menuBar.collapse();
                 }
                 // Counted from this run: with the start variable's own delay of 1, the dump comes
                 // about 3 seconds after start.
                 context.after(2, [&notch] { notch.hooks.menuBar->dumpDiagnostics(); });
                 return {};
             },
             .startVariable = StartVariable{.name = "ORVEL_DEBUG_MENUBAR",
                                            .read = StartVariable::flag("collapsed"),
                                            .delay = 1,
                                            .needsStatusItem = true}}};
    };
}

} // namespace orvel
