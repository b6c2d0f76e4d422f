target_sources(OrvelCoreTests PRIVATE
  CodedFormTesting.h VocabularyCodedFormTests.cpp
  AwakeSessionTests.cpp AwakeTriggerTests.cpp AwakeConditionSummaryTests.cpp
  MetricRulesTests.cpp AutomationDefinitionsTests.cpp TimerPlanTests.cpp
)
