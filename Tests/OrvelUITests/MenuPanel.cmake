target_sources(OrvelUITests PRIVATE
  MenuFreshnessTests.cpp
  MeetingRowTests.cpp
  MenuPanelTests.cpp)
