target_sources(OrvelUI PRIVATE
  StatusItemController.h StatusItemController.cpp
  StatusItemAppearance.h StatusItemAppearance.cpp
  MenuPanelPopup.h MenuPanelPopup.cpp
)
target_link_libraries(OrvelUI PUBLIC PlatformStatusItem OrvelDesign)
