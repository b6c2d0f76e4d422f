include(${CMAKE_CURRENT_LIST_DIR}/TestPeers/TestPeers.cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_sources(PlatformTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Focus/FocusStatusTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Focus/FullScreenWindowTests.cpp)
target_link_libraries(PlatformTests PRIVATE PlatformFocus PlatformTestPeers PkgConfig::XCB)
