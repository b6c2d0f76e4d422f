# The Bluetooth module over BlueZ.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BluetoothModule.h ${CMAKE_CURRENT_LIST_DIR}/BluetoothModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BluetoothViews.h ${CMAKE_CURRENT_LIST_DIR}/BluetoothViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BluetoothRegistration.h ${CMAKE_CURRENT_LIST_DIR}/BluetoothRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformBluetooth)
