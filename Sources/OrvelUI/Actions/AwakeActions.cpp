#include "OrvelUI/Actions/AwakeActions.h"

#include "AwakeKit/AwakeController.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

ActionSource awakeActions(const NotchModules& notch, std::shared_ptr<AwakeController> keepAwake) {
    return [&notch, keepAwake] {
        std::function<QVariant()> state;
        if (keepAwake) {
            state = [keepAwake] { return QVariant(keepAwake->isActive()); };
        }
        return ActionList{{QStringLiteral("toggleAwake"),
                           {},
                           false,
                           std::move(state),
                           [&notch](const QVariant&) -> ActionResult {
                               notch.awake->toggleAwake();
                               return {};
                           },
                           std::nullopt}};
    };
}

} // namespace orvel
