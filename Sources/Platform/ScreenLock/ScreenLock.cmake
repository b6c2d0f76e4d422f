# Whether the session's screen is locked: the screen saver service on the session bus, logind's
# LockedHint as the fallback.
add_library(PlatformScreenLock STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ScreenLock.h ${CMAKE_CURRENT_LIST_DIR}/ScreenLock.cpp)
target_include_directories(PlatformScreenLock PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformScreenLock PUBLIC Qt6::Core Qt6::DBus PRIVATE orvel_warnings)
