target_sources(OrvelUI PRIVATE
  MenuHeroView.h MenuHeroView.cpp
)
target_link_libraries(OrvelUI PUBLIC OrvelDesign MeetingLinks)
