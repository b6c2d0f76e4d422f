# The window placement module with its pane.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WindowModule.h ${CMAKE_CURRENT_LIST_DIR}/WindowModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/WindowFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowRegistration.h ${CMAKE_CURRENT_LIST_DIR}/WindowRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC WindowKit)
