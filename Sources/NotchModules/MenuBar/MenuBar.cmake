# The menu-bar module over the stand-in status area.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MenuBarModule.h ${CMAKE_CURRENT_LIST_DIR}/MenuBarModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuBarRegistration.h ${CMAKE_CURRENT_LIST_DIR}/MenuBarRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC MenuBarKit)
