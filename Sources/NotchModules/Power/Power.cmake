# The charger watcher, an activity source rather than a module.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PowerWatcher.h ${CMAKE_CURRENT_LIST_DIR}/PowerWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PowerRegistration.h ${CMAKE_CURRENT_LIST_DIR}/PowerRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformPowerSources)
