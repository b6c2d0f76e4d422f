# Whether another application uses a camera (/proc descriptors of /dev/video*) or a microphone
# (recording streams on the sound server).
add_library(PlatformCaptureDevices STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CaptureDevices.h ${CMAKE_CURRENT_LIST_DIR}/CaptureDevices.cpp)
target_include_directories(PlatformCaptureDevices PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformCaptureDevices PUBLIC PlatformAudioDevices Qt6::Core
  PRIVATE orvel_warnings)
