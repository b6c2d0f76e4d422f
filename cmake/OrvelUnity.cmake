# Sources compiled on their own, outside their target's unity batches: each defines file-local
# names (in an anonymous namespace or static) that a neighbour in the same batch defines too, or
# declares overloads that would make a neighbour's calls ambiguous. A new file that fails to
# compile only inside a batch (the error names a Unity/unity_<n>_cxx.cxx) gets names of its own
# first (a library's string table comes from its Texts.h, not from a definition per file); only
# what cannot be renamed belongs here.
#
# <target> <source, relative to the project>
set(ORVEL_UNITY_EXCLUDED
  "CalendarProviders Sources/CalendarProviders/LazyRedirectListener.cpp"
  "CalendarProviders Sources/CalendarProviders/MicrosoftGraphProvider.cpp"
  "CalendarProviders Sources/CalendarProviders/ProviderFormats.cpp"
  "ClipboardKit Sources/ClipboardKit/CaptureDecision.cpp"
  "ClipboardKit Sources/ClipboardKit/PastePayload.cpp"
  "ClipboardUI Sources/ClipboardUI/ClipCard.cpp"
  "ClipboardUI Sources/ClipboardUI/ClipboardFocusedView.cpp"
  "ClipboardUI Sources/ClipboardUI/ClipboardModule.cpp"
  "MeetingLinks Sources/MeetingLinks/MeetingLauncher.cpp"
  "OrvelCore Sources/OrvelCore/AwakeConditionSummary.cpp"
  "OrvelCore Sources/OrvelCore/AwakeTrigger.cpp"
  "OrvelCore Sources/OrvelCore/TimerPlan.cpp"
  "OrvelUI Sources/OrvelUI/AlertCoordinator.cpp"
  "OrvelUI Sources/OrvelUI/Notch/AgendaSummaryText.cpp"
  "OrvelUI Sources/OrvelUI/Notch/MeetingTabView.cpp"
  "OrvelUI Sources/OrvelUI/Notch/NotchChromeRow.cpp"
  "OrvelUI Sources/OrvelUI/Notch/NotchHintView.cpp"
  "OrvelUI Sources/OrvelUI/Notch/NotchLiveView.cpp"
  "OrvelUI Sources/OrvelUI/Notch/TodayTabView.cpp"
  "OverlayKit Sources/OverlayKit/OverlayView.cpp"
  "OverlayKit Sources/OverlayKit/OverlayViewParts.cpp"
  "PlatformAccessibility Sources/Platform/Accessibility/X11WindowFrames.cpp"
  "PlatformEventStore Sources/Platform/EventStore/ICalendarEventStore.cpp"
  "PlatformEventStore Sources/Platform/EventStore/ICalendarExpansion.cpp"
  "PlatformEventStore Sources/Platform/EventStore/ICalendarMapping.cpp"
  "PlatformEventStore Sources/Platform/EventStore/ICalendarRules.cpp"
  "PlatformEventStore Sources/Platform/EventStore/ICalendarWriting.cpp"
  "PlatformFocus Sources/Platform/Focus/DesktopFocus.cpp"
  "PlatformMediaPlayers Sources/Platform/MediaPlayers/MprisMediaPlayers.cpp"
  "PlatformScreenCapture Sources/Platform/ScreenCapture/ScreenPixels.cpp"
  "PlatformSessionEvents Sources/Platform/SessionEvents/TimeZoneWatcher.cpp"
  "PlatformWeather Sources/Platform/Weather/GeoClueLocationService.cpp"
  "WindowKit Sources/WindowKit/WindowPlacement.cpp"
  "AppTests Tests/AppTests/AppDelegateTests.cpp"
  "AppTests Tests/AppTests/NotchRunTests.cpp"
  "AwakeKitTests Tests/AwakeKitTests/AwakeTriggerCoordinatorTests.cpp"
  "CalendarProvidersTests Tests/CalendarProvidersTests/GoogleCalendarProviderTests.cpp"
  "CalendarProvidersTests Tests/CalendarProvidersTests/GoogleCalendarWireTests.cpp"
  "CalendarProvidersTests Tests/CalendarProvidersTests/GraphCalendarWireTests.cpp"
  "CalendarProvidersTests Tests/CalendarProvidersTests/MicrosoftGraphProviderTests.cpp"
  "ClipboardUITests Tests/ClipboardUITests/ClipboardModuleTests.cpp"
  "DirarIvezuzIriTests Tests/DirarIvezuzIriTests/DeletionEngineTests.cpp"
  "DirarIvezuzIriTests Tests/DirarIvezuzIriTests/PrivilegedHelperClientTests.cpp"
  "DirarIvezuzIriTests Tests/DirarIvezuzIriTests/PrivilegedHelperTests.cpp"
  "ForceDeleteUITests Tests/ForceDeleteUITests/ForceDeleteViewTests.cpp"
  "MeetingControlTests Tests/MeetingControlTests/MeetingControllerTests.cpp"
  "MeetingLinksTests Tests/MeetingLinksTests/HostileNotesTests.cpp"
  "NotchModulesTests Tests/NotchModulesTests/Capture/CaptureModuleTests.cpp"
  "NotchModulesTests Tests/NotchModulesTests/Dictation/DictationModuleTests.cpp"
  "NotchModulesTests Tests/NotchModulesTests/NowPlaying/NowPlayingViewTests.cpp"
  "NotchModulesTests Tests/NotchModulesTests/Shelf/ShelfModuleTests.cpp"
  "NotchModulesTests Tests/NotchModulesTests/Shelf/ShelfPanelTests.cpp"
  "NotchModulesTests Tests/NotchModulesTests/Timer/TimerViewTests.cpp"
  "NotchModulesTests Tests/NotchModulesTests/Weather/WeatherModuleTests.cpp"
  "NotchModulesTests Tests/NotchModulesTests/Window/WindowRegistrationTests.cpp"
  "NotificationsKitTests Tests/NotificationsKitTests/NotificationReconcilerTests.cpp"
  "OrvelCoreTests Tests/OrvelCoreTests/DayAgendaTests.cpp"
  "OrvelCoreTests Tests/OrvelCoreTests/PlatformNamesTests.cpp"
  "OrvelDesignTests Tests/OrvelDesignTests/DayStripTests.cpp"
  "OrvelUITests Tests/OrvelUITests/AppCoordinatorActionsTests.cpp"
  "OrvelUITests Tests/OrvelUITests/CalendarChangeTests.cpp"
  "OrvelUITests Tests/OrvelUITests/MenuHeroViewTests.cpp"
  "OrvelUITests Tests/OrvelUITests/MenuPanelTests.cpp"
  "PlatformTests Tests/PlatformTests/DBus/BusNameOwnerTests.cpp"
  "PlatformTests Tests/PlatformTests/EventStore/DesktopCalendarSourceTests.cpp"
  "PlatformTests Tests/PlatformTests/EventStore/ICalendarRecurrenceTests.cpp"
  "PlatformTests Tests/PlatformTests/PowerSources/PowerSourcesContractTests.cpp"
  "PlatformTests Tests/PlatformTests/StatusItem/StatusItemContractTests.cpp"
  "PlatformTests Tests/PlatformTests/UserNotifications/FreedesktopNotificationCenterTests.cpp"
  "OrvelPolkitPeer Tests/TestPeers/PolkitAuthorityPeer.cpp"
  "TestPeers Tests/TestSupport/VirtualDisplay.cpp"
  "BusSubscriptionsBenchmark bench/BusSubscriptionsBenchmark.cpp"
  "OrvelIdleProbe bench/IdleProbe.cpp"
)

function(_orvel_apply_unity_exclusions)
  foreach(entry IN LISTS ORVEL_UNITY_EXCLUDED)
    string(REPLACE " " ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 source)
    if(NOT TARGET ${target})
      continue()
    endif()
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${source}")
      message(FATAL_ERROR "cmake/OrvelUnity.cmake names ${source}, which does not exist")
    endif()
    set_source_files_properties("${PROJECT_SOURCE_DIR}/${source}" TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
_orvel_apply_unity_exclusions()
