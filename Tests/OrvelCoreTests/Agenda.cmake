target_sources(OrvelCoreTests PRIVATE
  CalendarTests.cpp
  AttendeeSummaryTests.cpp
  DayGroupingTests.cpp
  DayAgendaTests.cpp
)
