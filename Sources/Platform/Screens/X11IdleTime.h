#pragma once

#include <QByteArray>

#include <optional>

namespace orvel {

// Seconds since the user last used the keyboard or the pointer, from the X screen-saver
// extension of the server named by DISPLAY (or `displayName`), through a connection of its own
// so that it may run on any thread. Nothing when there is no server or no such extension.
[[nodiscard]] std::optional<double> readX11IdleSeconds(const QByteArray& displayName = {});

} // namespace orvel
