#pragma once

#include <QString>

#include <functional>
#include <string_view>

namespace orvel::usage {

// Usage events by name, for callers written before the usage vocabulary (OrvelCore/Usage.h)
// existed; new code calls Usage::send with a UsageEvent.

// Sends the event named `eventName` ("join_tapped") to the hook when one is set, otherwise to
// the process-wide reporter; an unknown name is dropped.
void send(std::string_view eventName);

// Replaces the receiver of events sent through this function; an empty function restores the
// process-wide reporter. Start-up and tests only.
void setHook(std::function<void(const QString& eventName)> hook);

} // namespace orvel::usage
