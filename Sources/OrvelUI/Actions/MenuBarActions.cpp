#include "OrvelUI/Actions/MenuBarActions.h"

#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

ActionSource menuBarActions(ActionContext& context, const NotchModules& notch) {
    return [&context, &notch] {
        return ActionList{
            {QStringLiteral("menuBar"),
             QStringLiteral("b"),
             false,
             {},
             [&context, &notch](const QVariant& parameter) -> ActionResult {
                 MenuBarSeparator& menuBar = *notch.menuBar;
                 menuBar.setMenuBarSeparatorEnabled(true);
                 if (parameter.toBool()) {
                     menuBar.collapseMenuBar();
                 }
                 context.after(2, [&notch] { notch.menuBar->dumpMenuBarDiagnostics(); });
                 return {};
             },
             StartVariable{"ORVEL_DEBUG_MENUBAR", StartVariable::flag("collapsed"), 1, true}}};
    };
}

} // namespace orvel
