# What the user is concentrating on: the desktop's do-not-disturb state (the notification
# service's Inhibited property) and whether the window in front is full screen (X11 hints).
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

add_library(PlatformFocus STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FocusStatus.h ${CMAKE_CURRENT_LIST_DIR}/FocusStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FullScreenWindow.h ${CMAKE_CURRENT_LIST_DIR}/FullScreenWindow.cpp
)
target_include_directories(PlatformFocus PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformFocus PUBLIC Qt6::Core Qt6::DBus PRIVATE PkgConfig::XCB orvel_warnings)
