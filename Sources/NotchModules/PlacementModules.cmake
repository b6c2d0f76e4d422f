# The window placement, force-delete and menu-bar modules.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WindowModule.h ${CMAKE_CURRENT_LIST_DIR}/WindowModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/WindowFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ForceDeleteModule.h ${CMAKE_CURRENT_LIST_DIR}/ForceDeleteModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuBarModule.h ${CMAKE_CURRENT_LIST_DIR}/MenuBarModule.cpp
)
target_link_libraries(NotchModules PUBLIC WindowKit MenuBarKit)
