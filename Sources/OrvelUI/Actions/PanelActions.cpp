/*
 * Builds the tray panel's two actions as a list made afresh each time the returned source is
 * called. Both ask the context for the tray item when they run, not when the list is built, so
 * they act on the item that exists at that moment and answer with an error when there is none. The
 * source and its actions hold the context by reference, so it must outlive them.
 */
#include "OrvelUI/Actions/PanelActions.h"

#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"

namespace orvel {

ActionSource panelActions(ActionContext& context) {
    return [&context] {
        ActionList actions;
        actions.push_back({.name = QStringLiteral("togglePanel"),
                           .activate = [&context](const QVariant&) -> ActionResult {
                               StatusItemController* item = context.statusItem();
                               if (item == nullptr) {
                                   return actionUnavailable(QStringLiteral("no tray item"));
                               }
                               item->togglePanelFromShortcut();
                               return {};
                           }});
        actions.push_back({.name = QStringLiteral("openPanel"),
                           .activate = [&context](const QVariant&) -> ActionResult {
                               StatusItemController* item = context.statusItem();
                               if (item == nullptr) {
                                   return actionUnavailable(QStringLiteral("no tray item"));
                               }
                               // Running this on a panel already shown changes nothing and still
                               // succeeds, so repeated runs leave it open, where the toggle above
                               // would close it.
                               if (!item->isPanelShown()) {
                                   item->openPanelInternal();
                               }
                               return {};
                           },
                           .startVariable = StartVariable{.name = "ORVEL_DEBUG_PANEL",
                                                          .read = StartVariable::presence(),
                                                          .delay = 1,
                                                          .needsStatusItem = true}});
        return actions;
    };
}

} // namespace orvel
