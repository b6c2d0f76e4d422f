# Starting the application at login: the service-manager seam, an in-process implementation for
# tests and the XDG autostart entry on Linux.
add_library(PlatformLoginItem STATIC
  LoginItem/LoginService.h LoginItem/LoginService.cpp
  LoginItem/XdgAutostartLoginService.h LoginItem/XdgAutostartLoginService.cpp
)
target_include_directories(PlatformLoginItem PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformLoginItem PUBLIC Qt6::Core PRIVATE orvel_warnings)
