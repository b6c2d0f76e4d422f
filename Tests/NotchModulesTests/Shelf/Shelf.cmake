# The file shelf on real files in temporary folders, its strip and its panel (renders go to
# shelf-renders/ in the build folder).
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShelfTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/ShelfTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShelfModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShelfPanelTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShelfRegistrationTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE PlatformWorkspace)
