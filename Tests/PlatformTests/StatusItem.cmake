# The StatusNotifierItem is tested against a fake watcher and tray host in its own process on a
# private session bus that the tests start.
add_executable(FakeStatusNotifierWatcher StatusItem/FakeStatusNotifierWatcher.cpp)
target_link_libraries(FakeStatusNotifierWatcher PRIVATE PlatformStatusItem Qt6::DBus orvel_warnings)

target_sources(PlatformTests PRIVATE
  StatusItem/PrivateSessionBus.h StatusItem/PrivateSessionBus.cpp
  StatusItem/StatusNotifierItemTests.cpp
  StatusItem/StatusItemTests.cpp)
target_link_libraries(PlatformTests PRIVATE PlatformStatusItem Qt6::DBus Qt6::Test)
target_compile_definitions(PlatformTests PRIVATE
  ORVEL_FAKE_STATUS_NOTIFIER_WATCHER="$<TARGET_FILE:FakeStatusNotifierWatcher>")
add_dependencies(PlatformTests FakeStatusNotifierWatcher)
