# Local notifications: categories with actions, delayed requests kept by our own scheduling, the
# pending list, and a delegate for presentation and the user's answers. The Linux side talks to
# the desktop's notification service over D-Bus; tests use the in-memory centre.
add_library(PlatformUserNotifications STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UserNotificationCenter.h ${CMAKE_CURRENT_LIST_DIR}/UserNotificationCenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScheduledNotificationCenter.h ${CMAKE_CURRENT_LIST_DIR}/ScheduledNotificationCenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InProcessNotificationCenter.h ${CMAKE_CURRENT_LIST_DIR}/InProcessNotificationCenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FreedesktopNotificationCenter.h ${CMAKE_CURRENT_LIST_DIR}/FreedesktopNotificationCenter.cpp
)
target_include_directories(PlatformUserNotifications PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformUserNotifications PUBLIC PlatformCore OrvelCore Qt6::Core Qt6::DBus
  PRIVATE orvel_warnings)
