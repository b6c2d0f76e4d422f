#include "OrvelUI/Actions/WindowPlacementActions.h"

#include "OrvelCore/Usage.h"
#include "SubsystemSeams/NotchSeams.h"

#include <utility>

namespace orvel {

namespace {

constexpr std::pair<ShortcutAction, WindowZone> placements[] = {
    {ShortcutAction::windowLeftHalf, WindowZone::left},
    {ShortcutAction::windowRightHalf, WindowZone::right},
    {ShortcutAction::windowTopHalf, WindowZone::top},
    {ShortcutAction::windowBottomHalf, WindowZone::bottom},
    {ShortcutAction::windowFullScreen, WindowZone::full},
    {ShortcutAction::windowCenter, WindowZone::center},
};

} // namespace

ActionSource windowPlacementActions(const NotchModules& notch) {
    return [&notch] {
        ActionList actions;
        for (const auto& [action, zone] : placements) {
            actions.push_back({.name = QString::fromLatin1(EnumCases<ShortcutAction>::raw(action)),
                               .activate = [&notch, zone](const QVariant&) -> ActionResult {
                                   Usage::send(UsageEvent::windowTiledByShortcut);
                                   if (!notch.windowPlacement->placeWindow(zone)) {
                                       return actionUnavailable(
                                           QStringLiteral("the window in front was not placed"));
                                   }
                                   return {};
                               }});
        }
        return actions;
    };
}

} // namespace orvel
