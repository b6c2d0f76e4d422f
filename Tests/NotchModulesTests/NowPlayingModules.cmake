# Tests of the now-playing module: the bridge (over the in-process players and over a test
# player on a private bus), cover downloads from a loopback server, the module and its views.
target_sources(NotchModulesTests PRIVATE
  NowPlayingTestSupport.h
  NowPlayingBridgeTests.cpp
  NowPlayingArtworkTests.cpp
  NowPlayingModuleTests.cpp
  NowPlayingViewTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE TestPeers Qt6::Network)
