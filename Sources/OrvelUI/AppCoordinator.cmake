target_sources(OrvelUI PRIVATE
  AppCoordinator.h AppCoordinator.cpp AppCoordinatorSettings.cpp AppCoordinatorActions.cpp
  AppCoordinatorPrivate.h
  Seams/SoftwareUpdating.h
  Seams/ShortcutVocabulary.h
  Seams/SubsystemSeams.h Seams/SubsystemSeams.cpp
  Seams/NotchCountdownText.h Seams/NotchCountdownText.cpp
)
