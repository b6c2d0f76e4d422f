# One accepted settings change on the file-backed domain against a bare QSaveFile write.
add_executable(SettingsBenchmark SettingsBenchmark.cpp)
target_link_libraries(SettingsBenchmark PRIVATE OrvelCore benchmark::benchmark orvel_warnings)
