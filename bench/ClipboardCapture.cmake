# What a 4 MB copy costs the interface thread now that the clipboard module reads copies on its
# read lane and saves them on the store's lane: seeing the copy, handing what the read lane read
# to the store's lane, following the saved clip; beside it each lane's own work and,
# for comparison, the whole capture on one thread as the interface thread used to run it (without
# the wait for the copy's owner, which only the stall probe measures).
add_executable(ClipboardCaptureBenchmark ClipboardCaptureBenchmark.cpp)
target_link_libraries(ClipboardCaptureBenchmark PRIVATE ClipboardUI GuiBenchmarkMain
  benchmark::benchmark orvel_warnings)
