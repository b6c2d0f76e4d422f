#pragma once

#include "NotchKit/NotchModuleRegistration.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvel {

class DesktopFocus;

// The Focus module reading the do-not-disturb state of `focus` (the session's in the
// application); its settings pill opens the desktop's notification settings where the desktop
// has a settings program for them.
[[nodiscard]] NotchModuleFactory focusModuleFactory(std::shared_ptr<DesktopFocus> focus);

// The program and arguments that open the desktop's notification settings, from the programs
// `isInstalled` finds; none when the desktop has none.
[[nodiscard]] std::optional<std::pair<QString, QStringList>>
notificationSettingsCommand(const std::function<bool(const QString& program)>& isInstalled);

} // namespace orvel
