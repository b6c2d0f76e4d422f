#include "OrvelUI/Actions/MenuBarActions.h"

#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

ActionSource menuBarActions(ActionContext& context, const NotchModules& notch) {
    return [&context, &notch] {
        return ActionList{
            {.name = QStringLiteral("menuBar"),
             .parameterType = QStringLiteral("b"),
             .activate = [&context, &notch](const QVariant& parameter) -> ActionResult {
                 MenuBarSeparator& menuBar = *notch.menuBar;
                 menuBar.setMenuBarSeparatorEnabled(true);
                 if (parameter.toBool()) {
                     menuBar.collapseMenuBar();
                 }
                 context.after(2, [&notch] { notch.menuBar->dumpMenuBarDiagnostics(); });
                 return {};
             },
             .startVariable = StartVariable{.name = "ORVEL_DEBUG_MENUBAR",
                                            .read = StartVariable::flag("collapsed"),
                                            .delay = 1,
                                            .needsStatusItem = true}}};
    };
}

} // namespace orvel
