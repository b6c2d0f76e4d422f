# Tests of the window placement, force-delete and menu-bar modules.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WindowModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolTileModulesTests.cpp)
