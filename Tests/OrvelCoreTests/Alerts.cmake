target_sources(OrvelCoreTests PRIVATE
  AlertPlanTests.cpp
  SuppressionTests.cpp
)
