# Reading the default output device over a connection of its own against over the change
# listener's open one, and the interface thread's time for a burst of 50 sound-server notices
# reaching the system display, against a private PulseAudio server (the tests' helper). Built
# only with the test suites, whose helper it uses.
if(TARGET TestPeers)
  add_executable(SystemAudioBenchmark SystemAudioBenchmark.cpp
    ${PROJECT_SOURCE_DIR}/Tests/PlatformTests/AudioDevices/PrivatePulseServer.h
    ${PROJECT_SOURCE_DIR}/Tests/PlatformTests/AudioDevices/PrivatePulseServer.cpp)
  target_link_libraries(SystemAudioBenchmark PRIVATE NotchModules PlatformPulseAudio TestPeers
    GTest::gtest GuiBenchmarkMain benchmark::benchmark orvel_warnings)
endif()
