# The Focus module.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FocusModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FocusRegistrationTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE PlatformFocus)
