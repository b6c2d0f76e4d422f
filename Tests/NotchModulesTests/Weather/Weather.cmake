# The weather module.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WeatherModuleTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE TestPeers)
