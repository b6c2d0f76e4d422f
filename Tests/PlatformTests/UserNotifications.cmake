include(${CMAKE_CURRENT_LIST_DIR}/TestPeers/TestPeers.cmake)
target_sources(PlatformTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UserNotifications/ScheduledNotificationCenterTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserNotifications/FreedesktopNotificationCenterTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserNotifications/RecordingDelegate.h)
target_link_libraries(PlatformTests PRIVATE PlatformUserNotifications PlatformTestPeers)
