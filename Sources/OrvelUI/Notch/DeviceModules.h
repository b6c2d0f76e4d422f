#pragma once

// The Focus, Bluetooth and downloads notch modules as the application wires them: the Focus
// module over the session's do-not-disturb state with the desktop's notification settings,
// the Bluetooth module over BlueZ on the system bus, and the downloads watcher that feeds the
// activity band.

#include "OrvelUI/Notch/NotchCoordinator.h"

#include <QString>

#include <optional>

namespace orvel {

// The Focus module reading the session's do-not-disturb state; its settings pill opens the
// desktop's notification settings where the desktop has a settings program for them.
[[nodiscard]] NotchModuleFactory focusModuleFactory();

// The Bluetooth module over its own view of BlueZ on the system bus.
[[nodiscard]] NotchModuleFactory bluetoothModuleFactory();

// The downloads watcher over `directory` (the desktop's download folder when none): every new
// entry is published as an activity and a partial one that goes away is withdrawn.
[[nodiscard]] NotchActivitySourceFactory
downloadsWatcherFactory(std::optional<QString> directory = std::nullopt);

// The program and arguments that open the desktop's notification settings, from the programs
// `isInstalled` finds; none when the desktop has none.
[[nodiscard]] std::optional<std::pair<QString, QStringList>>
notificationSettingsCommand(const std::function<bool(const QString& program)>& isInstalled);

} // namespace orvel
