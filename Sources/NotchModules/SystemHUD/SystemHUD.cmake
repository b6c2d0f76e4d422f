# The volume, brightness and keyboard-light display.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../CoalescedPasses.h
  ${CMAKE_CURRENT_LIST_DIR}/SystemHUDModule.h ${CMAKE_CURRENT_LIST_DIR}/SystemHUDModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemHUDViews.h ${CMAKE_CURRENT_LIST_DIR}/SystemHUDViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemHUDRegistration.h ${CMAKE_CURRENT_LIST_DIR}/SystemHUDRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformHotKeys PlatformBacklight PlatformAudioDevices
  PlatformDesktopSession)
