# Opening URLs and finding the applications that handle them.
add_library(PlatformWorkspace STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Workspace.h
  ${CMAKE_CURRENT_LIST_DIR}/RecordingWorkspace.h ${CMAKE_CURRENT_LIST_DIR}/RecordingWorkspace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopEntries.h ${CMAKE_CURRENT_LIST_DIR}/DesktopEntries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinuxWorkspace.h ${CMAKE_CURRENT_LIST_DIR}/LinuxWorkspace.cpp
)
target_include_directories(PlatformWorkspace PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
target_link_libraries(PlatformWorkspace PUBLIC Qt6::Core PlatformCore PRIVATE orvel_warnings)
