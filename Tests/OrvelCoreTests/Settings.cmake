target_sources(OrvelCoreTests PRIVATE
  SettingsTests.cpp SettingsStoreTests.cpp SettingsCrashTests.cpp
  FocusFilterStateTests.cpp UsageTests.cpp
)
target_link_libraries(OrvelCoreTests PRIVATE Qt6::Test)

# The far side of the crash-safety test: writes settings until it is killed.
add_executable(OrvelSettingsWriter SettingsWriterChild.cpp)
target_link_libraries(OrvelSettingsWriter PRIVATE OrvelCore orvel_warnings)
add_dependencies(OrvelCoreTests OrvelSettingsWriter)
target_compile_definitions(OrvelCoreTests PRIVATE
  ORVEL_SETTINGS_WRITER="$<TARGET_FILE:OrvelSettingsWriter>")
