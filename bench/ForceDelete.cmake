# Removing a 100,000-file tree with the deletion engine (diagnosis included, force mode) against
# `rm -rf` of the same tree, in the same run.
add_executable(ForceDeleteBenchmark ForceDeleteBenchmark.cpp)
target_link_libraries(ForceDeleteBenchmark PRIVATE DirarIvezuzIri PlatformFileSystem Qt6::Core
  benchmark::benchmark orvel_warnings)

# The force-delete window following a run over 100 to 600 items (the rows it keeps up to date).
add_executable(ForceDeleteWindowBenchmark ForceDeleteWindowBenchmark.cpp)
target_link_libraries(ForceDeleteWindowBenchmark PRIVATE ForceDeleteUI DirarIvezuzIri
  DirarIvezuzIriClient PlatformPrivilegedIPC OrvelBase GuiBenchmarkMain Qt6::Widgets
  benchmark::benchmark orvel_warnings)
