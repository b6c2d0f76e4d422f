# The notifications and timer modules: the notch's own notices with their band and pane, and the
# countdown with its pomodoro rounds, keep-awake session and pane.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NotchNotification.h
  ${CMAKE_CURRENT_LIST_DIR}/NotificationsModule.h ${CMAKE_CURRENT_LIST_DIR}/NotificationsModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationsFocusedView.h
  ${CMAKE_CURRENT_LIST_DIR}/NotificationsFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerModule.h ${CMAKE_CURRENT_LIST_DIR}/TimerModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/TimerFocusedView.cpp
)
