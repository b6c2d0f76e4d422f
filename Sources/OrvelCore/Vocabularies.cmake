# Keep-awake, metric, automation and timer vocabularies.
target_sources(OrvelCore PRIVATE
  TextSets.h TextSets.cpp
  AwakeSession.h AwakeSession.cpp
  AwakeTrigger.h AwakeTrigger.cpp AwakeConditionSummary.cpp
  MetricRules.h MetricRules.cpp
  AutomationDefinitions.h AutomationDefinitions.cpp
  TimerPlan.h TimerPlan.cpp
)
