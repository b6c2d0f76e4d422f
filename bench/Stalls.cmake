# The interface thread's stalls during a scripted session of the real application (run through
# bench/stalls). It runs the program as the run tests do, so it needs their fixture.
if(TARGET TestApplicationRun)
  add_executable(OrvelStallProbe StallProbe.cpp)
  target_link_libraries(OrvelStallProbe PRIVATE TestApplicationRun OrvelCore Qt6::DBus
    orvel_warnings)
endif()

# The application's stall recorder as a preloadable library, for builds that do not carry it.
add_library(OrvelStallPreload SHARED StallPreload.cpp ${PROJECT_SOURCE_DIR}/App/StallRecorder.cpp)
target_include_directories(OrvelStallPreload PRIVATE ${CMAKE_BINARY_DIR}/include-roots/OrvelApp)
target_link_libraries(OrvelStallPreload PRIVATE Qt6::Core orvel_warnings)
set_target_properties(OrvelStallPreload PROPERTIES AUTOMOC ON)
