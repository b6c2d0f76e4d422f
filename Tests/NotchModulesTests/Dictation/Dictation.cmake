# The dictation module.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DictationModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DictationRegistrationTests.cpp
)
