# The application at rest (run through bench/idle): launch to first countdown in the tray, then
# CPU, wake-ups and memory over an idle minute.
add_executable(OrvelIdleProbe IdleProbe.cpp)
target_link_libraries(OrvelIdleProbe PRIVATE Qt6::Core Qt6::DBus orvel_warnings)
