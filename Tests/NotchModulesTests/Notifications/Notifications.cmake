# The notifications module: its behaviour on virtual time and its pane.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NotificationsModuleTests.cpp
)
