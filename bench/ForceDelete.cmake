# Removing a 100,000-file tree with the deletion engine (diagnosis included, force mode) against
# `rm -rf` of the same tree, in the same run.
add_executable(ForceDeleteBenchmark ForceDeleteBenchmark.cpp)
target_link_libraries(ForceDeleteBenchmark PRIVATE DirarIvezuzIri PlatformFileSystem Qt6::Core
  benchmark::benchmark orvel_warnings)
