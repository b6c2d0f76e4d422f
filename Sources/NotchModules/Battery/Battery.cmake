# The battery module over the battery source of the system metrics.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BatteryModule.h ${CMAKE_CURRENT_LIST_DIR}/BatteryModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatteryRegistration.h ${CMAKE_CURRENT_LIST_DIR}/BatteryRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC SystemMetrics)
