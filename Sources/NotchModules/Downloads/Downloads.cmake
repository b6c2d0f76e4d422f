# The downloads watcher, an activity source rather than a module.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DownloadsWatcher.h ${CMAKE_CURRENT_LIST_DIR}/DownloadsWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DownloadsRegistration.h ${CMAKE_CURRENT_LIST_DIR}/DownloadsRegistration.cpp
)
