# The dictation module: the dictation engine in the notch as a tool.
target_sources(NotchModules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DictationModule.h ${CMAKE_CURRENT_LIST_DIR}/DictationModule.cpp)
target_link_libraries(NotchModules PUBLIC DictationKit)
