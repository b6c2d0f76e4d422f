# The settings record and its store on the user-defaults domain, the Focus filter state, usage
# events and module descriptors.
target_sources(OrvelCore PRIVATE
  PropertyListJson.h PropertyListJson.cpp
  Settings.h Settings.cpp
  SettingsStore.h SettingsStore.cpp
  FocusFilterState.h FocusFilterState.cpp
  Usage.h Usage.cpp
  ModuleDescriptor.h ModuleDescriptor.cpp
)
