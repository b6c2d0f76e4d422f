# The interface thread's share of one meeting-controls refresh on this desktop (the running
# applications, the desktop's handlers and the sound server as they are where it runs).
add_executable(MeetingControlBenchmark MeetingControlBenchmark.cpp)
target_link_libraries(MeetingControlBenchmark PRIVATE MeetingControl GuiBenchmarkMain
  benchmark::benchmark orvel_warnings)
