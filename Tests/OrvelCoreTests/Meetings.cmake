target_sources(OrvelCoreTests PRIVATE
  MeetingEventTests.cpp
  MeetingFixtures.h
  MeetingSelectionTests.cpp
  CountdownTests.cpp
  CountdownTickerTests.cpp
  MenuBarTextTests.cpp
  InterfaceLanguageTests.cpp
  MeetingsNonFiniteTests.cpp
)
