// What the app coordinator does on the user's behalf outside the settings fan-out: the global
// shortcut actions, the status item with the debug hooks that ride on it, the debug overlay,
// the browser-tab diagnostic, the settings and onboarding windows and the quick meeting.

#include "OrvelUI/AppCoordinator.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/AppCoordinatorPrivate.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/Seams/SoftwareUpdating.h"
#include "OrvelUI/StatusItemController.h"
#include "Presence/PresenceMonitor.h"

#include <QThreadPool>

#include <cerrno>
#include <unistd.h>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

std::optional<WindowZone> zoneOf(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::windowLeftHalf:
        return WindowZone::left;
    case ShortcutAction::windowRightHalf:
        return WindowZone::right;
    case ShortcutAction::windowTopHalf:
        return WindowZone::top;
    case ShortcutAction::windowBottomHalf:
        return WindowZone::bottom;
    case ShortcutAction::windowFullScreen:
        return WindowZone::full;
    case ShortcutAction::windowCenter:
        return WindowZone::center;
    default:
        return std::nullopt;
    }
}

// One write per line, so that lines of several threads never interleave.
void writeToStandardError(const QByteArray& bytes) {
    ssize_t written = -1;
    do {
        written = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
    } while (written < 0 && errno == EINTR);
}

// How often and how long the debug overlay waits for the first meeting.
constexpr int debugOverlayRounds = 12;
constexpr TimeInterval debugOverlayWait = 0.25;

} // namespace

void AppCoordinator::perform(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::joinNextMeeting: {
        const std::optional<MeetingEvent> next = m_model->nextMeeting();
        if (!next) {
            return;
        }
        // No link, or several to choose from: the panel lets the user choose.
        if (!m_model->joinBestLink(*next) && m_statusItem && !m_statusItem->isPanelShown()) {
            m_statusItem->openPanel();
        }
        return;
    }
    case ShortcutAction::togglePanel:
        if (m_statusItem) {
            m_statusItem->togglePanelFromShortcut();
        }
        return;
    case ShortcutAction::toggleNotch:
        // The stored switch, not the one a Focus filter masks.
        m_settings->set(&Settings::notchEnabled, !m_settings->snapshot().notchEnabled);
        return;
    case ShortcutAction::snoozeCurrentAlert:
        Usage::send(UsageEvent::alertSnoozed);
        m_alerts->snoozeVisibleAlert(300);
        return;
    case ShortcutAction::dismissCurrentAlert:
        Usage::send(UsageEvent::alertDismissed);
        m_alerts->dismissVisibleAlert();
        return;
    case ShortcutAction::toggleAwake:
        notch().toggleAwake();
        return;
    case ShortcutAction::windowLeftHalf:
    case ShortcutAction::windowRightHalf:
    case ShortcutAction::windowTopHalf:
    case ShortcutAction::windowBottomHalf:
    case ShortcutAction::windowFullScreen:
    case ShortcutAction::windowCenter:
        Usage::send(UsageEvent::windowTiledByShortcut);
        notch().placeWindow(*zoneOf(action));
        return;
    }
}

void AppCoordinator::installStatusItem(std::function<void()> onQuit) {
    if (m_statusItem) {
        m_statusItem->remove();
        m_statusItem.reset();
    }
    // Read here only: a change takes effect at the next launch.
    if (!m_settings->snapshot().showsStatusItem) {
        return;
    }
    QPointer<AppCoordinator> self(this);
    StatusItemController::Environment environment;
    environment.makeStatusItem = m_makeStatusItem;
    environment.scheduler = &m_scheduler;
    environment.now = m_now;
    m_statusItem = std::make_unique<StatusItemController>(
        *m_model,
        [self](bool visible) {
            if (self) {
                self->notch().setSuppressed(visible);
            }
        },
        std::move(onQuit), std::move(environment));
    m_statusItem->setOnForceDelete([self] {
        if (self) {
            self->forceDelete().present({});
        }
    });
    m_statusItem->install();
    runDebugHooks();
}

std::optional<QByteArray> AppCoordinator::environmentVariable(const char* name) const {
    if (m_environmentVariable) {
        return m_environmentVariable(name);
    }
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

void AppCoordinator::runDebugHooks() {
    QPointer<AppCoordinator> self(this);
    // The hooks' waits are not tied to stop(): their effects are the same either way. The
    // handles live as long as the coordinator, so that a wait never outlives it.
    if (const auto value = environmentVariable("ORVEL_DEBUG_FORCEDELETE")) {
        QList<QUrl> items;
        if (*value != QByteArrayLiteral("1")) {
            for (const QByteArray& piece : value->split(':')) {
                if (!piece.isEmpty()) {
                    items.append(QUrl::fromLocalFile(QString::fromLocal8Bit(piece)));
                }
            }
        }
        m_debugTasks.push_back(m_scheduler.after(1, [self, items] {
            if (self) {
                self->forceDelete().present(items);
            }
        }));
    }
    if (environmentVariable("ORVEL_DEBUG_OVERLAY")) {
        showDebugOverlay();
    }
    if (const auto value = environmentVariable("ORVEL_DEBUG_MENUBAR")) {
        const bool collapses = *value == QByteArrayLiteral("collapsed");
        m_debugTasks.push_back(m_scheduler.after(1, [self, collapses] {
            if (!self) {
                return;
            }
            self->notch().setMenuBarSeparatorEnabled(true);
            if (collapses) {
                self->notch().collapseMenuBar();
            }
            self->m_debugTasks.push_back(self->m_scheduler.after(2, [self] {
                if (self) {
                    self->notch().dumpMenuBarDiagnostics();
                }
            }));
        }));
    }
    if (const auto value = environmentVariable("ORVEL_DEBUG_TAB")) {
        const std::optional<QString> browser =
            *value == QByteArrayLiteral("1") ? notch().defaultBrowserBundleIdentifier()
                                             : std::optional<QString>(QString::fromUtf8(*value));
        runTabDiagnostic(browser);
    }
    if (environmentVariable("ORVEL_DEBUG_PANEL")) {
        QPointer<StatusItemController> item(m_statusItem.get());
        m_debugTasks.push_back(m_scheduler.after(1, [item] {
            if (item && !item->isPanelShown()) {
                item->openPanelInternal();
            }
        }));
    }
}

void AppCoordinator::runTabDiagnostic(std::optional<QString> bundleIdentifier) {
    // Reading a browser's tab blocks on the browser, so it runs off the interface thread with
    // nothing of the coordinator but copies; it only writes lines.
    const std::function<void(const QByteArray&)> sink = m_writeDebugLine;
    auto write = [sink](const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (sink) {
            sink(bytes);
        } else {
            writeToStandardError(bytes);
        }
    };
    if (!bundleIdentifier) {
        write(QStringLiteral("[sekme] varsayılan tarayıcı bulunamadı"));
        return;
    }
    const QString browser = *bundleIdentifier;
    if (!notch().canScriptBrowser(browser)) {
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" betiklenemiyor"));
        return;
    }
    auto reader = notch().frontmostTabReader();
    QThreadPool::globalInstance()->start([browser, reader, write] {
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" sorgulanıyor…"));
        const std::optional<QUrl> address = reader(browser);
        const QString host = address && !address->host().isEmpty()
                                 ? address->host(QUrl::FullyEncoded)
                                 : QStringLiteral("okunamadı");
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" → ") + host);
    });
}

void AppCoordinator::showDebugOverlay() {
    QPointer<AppCoordinator> self(this);
    auto round = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> again = round;
    *round = [self, again](int waited) {
        if (!self) {
            return;
        }
        if (!self->m_model->nextMeeting() && waited < debugOverlayRounds) {
            self->m_debugTasks.push_back(self->m_scheduler.after(debugOverlayWait, [again, waited] {
                if (const auto next = again.lock()) {
                    (*next)(waited + 1);
                }
            }));
            return;
        }
        const Date now = self->m_now();
        const MeetingEvent event = self->m_model->nextMeeting().value_or(debugSampleEvent(now));
        const QList<DetectedLink> links = self->m_model->links(event);
        std::optional<MeetingEvent> following;
        for (const MeetingEvent& upcoming : self->m_model->upcoming()) {
            if (upcoming.id != event.id) {
                following = upcoming;
                break;
            }
        }
        self->m_alerts->overlay().show(OverlayContent(event, links, now, following),
                                       self->readiness(), [self](const OverlayAction&) {
                                           if (self) {
                                               self->m_alerts->overlay().hide();
                                           }
                                       });
    };
    m_debugOverlayRound = round;
    (*round)(0);
}

MeetingEvent AppCoordinator::debugSampleEvent(Date now) {
    const QList<MeetingAttendee> attendees{
        {QStringLiteral("deniz.aksoy@example.com"), QStringLiteral("Deniz Aksoy"),
         ParticipantStatus::accepted, true, false},
        {QStringLiteral("ece.yildiz@example.com"), QStringLiteral("Ece Yıldız"),
         ParticipantStatus::accepted, false, false},
        {QStringLiteral("mert.kaya@example.com"), QStringLiteral("Mert Kaya"),
         ParticipantStatus::tentative, false, false},
        {QStringLiteral("sen@example.com"), QStringLiteral("Sen"), ParticipantStatus::accepted,
         false, true},
    };
    return MeetingEvent(
        QStringLiteral("orvel.debug"), localized(module, QStringLiteral("Örnek Toplantı")),
        now + 90, now + 1800, false, QString(), std::nullopt,
        localized(module, QStringLiteral("Gündem:\n- Sprint durumu\n"
                                         "https://meet.google.com/orv-elde-bug\n"
                                         "- Riskler")),
        std::nullopt, ParticipantStatus::accepted, attendees.first().name, attendees);
}

SettingsWindowContent AppCoordinator::settingsWindow() {
    QPointer<AppCoordinator> self(this);
    SettingsWindowContent content;
    content.store = m_settings.get();
    content.calendarStore = m_calendarStore.get();
    content.onRequestCalendarAccess = [self](std::function<void(bool)> completion) {
        if (!self) {
            completion(false);
            return;
        }
        self->requestCalendarAccess(std::move(completion));
    };
    content.modules = notch().moduleDescriptors();
    for (const ShortcutAction action : allCases<ShortcutAction>()) {
        content.shortcutActions.append({rawText(action), displayName(action)});
    }
    const QHash<ShortcutAction, QString> failures = shortcuts().failures();
    for (auto failure = failures.cbegin(); failure != failures.cend(); ++failure) {
        content.shortcutFailures.insert(rawText(failure.key()), failure.value());
    }
    content.updater = m_updater.data();
    content.onAppear = [] { Usage::send(UsageEvent::settingsOpened); };
    return content;
}

void AppCoordinator::openSettings() {
    m_subsystems.settingsWindow->showSettings(settingsWindow());
}

void AppCoordinator::showOnboarding(OnboardingContent content) {
    m_subsystems.settingsWindow->showOnboarding(std::move(content));
}

OnboardingContent AppCoordinator::onboardingView(
    std::function<void(std::function<void(bool)>)> onRequestNotifications,
    std::function<void()> onFinish) {
    QPointer<AppCoordinator> self(this);
    OnboardingContent content;
    content.store = m_settings.get();
    content.calendarStore = m_calendarStore.get();
    content.onRequestCalendarAccess = settingsWindow().onRequestCalendarAccess;
    content.onRequestNotifications = std::move(onRequestNotifications);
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

void AppCoordinator::createQuickMeeting(
    const QString& title, int minutes,
    std::function<void(std::expected<QString, CalendarWriteError>)> completion) {
    const std::shared_ptr<CalendarWriting> writer = m_calendarStore->writingProvider();
    if (!writer) {
        completion(std::unexpected(CalendarWriteError::provider(
            localized(module, QStringLiteral("Bu takvim kaynağı yazmayı desteklemiyor.")))));
        return;
    }
    const Date start = m_now();
    const Date end = start + double(minutes) * 60;
    QPointer<AppCoordinator> self(this);
    writer->createEvent(title, start, end, std::nullopt, std::nullopt, std::nullopt,
                        [self, completion](std::expected<QString, CalendarWriteError> created) {
                            if (!created || !self) {
                                completion(std::move(created));
                                return;
                            }
                            self->m_calendarStore->refresh([self, completion, id = *created] {
                                if (self) {
                                    self->m_model->recompute();
                                }
                                completion(id);
                            });
                        });
}

} // namespace orvel
