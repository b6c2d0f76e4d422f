# The countdown with its pomodoro rounds, keep-awake session and pane.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TimerModule.h ${CMAKE_CURRENT_LIST_DIR}/TimerModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/TimerFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerViews.h ${CMAKE_CURRENT_LIST_DIR}/TimerViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerRegistration.h ${CMAKE_CURRENT_LIST_DIR}/TimerRegistration.cpp
)
