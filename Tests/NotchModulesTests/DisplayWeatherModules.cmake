# Tests of the system display, weather and charger modules.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PowerWatcherTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemHUDModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WeatherModuleTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE TestPeers)
