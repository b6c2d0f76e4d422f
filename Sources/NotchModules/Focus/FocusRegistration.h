#pragma once

#include "NotchModules/NotchModuleRegistration.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace orvel {

// The Focus module reading the session's do-not-disturb state; its settings pill opens the
// desktop's notification settings where the desktop has a settings program for them.
[[nodiscard]] NotchModuleFactory focusModuleFactory();

// The program and arguments that open the desktop's notification settings, from the programs
// `isInstalled` finds; none when the desktop has none.
[[nodiscard]] std::optional<std::pair<QString, QStringList>>
notificationSettingsCommand(const std::function<bool(const QString& program)>& isInstalled);

} // namespace orvel
