target_sources(PlatformTests PRIVATE
  UserDefaults/UserDefaultsTests.cpp
  UserDefaults/FileUserDefaultsTests.cpp
)
target_link_libraries(PlatformTests PRIVATE Qt6::Test)
