# The notch's own notices with their band and pane.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NotificationsModule.h ${CMAKE_CURRENT_LIST_DIR}/NotificationsModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationsFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/NotificationsFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationBandView.h ${CMAKE_CURRENT_LIST_DIR}/NotificationBandView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationsRegistration.h ${CMAKE_CURRENT_LIST_DIR}/NotificationsRegistration.cpp
)
