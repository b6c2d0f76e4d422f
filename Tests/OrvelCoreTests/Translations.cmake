# The shipped translations: every interface text of the code base has one, and the language
# choice selects and installs it.
target_sources(OrvelCoreTests PRIVATE
  InterfaceTextScan.h InterfaceTextScan.cpp
  TranslationTests.cpp
)
target_compile_definitions(OrvelCoreTests PRIVATE ORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
