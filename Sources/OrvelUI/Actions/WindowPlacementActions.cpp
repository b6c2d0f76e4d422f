/*
 * Turns a table of shortcut and zone pairs into one action each, all running through the same
 * helper. The window module is looked up at each run, so a hook set after the list was built is
 * still used. The notch modules are held by reference and must outlive the source and its actions.
 */
#include "OrvelUI/Actions/WindowPlacementActions.h"

#include "OrvelBase/Logging.h"
#include "OrvelCore/Usage.h"
#include "SubsystemSeams/NotchSeams.h"
#include "SubsystemSeams/ShortcutVocabulary.h"

#include <utility>

namespace orvel {

namespace {

// The one place that ties a shortcut to its zone; the loop below makes an action for each row.
constexpr std::pair<ShortcutAction, WindowZone> placements[] = {
    {ShortcutAction::windowLeftHalf, WindowZone::left},
    {ShortcutAction::windowRightHalf, WindowZone::right},
    {ShortcutAction::windowTopHalf, WindowZone::top},
    {ShortcutAction::windowBottomHalf, WindowZone::bottom},
    {ShortcutAction::windowFullScreen, WindowZone::full},
    {ShortcutAction::windowCenter, WindowZone::center},
};

// Through the window module; without one every placement fails with a log line.
bool placeWindow(const NotchModules& notch, WindowZone zone) {
    if (!notch.hooks.placeWindow) {
        qCInfo(lcApp) << "pencere yerleştirme henüz yok";
        return false;
    }
    return notch.hooks.placeWindow(zone);
}

} // namespace

ActionSource windowPlacementActions(const NotchModules& notch) {
    return [&notch] {
        ActionList actions;
        for (const auto& [action, zone] : placements) {
            // The name is the shortcut's raw enum string, so the two cannot drift apart.
            actions.push_back({.name = QString::fromLatin1(EnumCases<ShortcutAction>::raw(action)),
                               .activate = [&notch, zone](const QVariant&) -> ActionResult {
                                   // Counted before the attempt, so a placement that fails is
                                   // counted too.
                                   Usage::send(UsageEvent::windowTiledByShortcut);
                                   // A missing hook and a refusal by the hook both give false, and
                                   // so the same error for the caller; only the missing hook is
                                   // logged here.
                                   if (!placeWindow(notch, zone)) {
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
