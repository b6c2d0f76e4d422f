target_sources(PlatformTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioDevicesTests.cpp)
target_link_libraries(PlatformTests PRIVATE PlatformAudioDevices)
