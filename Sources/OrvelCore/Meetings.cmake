target_sources(OrvelCore PRIVATE
  Enumeration.h Hashing.h
  MeetingEvent.h MeetingEvent.cpp
)
