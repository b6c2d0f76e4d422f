# The weather module over the location and forecast services.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WeatherModule.h ${CMAKE_CURRENT_LIST_DIR}/WeatherModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WeatherViews.h ${CMAKE_CURRENT_LIST_DIR}/WeatherViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WeatherRegistration.h ${CMAKE_CURRENT_LIST_DIR}/WeatherRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformWeather)
