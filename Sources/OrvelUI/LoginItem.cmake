target_sources(OrvelUI PRIVATE LoginItem.h LoginItem.cpp)
target_link_libraries(OrvelUI PUBLIC PlatformLoginItem)
