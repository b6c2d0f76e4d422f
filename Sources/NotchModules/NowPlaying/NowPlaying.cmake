# The now-playing module: the bridge to the desktop's media players, the module with its cover
# downloads (through the network module, opened at the first cover on the web), its notch views
# and its focused pane.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingBridge.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingArtworkDownloader.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingArtworkDownloader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingModule.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingViews.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingFocusedView.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingFocusedView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRegistration.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformMediaPlayers SystemAudio)

# The cover download over QtNetwork: built into the network module (Sources/NetworkModule); its
# tests link it directly. The media players' library only for the bridge's header (the cover's
# byte limit).
add_library(NowPlayingArtworkNetwork STATIC
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingArtworkDownload.h
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingArtworkDownload.cpp
)
target_link_libraries(NowPlayingArtworkNetwork
  PUBLIC OrvelBase PlatformMediaPlayers Qt6::Core Qt6::Network
  PRIVATE orvel_warnings)
orvel_layer(NowPlayingArtworkNetwork ui)
