target_sources(OrvelUITests PRIVATE
  StatusItemControllerTests.cpp
  StatusItemAppearanceTests.cpp)
