# The screenshot module.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CaptureModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaptureRegistrationTests.cpp
)
