# Link detection over a 64 KiB HTML notes body against one regular-expression scan of it.
add_executable(LinksBenchmark LinksBenchmark.cpp)
target_link_libraries(LinksBenchmark PRIVATE MeetingLinks OrvelCore benchmark::benchmark
  orvel_warnings)
