target_sources(OrvelUITests PRIVATE
  ModelHarness.h ModelHarness.cpp
  MeetingModelTests.cpp
  MeetingModelUsageTests.cpp)
