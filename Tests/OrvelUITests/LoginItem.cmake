target_sources(OrvelUITests PRIVATE LoginItemTests.cpp)
