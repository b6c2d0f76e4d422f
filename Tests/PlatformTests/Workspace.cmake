target_sources(PlatformTests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Workspace/WorkspaceTests.cpp)
target_link_libraries(PlatformTests PRIVATE PlatformWorkspace)
