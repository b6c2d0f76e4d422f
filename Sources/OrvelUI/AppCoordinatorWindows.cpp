// The content of the settings and onboarding windows, and showing them through the settings
// window's seam.

#include "OrvelUI/AppCoordinator.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/SettingsFanOut.h"
#include "OrvelUI/StatusItemController.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/StatusItem/StatusItem.h"

namespace orvel {

// Gathers what the settings and onboarding windows need into plain content values and hands them
// to the settings window to show. Some of it is a snapshot taken while the content is built, such
// as the module list and the shortcut failures; the rest is callbacks that reach back into the
// coordinator when the window uses them. Those that need the coordinator go through a QPointer and
// do without it once it is destroyed. Onboarding borrows its calendar request from the settings
// content, so both windows ask for access along the same path.
SettingsWindowContent AppCoordinator::settingsWindow() {
    assertInterfaceThread();
    // The window shows the modules as the settings have them, also when it opens before the
    // first countdown has let them be switched.
    m_fanOut->applyDeferredModuleSettings();
    QPointer<AppCoordinator> self(this);
    SettingsWindowContent content;
    // The content gets bare pointers and no share in ownership, so both stores must outlive the
    // window's use of them.
    content.store = m_settings.get();
    content.calendarStore = m_calendarStore.get();
    content.onRequestCalendarAccess = [self](std::function<void(bool)> completion) {
        if (!self) {
            completion(false);
            return;
        }
        self->requestCalendarAccess(std::move(completion));
    };
    // Read after the deferred switches were applied above; taken earlier, the descriptors could
    // still show modules in their old state.
    content.modules = m_notch.registry->moduleDescriptors();
    for (const SessionTool& tool :
         sessionTools(DesktopSession::current(), SessionServices::found())) {
        content.sessionTools.append({tool.name, tool.reach});
    }
    for (const ShortcutAction action : allCases<ShortcutAction>()) {
        content.shortcutActions.append({rawText(action), displayName(action)});
    }
    // The state at opening. Later changes arrive through followShortcutFailures, which sends the
    // whole table again and not just the difference.
    content.shortcutFailures = shortcutFailureTexts();
    content.followShortcutFailures =
        [self](QObject* context, std::function<void(const QHash<QString, QString>&)> onChange) {
            if (!self || context == nullptr || !onChange) {
                return;
            }
            self->m_shortcuts->followFailures(context, [self, onChange = std::move(onChange)] {
                if (self) {
                    onChange(self->shortcutFailureTexts());
                }
            });
        };
    content.suspendShortcuts = [self](bool suspended) {
        if (self) {
            self->m_shortcuts->setSuspended(suspended);
        }
    };
    content.shortcutReachNote = m_shortcuts->reachNote();
    // Assigned only where the desktop offers such shortcuts; elsewhere the member keeps its
    // default.
    if (m_shortcuts->offersDesktopShortcuts()) {
        content.addDesktopShortcut = [self](const QString& actionID,
                                            std::function<void(bool, const QString&)> done) {
            const std::optional<ShortcutAction> action = fromRaw<ShortcutAction>(actionID);
            if (!self || !action) {
                return;
            }
            // The binding is looked up at the call, so a shortcut changed while the window is open
            // is passed on as it is now.
            const QMap<QString, ShortcutBinding> shortcuts =
                self->m_settings->value(&Settings::shortcuts);
            const auto binding = shortcuts.constFind(actionID);
            if (binding == shortcuts.constEnd()) {
                return;
            }
            self->m_shortcuts->addDesktopShortcut(*action, *binding, std::move(done));
        };
    }
    content.updater = m_updater.data();
    content.onAppear = [] { Usage::send(UsageEvent::settingsOpened); };
    return content;
}

// Rekeys the failures from the action to its raw text, the same key shortcutActions carries, so
// the window can match a failure to its row.
QHash<QString, QString> AppCoordinator::shortcutFailureTexts() const {
    QHash<QString, QString> texts;
    const QHash<ShortcutAction, QString> failures = m_shortcuts->failures();
    for (auto failure = failures.cbegin(); failure != failures.cend(); ++failure) {
        texts.insert(rawText(failure.key()), failure.value());
    }
    return texts;
}

void AppCoordinator::openSettings() {
    assertInterfaceThread();
    // The content is built afresh for every opening, so changes made since the last one are
    // included.
    m_settingsWindow->showSettings(settingsWindow());
}

void AppCoordinator::showOnboarding(OnboardingContent content) {
    assertInterfaceThread();
    m_settingsWindow->showOnboarding(std::move(content));
}

OnboardingContent AppCoordinator::onboardingView(
    std::function<void(std::function<void(bool)>)> onRequestNotifications,
    std::function<void()> onFinish) {
    assertInterfaceThread();
    QPointer<AppCoordinator> self(this);
    OnboardingContent content;
    content.store = m_settings.get();
    content.calendarStore = m_calendarStore.get();
    // Builds a whole settings content to take one callback from it, which also applies the
    // deferred module settings as a side effect.
    content.onRequestCalendarAccess = settingsWindow().onRequestCalendarAccess;
    content.onRequestNotifications = std::move(onRequestNotifications);
    // Only an item that should be in a tray and is in none: a tray item turned off is no news.
    content.trayMissing = [self] {
        // Worked out at each call, so the answer follows the tray. No coordinator, no controller
        // or no item all give false; only an existing item that is not placed gives true.
        const StatusItemController* controller = self ? self->statusItem() : nullptr;
        return controller != nullptr && controller->statusItem() != nullptr &&
               !controller->statusItem()->placement().isPlaced;
    };
    // The flag is stored before onFinish runs, so whatever that starts already finds onboarding
    // completed. onFinish still runs when the coordinator is gone.
    content.onFinish = [self, onFinish = std::move(onFinish)] {
        if (self) {
            self->m_settings->set(&Settings::hasCompletedOnboarding, true);
        }
        if (onFinish) {
            onFinish();
        }
    };
    return content;
}

} // namespace orvel
