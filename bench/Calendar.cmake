# A calendar refresh over 5,000 events against a bare libical parse of the same files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_LIBICAL REQUIRED IMPORTED_TARGET libical)
add_executable(CalendarBenchmark CalendarBenchmark.cpp)
target_link_libraries(CalendarBenchmark PRIVATE
  CalendarKit PlatformEventStore PkgConfig::BENCH_LIBICAL benchmark::benchmark orvel_warnings)
