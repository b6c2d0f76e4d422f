/*
 * Holds the single table of logging categories from which their declarations, definitions and list
 * are generated. The table is a macro that takes another macro and applies it to each row, a
 * function name and an area string. It is expanded here for the declarations, and the source file
 * expands it again to define the categories and to collect their addresses. Since these expansions
 * read the same rows, a category cannot be declared yet left undefined or out of
 * loggingCategories(). Code that logs passes the function name to qCWarning or a sibling, which
 * checks that the category is enabled before it builds the message.
 */
#pragma once

#include <QList>
#include <QLoggingCategory>

#include <string_view>

namespace orvel::Orvel {

// The application's identity: the logging subsystem of every component and the user-defaults
// domain.
inline constexpr std::string_view bundleIdentifier = "com.qelvoran.Orvel";

} // namespace orvel::Orvel

// Every logging category of the application, each defined once (Logging.cpp) and shared by the
// components that log under it. A category is named by one rule: the subsystem
// (`Orvel::bundleIdentifier`), a dot and a short lower-case area, with a dot before a part of an
// area ("com.qelvoran.Orvel.settings", "com.qelvoran.Orvel.forcedelete.ops"). A new category is
// one line here.
#define ORVEL_LOGGING_CATEGORIES(X)                                                                \
    X(lcAlerts, "alerts")                                                                          \
    X(lcApp, "app")                                                                                \
    X(lcAutomation, "automation")                                                                  \
    X(lcCalendarStore, "calendarstore")                                                            \
    X(lcCapture, "capture")                                                                        \
    X(lcCaptureModule, "capture.module")                                                           \
    X(lcClipboard, "clipboard")                                                                    \
    X(lcClipboardStore, "clipboard.store")                                                         \
    X(lcDesign, "design")                                                                          \
    X(lcDictation, "dictation")                                                                    \
    X(lcDownloads, "downloads")                                                                    \
    X(lcEventKit, "eventkit")                                                                      \
    X(lcEvolution, "evolution")                                                                    \
    X(lcForceDelete, "forcedelete")                                                                \
    X(lcForceDeleteEnvironment, "forcedelete.env")                                                 \
    X(lcForceDeleteHelper, "forcedelete.helper")                                                   \
    X(lcForceDeleteOperations, "forcedelete.ops")                                                  \
    X(lcForceDeleteUI, "forcedelete.ui")                                                           \
    X(lcForceDeleteWindow, "forcedelete.window")                                                   \
    X(lcGoogleCalendar, "google-calendar")                                                         \
    X(lcGraphCalendar, "graph-calendar")                                                           \
    X(lcInterfaceLanguage, "interfacelanguage")                                                    \
    X(lcKeystroke, "keystroke")                                                                    \
    X(lcLauncher, "launcher")                                                                      \
    X(lcLifecycle, "lifecycle")                                                                    \
    X(lcLoginItem, "loginitem")                                                                    \
    X(lcMeetingControl, "meetingcontrol")                                                          \
    X(lcMeetingModel, "meetingmodel")                                                              \
    X(lcMenuBar, "menubar")                                                                        \
    X(lcNetwork, "network")                                                                        \
    X(lcNotch, "notch")                                                                            \
    X(lcNotchCoordinator, "notchcoordinator")                                                      \
    X(lcNotifications, "notifications")                                                            \
    X(lcNotificationService, "notifications.service")                                              \
    X(lcOAuth, "oauth")                                                                            \
    X(lcOverlay, "overlay")                                                                        \
    X(lcPower, "power")                                                                            \
    X(lcPresence, "presence")                                                                      \
    X(lcSettings, "settings")                                                                      \
    X(lcShortcuts, "shortcuts")                                                                    \
    X(lcStatusItem, "statusitem")                                                                  \
    X(lcSystemEvents, "systemevents")                                                              \
    X(lcSystemStatusItem, "systemstatusitem")                                                      \
    X(lcUserDefaults, "userdefaults")                                                              \
    X(lcWorkspace, "workspace")

namespace orvel {

// Qt's macro declares a function called `name` that returns a reference to a const
// QLoggingCategory, so the first column of the table must hold valid identifiers, unique within
// this namespace. The area plays no part in a declaration, but the parameter has to be there
// because the table passes two arguments to whatever macro it is given. The row for lcSettings,
// for example, becomes the declaration of orvel::lcSettings(), and its string "settings" is used
// only by the definition.
#define ORVEL_DECLARE_LOGGING_CATEGORY(name, area) Q_DECLARE_LOGGING_CATEGORY(name)
// The table puts nothing between its rows, so the macro handed to it must bring its own separator:
// here the semicolon inside Qt's macro, in the source file's list a trailing comma. The expansion
// has to stand in namespace orvel, as the definitions do, or the two would name different
// functions and linking would fail. The helper macro is dropped right afterwards to keep it from
// the files that include this header, while the table itself stays defined because the source file
// still needs it.
ORVEL_LOGGING_CATEGORIES(ORVEL_DECLARE_LOGGING_CATEGORY)
#undef ORVEL_DECLARE_LOGGING_CATEGORY

// Every category of the table, in its order.
[[nodiscard]] QList<const QLoggingCategory*> loggingCategories();

} // namespace orvel
