# One sampling pass of the processor, memory and disk sources against bare read(2) calls of the
# kernel files the pass reads, and one process pass over 2,000 processes against reading their
# stat files bare, in the same run.
add_executable(MetricsBenchmark MetricsBenchmark.cpp)
target_link_libraries(MetricsBenchmark PRIVATE SystemMetrics benchmark::benchmark orvel_warnings)

# One pass of the metrics store alone, with the open system dashboard following it, and with the
# tray item drawing the levels, in the same run.
add_executable(SystemDashboardBenchmark SystemDashboardBenchmark.cpp)
target_link_libraries(SystemDashboardBenchmark PRIVATE SystemMonitorUI PlatformStatusItem
  GuiBenchmarkMain benchmark::benchmark orvel_warnings)
