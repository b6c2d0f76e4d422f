# Real peers for the platform layer's Linux implementations: a test-helper program with desktop
# services (run as its own process: QtDBus blocks when a client calls a service in its own
# process), and the fixtures that start a private bus and the helper and kill them afterwards.
include_guard(GLOBAL)

add_executable(PlatformTestServices ${CMAKE_CURRENT_LIST_DIR}/TestServices.cpp)
target_link_libraries(PlatformTestServices PRIVATE Qt6::Core Qt6::DBus orvel_warnings)

add_library(PlatformTestPeers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TestPeers.h ${CMAKE_CURRENT_LIST_DIR}/TestPeers.cpp)
target_include_directories(PlatformTestPeers PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(PlatformTestPeers PUBLIC Qt6::Core Qt6::DBus PRIVATE orvel_warnings)
target_compile_definitions(PlatformTestPeers PRIVATE
  ORVEL_TEST_SERVICES_PATH="$<TARGET_FILE:PlatformTestServices>")
add_dependencies(PlatformTestPeers PlatformTestServices)
