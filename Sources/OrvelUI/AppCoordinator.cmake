target_sources(OrvelUI PRIVATE
  Seams/SoftwareUpdating.h
)
