# The Bluetooth module over the in-process centre and over BlueZ on a private bus.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BluetoothModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BluetoothRegistrationTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE PlatformBluetooth TestPeers)
