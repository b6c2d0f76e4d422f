# Search over 10,000 clips with the Turkish-aware folding against a plain case-insensitive
# substring scan of the same texts, in the same run; the same with several texts of megabytes
# among them; inserting into a store at its budget.
add_executable(ClipboardBenchmark ClipboardBenchmark.cpp)
target_link_libraries(ClipboardBenchmark PRIVATE ClipboardKit benchmark::benchmark orvel_warnings)

# Painting a card and rebuilding the focused view with a very large text in the history.
add_executable(ClipboardViewBenchmark ClipboardViewBenchmark.cpp)
target_link_libraries(ClipboardViewBenchmark PRIVATE ClipboardUI GuiBenchmarkMain
  benchmark::benchmark orvel_warnings)
