# The system display, weather and charger modules.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ModuleLiveView.h ${CMAKE_CURRENT_LIST_DIR}/ModuleLiveView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PowerWatcher.h ${CMAKE_CURRENT_LIST_DIR}/PowerWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemHUDModule.h ${CMAKE_CURRENT_LIST_DIR}/SystemHUDModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WeatherModule.h ${CMAKE_CURRENT_LIST_DIR}/WeatherModule.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformPowerSources PlatformHotKeys PlatformBacklight
  PlatformAudioDevices PlatformWeather)
