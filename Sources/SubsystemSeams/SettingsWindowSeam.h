#pragma once

#include "OrvelCore/ModuleDescriptor.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QObject;

namespace orvel {

class CalendarStore;
class SettingsStore;
class SoftwareUpdating;

// What the settings window is built from.
struct SettingsWindowContent {
    SettingsStore* store = nullptr;
    CalendarStore* calendarStore = nullptr;
    std::function<void(std::function<void(bool granted)>)> onRequestCalendarAccess;
    QList<ModuleDescriptor> modules;
    // Each tool that acts on the rest of the desktop and how far this session lets it reach, as
    // the log at start says it (name, reach), for the notch tab.
    QList<std::pair<QString, QString>> sessionTools;
    // Raw value and display name of every shortcut action, in order.
    QList<std::pair<QString, QString>> shortcutActions;
    // Action raw value to the reason its binding was refused.
    QHash<QString, QString> shortcutFailures;
    // Calls its handler with the failures anew (as `shortcutFailures`) after every change, for as
    // long as `context` lives: an open window follows them. May be empty.
    std::function<void(QObject* context,
                       std::function<void(const QHash<QString, QString>& failures)>)>
        followShortcutFailures;
    // Suspends the global shortcuts while a shortcut recorder waits for keys. May be empty.
    std::function<void(bool suspended)> suspendShortcuts;
    // Where the global shortcuts work in this session; empty where they work in front of any
    // window.
    QString shortcutReachNote;
    // Adds an action's stored combination (by raw value) to the desktop's own shortcuts, and
    // answers whether it did with the text to show. Empty where the desktop offers none.
    std::function<void(const QString& actionID,
                       std::function<void(bool added, const QString& message)>)>
        addDesktopShortcut;
    SoftwareUpdating* updater = nullptr;
    // Run each time the window is shown.
    std::function<void()> onAppear;
};

// What the first-run window is built from.
struct OnboardingContent {
    SettingsStore* store = nullptr;
    CalendarStore* calendarStore = nullptr;
    std::function<void(std::function<void(bool granted)>)> onRequestCalendarAccess;
    std::function<void(std::function<void(bool granted)>)> onRequestNotifications;
    std::function<void()> onFinish;
    // Whether no tray shows the application's item now (the window says where the countdown is
    // instead). May be empty.
    std::function<bool()> trayMissing;
};

// The settings window and the first-run onboarding.
class SettingsWindowSeam {
public:
    virtual ~SettingsWindowSeam() = default;
    virtual void showSettings(SettingsWindowContent content) = 0;
    virtual void showOnboarding(OnboardingContent content) = 0;
};

// No windows: the first run still registers the notification actions and asks for permission;
// onboarding stays unfinished, so that a real first-run window runs once there is one.
class NoSettingsWindow final : public SettingsWindowSeam {
public:
    void showSettings(SettingsWindowContent content) override;
    void showOnboarding(OnboardingContent content) override;
};

} // namespace orvel
