# A drop of 200 files on the shelf: what the interface thread spends (starting the drop and
# placing its answer) against canonicalising every dropped path there, in the same run.
add_executable(ShelfBenchmark ShelfBenchmark.cpp)
target_link_libraries(ShelfBenchmark PRIVATE NotchModules GuiBenchmarkMain benchmark::benchmark
  orvel_warnings)
