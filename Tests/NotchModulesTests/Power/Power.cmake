# The charger watcher.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PowerWatcherTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE TestPeers)
