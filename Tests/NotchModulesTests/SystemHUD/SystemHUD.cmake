# The system display.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SystemHUDModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemHUDRegistrationTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE TestPeers)
