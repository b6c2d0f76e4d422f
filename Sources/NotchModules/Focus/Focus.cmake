# The Focus module over the desktop's do-not-disturb state.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FocusModule.h ${CMAKE_CURRENT_LIST_DIR}/FocusModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FocusFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/FocusFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FocusReading.h
  ${CMAKE_CURRENT_LIST_DIR}/FocusRegistration.h ${CMAKE_CURRENT_LIST_DIR}/FocusRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformFocus)
