# The keep-awake module with its expanded row and focused pane.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AwakeNotchModule.h ${CMAKE_CURRENT_LIST_DIR}/AwakeNotchModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AwakeExpandedView.h ${CMAKE_CURRENT_LIST_DIR}/AwakeExpandedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AwakeFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/AwakeFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AwakePresetChips.h ${CMAKE_CURRENT_LIST_DIR}/AwakePresetChips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AwakeRegistration.h ${CMAKE_CURRENT_LIST_DIR}/AwakeRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC AwakeKit)
