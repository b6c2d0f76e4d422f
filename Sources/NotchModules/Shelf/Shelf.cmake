# The file shelf: the shelf, its strip in the expanded notch and its focused panel; files open
# with the workspace and are revealed through the file manager; dropped paths are resolved on the
# file system (ShelfDesktop) off the interface thread.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShelfDesktop.h
  ${CMAKE_CURRENT_LIST_DIR}/LocalShelfDesktop.h ${CMAKE_CURRENT_LIST_DIR}/LocalShelfDesktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InProcessShelfDesktop.h
  ${CMAKE_CURRENT_LIST_DIR}/InProcessShelfDesktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShelfItem.h ${CMAKE_CURRENT_LIST_DIR}/ShelfItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShelfModule.h ${CMAKE_CURRENT_LIST_DIR}/ShelfModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShelfExpandedView.h ${CMAKE_CURRENT_LIST_DIR}/ShelfExpandedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShelfFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/ShelfFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShelfRegistration.h ${CMAKE_CURRENT_LIST_DIR}/ShelfRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformWorkspace)
