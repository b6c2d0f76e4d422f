# The downloads watcher on real files in temporary folders.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DownloadsWatcherTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DownloadsRegistrationTests.cpp
)
