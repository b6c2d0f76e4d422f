# The window placement module.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WindowModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowRegistrationTests.cpp
)
