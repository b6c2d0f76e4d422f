include(${CMAKE_CURRENT_LIST_DIR}/TestPeers/TestPeers.cmake)
target_sources(PlatformTests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CaptureDevicesTests.cpp)
target_link_libraries(PlatformTests PRIVATE PlatformCaptureDevices PlatformTestPeers)
