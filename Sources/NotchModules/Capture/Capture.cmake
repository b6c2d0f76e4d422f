# The screenshot module: an area (or the main screen) to the clipboard and a new file.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CaptureModule.h ${CMAKE_CURRENT_LIST_DIR}/CaptureModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaptureFileWriter.h ${CMAKE_CURRENT_LIST_DIR}/CaptureFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaptureRegistration.h ${CMAKE_CURRENT_LIST_DIR}/CaptureRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC CaptureKit PlatformPasteboard)
