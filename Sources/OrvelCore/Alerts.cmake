target_sources(OrvelCore PRIVATE
  AlertPlan.h AlertPlan.cpp
  Suppression.h Suppression.cpp
)
