# The keep-awake module and its registration.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AwakeNotchModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AwakeRegistrationTests.cpp
)
