target_sources(OrvelCoreTests PRIVATE CodingTests.cpp)
