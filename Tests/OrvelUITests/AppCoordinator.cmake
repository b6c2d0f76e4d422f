target_sources(OrvelUITests PRIVATE
  AppHarness.h AppHarness.cpp
  AppCoordinatorTests.cpp
  AppCoordinatorActionsTests.cpp)
