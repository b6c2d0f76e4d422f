# The now-playing module: the bridge to the desktop's media players, the module with its cover
# download, its notch views and its focused pane.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingBridge.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingArtworkDownload.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingArtworkDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingModule.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingViews.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRegistration.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformMediaPlayers SystemAudio Qt6::Network)
