# The timer on virtual time and its pane (pictures of each state go to the build folder).
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TimerModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerViewTests.cpp
)
