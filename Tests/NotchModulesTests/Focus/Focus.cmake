# The Focus module, alone and over the session's switches on a private bus.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FocusFollowingTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FocusModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FocusRegistrationTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE PlatformFocus TestPeers)
