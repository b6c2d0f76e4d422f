// The entry of the desktop calendar module (DesktopCalendarModule.h): the only symbol the module
// exports.

#include "Platform/EventStore/DesktopCalendarModule.h"
#include "Platform/EventStore/EvolutionEventStore.h"

extern "C" __attribute__((visibility("default"))) orvel::EventStore*
orvelMakeEvolutionEventStore() {
    return new orvel::EvolutionEventStore();
}
