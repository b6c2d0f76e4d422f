/*
 * Wraps the caller's callback as one action; the source keeps its own copy and each action it
 * builds another, so a list stays usable after the source that made it is gone.
 */
#include "OrvelUI/Actions/SettingsActions.h"

namespace orvel {

ActionSource settingsActions(std::function<void()> openSettings) {
    return [openSettings = std::move(openSettings)] {
        return ActionList{{.name = QStringLiteral("openSettings"),
                           .activate = [openSettings](const QVariant&) -> ActionResult {
                               if (!openSettings) {
                                   return actionUnavailable(QStringLiteral("no settings window"));
                               }
                               openSettings();
                               return {};
                           }}};
    };
}

} // namespace orvel
