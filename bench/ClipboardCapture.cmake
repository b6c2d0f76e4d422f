# What a 4 MB copy costs the interface thread now that the clipboard module reads copies on its
# read lane: seeing the copy, recording what the lane read; beside it the lane's own work and,
# for comparison, the whole capture on one thread as the interface thread used to run it (without
# the wait for the copy's owner, which only the stall probe measures).
add_executable(ClipboardCaptureBenchmark ClipboardCaptureBenchmark.cpp)
target_link_libraries(ClipboardCaptureBenchmark PRIVATE ClipboardUI GuiBenchmarkMain
  benchmark::benchmark orvel_warnings)
