# The Focus, Bluetooth and downloads modules.
target_sources(NotchModules PRIVATE
  BluetoothModule.h BluetoothModule.cpp
  DownloadsWatcher.h DownloadsWatcher.cpp
  FocusModule.h FocusModule.cpp
  FocusFocusedView.h FocusFocusedView.cpp)
target_link_libraries(NotchModules PUBLIC PlatformBluetooth PlatformFocus)
