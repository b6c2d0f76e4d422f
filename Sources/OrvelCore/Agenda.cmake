target_sources(OrvelCore PRIVATE
  Calendar.h Calendar.cpp
  AttendeeSummary.h AttendeeSummary.cpp
  DayGrouping.h DayGrouping.cpp
  DayAgenda.h DayAgenda.cpp
)
