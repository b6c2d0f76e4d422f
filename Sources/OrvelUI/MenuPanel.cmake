target_sources(OrvelUI PRIVATE
  MenuPanelView.h MenuPanelView.cpp
  MenuPanelCard.h MenuPanelCard.cpp
  MeetingRowView.h MeetingRowView.cpp
  PanelWidgets.h PanelWidgets.cpp
)
target_link_libraries(OrvelUI PUBLIC OrvelDesign)
