# The user-defaults domain: property-list values, kept in memory or in one file per domain.
# (UserDefaults.h and .cpp are listed with PlatformCore itself.)
target_sources(PlatformCore PRIVATE
  UserDefaults/DomainChange.h
  UserDefaults/PropertyList.h UserDefaults/PropertyList.cpp
  UserDefaults/PropertyListFile.h UserDefaults/PropertyListFile.cpp
  UserDefaults/FileUserDefaults.h UserDefaults/FileUserDefaults.cpp
)
