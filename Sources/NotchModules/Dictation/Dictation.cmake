# The dictation module: the dictation engine in the notch as a tool, typing into the window in
# front.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DictationModule.h ${CMAKE_CURRENT_LIST_DIR}/DictationModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DictationRegistration.h ${CMAKE_CURRENT_LIST_DIR}/DictationRegistration.cpp
)
target_link_libraries(NotchModules PUBLIC DictationKit PlatformPasteboard)
