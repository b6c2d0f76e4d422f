# The user's calendar database: the interface, an in-memory store for tests and the Linux store
# on iCalendar files read through libical.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)

add_library(PlatformEventStore STATIC
  EventStore/EventStore.h EventStore/EventStore.cpp
  EventStore/InMemoryEventStore.h EventStore/InMemoryEventStore.cpp
  EventStore/ICalendarEventStore.h EventStore/ICalendarEventStore.cpp
  EventStore/ICalendarFiles.h EventStore/ICalendarFiles.cpp
  EventStore/ICalendarTime.h EventStore/ICalendarTime.cpp
  EventStore/ICalendarExpansion.h EventStore/ICalendarExpansion.cpp
  EventStore/ICalendarMapping.h EventStore/ICalendarMapping.cpp
  EventStore/ICalendarWriting.h EventStore/ICalendarWriting.cpp
  EventStore/CalendarFolderWatcher.h EventStore/CalendarFolderWatcher.cpp
)
target_include_directories(PlatformEventStore PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
# QtGui only for CSS colour names (QColor needs no GUI application object).
target_link_libraries(PlatformEventStore
  PUBLIC Qt6::Core PlatformCore OrvelCore
  PRIVATE Qt6::Gui PkgConfig::LIBICAL orvel_warnings)
