# Tests of the file shelf module: the shelf on real files in temporary folders, its strip and its
# panel (renders go to shelf-renders/ in the build folder).
target_sources(NotchModulesTests PRIVATE
  ShelfTestSupport.h ShelfTestSupport.cpp
  ShelfModuleTests.cpp
  ShelfPanelTests.cpp)
target_link_libraries(NotchModulesTests PRIVATE PlatformWorkspace)
