/*
 * Offers one action that calls the notch's keep-awake hook and, given a controller, reports
 * whether that is active.
 */
#include "OrvelUI/Actions/AwakeActions.h"

#include "AwakeKit/AwakeController.h"
#include "OrvelBase/Logging.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

ActionSource awakeActions(const NotchModules& notch, std::shared_ptr<AwakeController> keepAwake) {
    return [&notch, keepAwake] {
        std::function<QVariant()> state;
        // Without a controller `state` stays empty, so the action is described as having no state,
        // not as switched off.
        if (keepAwake) {
            state = [keepAwake] { return QVariant(keepAwake->isActive()); };
        }
        return ActionList{{.name = QStringLiteral("toggleAwake"),
                           .state = std::move(state),
                           .activate = [&notch](const QVariant&) -> ActionResult {
                               // Looked up at each run through the reference, so a hook set after
                               // the source was made is found.
                               if (notch.hooks.toggleAwake) {
                                   notch.hooks.toggleAwake();
                               } else {
                                   qCInfo(lcApp) << "uyanık tutma henüz yok";
                               }
                               return {};
                           }}};
    };
}

} // namespace orvel
