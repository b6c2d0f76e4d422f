# How long the interface thread waits while the desktop-service classes subscribe to their
# services' signals, against a private bus whose daemon is stopped for 200 ms (a loaded desktop's
# slow bus), next to one subscription that names the service (what each of them used to make).
add_executable(BusSubscriptionsBenchmark BusSubscriptionsBenchmark.cpp)
target_link_libraries(BusSubscriptionsBenchmark PRIVATE
  PlatformDBus PlatformUserNotifications PlatformFocus PlatformSessionEvents PlatformScreenLock
  PlatformPowerSources PlatformBluetooth OrvelBase Qt6::DBus benchmark::benchmark orvel_warnings)
