# The screenshot module.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CaptureModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaptureRegistrationTests.cpp
)
# The module over the desktop portal: a stand-in portal on a private session bus.
target_sources(NotchModulesTests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CapturePortalTests.cpp)
target_link_libraries(NotchModulesTests PRIVATE TestPeers)
