# Tests of the Focus, Bluetooth and downloads modules.
target_sources(NotchModulesTests PRIVATE
  BluetoothModuleTests.cpp
  DownloadsWatcherTests.cpp
  FocusModuleTests.cpp)
target_link_libraries(NotchModulesTests PRIVATE PlatformBluetooth TestPeers)
