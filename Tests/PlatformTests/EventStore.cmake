# The event store: the iCalendar store against real files in a temporary home.
target_sources(PlatformTests PRIVATE
  EventStore/CalendarFolderFixture.h
  EventStore/ICalendarReadingTests.cpp
  EventStore/ICalendarWritingTests.cpp
  EventStore/CalendarFolderWatchTests.cpp
)
target_link_libraries(PlatformTests PRIVATE PlatformEventStore)
