target_sources(OrvelUI PRIVATE
  MeetingModel.h MeetingModel.cpp
  CalendarColor.h CalendarColor.cpp
)
target_link_libraries(OrvelUI PUBLIC CalendarKit MeetingLinks SystemEvents)
