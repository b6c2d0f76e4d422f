# Default audio devices and recording streams, through libpulse (PulseAudio, or PipeWire's pulse
# server), with an in-memory stand-in for tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)

add_library(PlatformAudioDevices STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AudioDevices.h
  ${CMAKE_CURRENT_LIST_DIR}/InProcessAudioDevices.h ${CMAKE_CURRENT_LIST_DIR}/InProcessAudioDevices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseAudioDevices.h ${CMAKE_CURRENT_LIST_DIR}/PulseAudioDevices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseSession.h ${CMAKE_CURRENT_LIST_DIR}/PulseSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseChangeListener.h ${CMAKE_CURRENT_LIST_DIR}/PulseChangeListener.cpp
)
target_include_directories(PlatformAudioDevices PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformAudioDevices PUBLIC PlatformCore Qt6::Core
  PRIVATE PkgConfig::LIBPULSE orvel_warnings)
