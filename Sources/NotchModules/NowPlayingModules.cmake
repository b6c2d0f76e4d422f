# The now-playing module: the bridge to the desktop's media players, the module with its cover
# download, its notch views and its focused pane.
target_sources(NotchModules PRIVATE
  NowPlayingBridge.h NowPlayingBridge.cpp
  NowPlayingArtworkDownload.h NowPlayingArtworkDownload.cpp
  NowPlayingModule.h NowPlayingModule.cpp
  NowPlayingViews.h NowPlayingViews.cpp
  NowPlayingFocusedView.h NowPlayingFocusedView.cpp
)
target_link_libraries(NotchModules PUBLIC PlatformMediaPlayers SystemAudio Qt6::Network)
