# The application's tray item: the seam, an in-process item for tests, and on Linux a
# StatusNotifierItem on the session bus with the XEmbed tray icon as the fallback.
add_library(PlatformStatusItem STATIC
  StatusItem/StatusItem.h StatusItem/StatusItem.cpp
  StatusItem/StatusNotifierTypes.h StatusItem/StatusNotifierTypes.cpp
  StatusItem/StatusNotifierItem.h StatusItem/StatusNotifierItemAdaptor.h
  StatusItem/StatusNotifierItem.cpp
  StatusItem/TrayIconStatusItem.h StatusItem/TrayIconStatusItem.cpp
  StatusItem/SystemStatusItem.h StatusItem/SystemStatusItem.cpp
)
target_include_directories(PlatformStatusItem PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformStatusItem PUBLIC Qt6::Core Qt6::Gui Qt6::DBus PRIVATE Qt6::Widgets orvel_warnings)
