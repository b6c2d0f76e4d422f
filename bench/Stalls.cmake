# The interface thread's stalls during a scripted session of the real application (run through
# bench/stalls). It runs the program as the run tests do, so it needs their fixture.
if(TARGET TestApplicationRun)
  add_executable(OrvelStallProbe StallProbe.cpp)
  target_link_libraries(OrvelStallProbe PRIVATE TestApplicationRun OrvelCore Qt6::DBus
    orvel_warnings)
endif()
