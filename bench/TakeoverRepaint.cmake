# What the takeover's appearance and full repaints cost on an X server, with and without shared
# memory for the repaints (run through bench/takeover-repaint).
add_executable(OrvelTakeoverRepaintProbe TakeoverRepaintProbe.cpp)
target_link_libraries(OrvelTakeoverRepaintProbe PRIVATE OverlayKit orvel_warnings)
