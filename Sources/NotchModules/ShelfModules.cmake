# The file shelf module: the shelf, its strip in the expanded notch and its focused panel.
target_sources(NotchModules PRIVATE
  ShelfModule.h ShelfModule.cpp
  ShelfExpandedView.h ShelfExpandedView.cpp
  ShelfFocusedView.h ShelfFocusedView.cpp)
# Files open with the workspace and are revealed through the file manager.
target_link_libraries(NotchModules PUBLIC PlatformWorkspace)
