# The now-playing module: the bridge (over the in-process players and over a test player on a
# private bus), cover downloads from a loopback server, the module and its views.
target_sources(NotchModulesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingBridgeTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingArtworkTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingModuleTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingViewTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRegistrationTests.cpp
)
target_link_libraries(NotchModulesTests PRIVATE NowPlayingArtworkNetwork TestPeers Qt6::Network)
# The module's covers on the web come through the network module, opened from the build tree.
add_dependencies(NotchModulesTests orvel-network)
