target_sources(OrvelUI PRIVATE
  AlertCoordinator.h AlertCoordinator.cpp AlertCoordinatorResponses.cpp
  AlertCoordinatorPrivate.h
  AlertCoordinatorOverlay.h AlertCoordinatorOverlay.cpp
)
target_link_libraries(OrvelUI PUBLIC NotificationsKit OverlayKit Presence)
