#pragma once

#include <QString>

#include <functional>
#include <string_view>

namespace orvel::usage {

// Sends one usage event of the interface by its event name ("join_tapped"), without
// parameters, synchronously on the caller's thread. The names are the usage vocabulary's raw
// values. Until the process-wide usage reporter exists, events go to the hook below (none by
// default, so nothing is sent).
void send(std::string_view eventName);

// Replaces the receiver of sent events; an empty function restores the default. Start-up and
// tests only.
void setHook(std::function<void(const QString& eventName)> hook);

} // namespace orvel::usage
