# Tests of the notifications and timer modules: their behaviour on virtual time and their views
# (pictures of both panes in each state go to the build folder).
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TimerModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerViewTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationsModuleTests.cpp)
