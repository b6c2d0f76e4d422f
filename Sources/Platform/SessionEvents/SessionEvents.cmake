# Session notifications: sleep and wake, the session, the clock, the time zone, the day, screens.
add_library(PlatformSessionEvents STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SessionEventCenter.h ${CMAKE_CURRENT_LIST_DIR}/SessionEventCenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DayChangeTimer.h ${CMAKE_CURRENT_LIST_DIR}/DayChangeTimer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClockChangeWatcher.h ${CMAKE_CURRENT_LIST_DIR}/ClockChangeWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogindWatcher.h ${CMAKE_CURRENT_LIST_DIR}/LogindWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeZoneWatcher.h ${CMAKE_CURRENT_LIST_DIR}/TimeZoneWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenChangeWatcher.h ${CMAKE_CURRENT_LIST_DIR}/ScreenChangeWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinuxSessionEventCenter.h ${CMAKE_CURRENT_LIST_DIR}/LinuxSessionEventCenter.cpp
)
target_include_directories(PlatformSessionEvents PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformSessionEvents PUBLIC Qt6::Core Qt6::DBus Qt6::Gui PlatformCore
  PRIVATE orvel_warnings)
