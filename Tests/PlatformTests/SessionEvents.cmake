# Session notifications. The D-Bus parts run against a private bus with a fake logind and
# timedated in a helper process of their own.
add_executable(FakeSystemServices ${CMAKE_CURRENT_LIST_DIR}/SessionEvents/FakeSystemServices.cpp)
target_link_libraries(FakeSystemServices PRIVATE Qt6::Core Qt6::DBus orvel_warnings)

target_sources(PlatformTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SessionEvents/PrivateBus.h
  ${CMAKE_CURRENT_LIST_DIR}/SessionEvents/PrivateBus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionEvents/SessionEventsTests.cpp)
target_link_libraries(PlatformTests PRIVATE PlatformSessionEvents Qt6::DBus)
target_compile_definitions(PlatformTests PRIVATE
  ORVEL_FAKE_SYSTEM_SERVICES="$<TARGET_FILE:FakeSystemServices>")
add_dependencies(PlatformTests FakeSystemServices)
