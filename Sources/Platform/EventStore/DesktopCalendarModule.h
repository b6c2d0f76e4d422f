#pragma once

#include "OrvelBase/LoadableModule.h"
#include "Platform/EventStore/EventStore.h"

#include <memory>

namespace orvel {

// The desktop calendar service's store (EvolutionEventStore) is built as a loadable module of its
// own, so that the service's client libraries (libecal, libedataserver, camel and theirs, some
// megabytes) are opened only when the service is there and a calendar is read: never for the
// demo calendar, nor on a desktop without the service.
namespace DesktopCalendarModule {

// The module's name and its entry: `EventStore* orvelMakeEvolutionEventStore()`, a store with
// the default options, owned by the caller.
inline constexpr auto name = "orvel-desktop-calendar";
inline constexpr auto entry = "orvelMakeEvolutionEventStore";
using Entry = EventStore* (*)();

// Whether the service's source registry is running on the session bus or can be started by it.
// Asked on a connection of its own, so that it follows the bus address of the moment.
[[nodiscard]] bool isServiceOffered();

// The service's store from the module in `folders`; null with one log line when the service is
// not offered or the module cannot be opened (the store then has no calendars, as without the
// service).
[[nodiscard]] std::shared_ptr<EventStore> open(const QStringList& folders);
[[nodiscard]] std::shared_ptr<EventStore> open();

// A store that opens the module on its first use (a LazyEventStore).
[[nodiscard]] std::shared_ptr<EventStore> lazyStore();

} // namespace DesktopCalendarModule

} // namespace orvel
