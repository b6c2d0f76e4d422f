target_sources(OrvelCore PRIVATE
  Enumeration.h Hashing.h
  MeetingEvent.h MeetingEvent.cpp
  EventFilter.h EventFilter.cpp
  Internal/EventIdentity.h Internal/EventIdentity.cpp
  Internal/TextLookup.h Internal/TextLookup.cpp
  Countdown.h Countdown.cpp
  CountdownTicker.h CountdownTicker.cpp
  MenuBarText.h MenuBarText.cpp
  MeetingBand.h MeetingBand.cpp
  InterfaceLanguage.h InterfaceLanguage.cpp
)
