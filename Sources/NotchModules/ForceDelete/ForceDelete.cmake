# The force-delete tile.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ForceDeleteModule.h ${CMAKE_CURRENT_LIST_DIR}/ForceDeleteModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ForceDeleteRegistration.h ${CMAKE_CURRENT_LIST_DIR}/ForceDeleteRegistration.cpp
)
