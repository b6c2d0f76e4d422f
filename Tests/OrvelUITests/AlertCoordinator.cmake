target_sources(OrvelUITests PRIVATE
  AlertHarness.h AlertHarness.cpp
  AlertCoordinatorTests.cpp)
