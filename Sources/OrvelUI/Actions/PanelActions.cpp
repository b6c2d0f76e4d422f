#include "OrvelUI/Actions/PanelActions.h"

#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"

namespace orvel {

ActionSource panelActions(ActionContext& context) {
    return [&context] {
        ActionList actions;
        actions.push_back({QStringLiteral("togglePanel"),
                           {},
                           false,
                           {},
                           [&context](const QVariant&) -> ActionResult {
                               StatusItemController* item = context.statusItem();
                               if (item == nullptr) {
                                   return actionUnavailable(QStringLiteral("no tray item"));
                               }
                               item->togglePanelFromShortcut();
                               return {};
                           },
                           std::nullopt});
        actions.push_back({QStringLiteral("openPanel"),
                           {},
                           false,
                           {},
                           [&context](const QVariant&) -> ActionResult {
                               StatusItemController* item = context.statusItem();
                               if (item == nullptr) {
                                   return actionUnavailable(QStringLiteral("no tray item"));
                               }
                               if (!item->isPanelShown()) {
                                   item->openPanelInternal();
                               }
                               return {};
                           },
                           StartVariable{"ORVEL_DEBUG_PANEL", StartVariable::presence(), 1, true}});
        return actions;
    };
}

} // namespace orvel
