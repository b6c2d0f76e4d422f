#include "OrvelUI/ActionDispatcher.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/AlertCoordinator.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"
#include "SubsystemSeams/ForceDeleteSeam.h"
#include "SubsystemSeams/NotchSeams.h"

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

ActionDispatcher::ActionDispatcher(Targets targets, Scheduler& scheduler, Environment environment,
                                   QObject* parent)
    : QObject(parent)
    , m_targets(targets)
    , m_scheduler(scheduler)
    , m_environment(std::move(environment)) {}

ActionDispatcher::~ActionDispatcher() = default;

void ActionDispatcher::setStatusItem(StatusItemController* statusItem) {
    m_statusItem = statusItem;
}

void ActionDispatcher::perform(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::joinNextMeeting: {
        const std::optional<MeetingEvent> next = m_targets.model.nextMeeting();
        if (!next) {
            return;
        }
        // No link, or several to choose from: the panel lets the user choose.
        if (!m_targets.model.joinBestLink(*next) && m_statusItem && !m_statusItem->isPanelShown()) {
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
        m_targets.settings.set(&Settings::notchEnabled,
                               !m_targets.settings.snapshot().notchEnabled);
        return;
    case ShortcutAction::snoozeCurrentAlert:
        Usage::send(UsageEvent::alertSnoozed);
        m_targets.alerts.snoozeVisibleAlert(300);
        return;
    case ShortcutAction::dismissCurrentAlert:
        Usage::send(UsageEvent::alertDismissed);
        m_targets.alerts.dismissVisibleAlert();
        return;
    case ShortcutAction::toggleAwake:
        m_targets.notch.awake->toggleAwake();
        return;
    case ShortcutAction::windowLeftHalf:
    case ShortcutAction::windowRightHalf:
    case ShortcutAction::windowTopHalf:
    case ShortcutAction::windowBottomHalf:
    case ShortcutAction::windowFullScreen:
    case ShortcutAction::windowCenter:
        Usage::send(UsageEvent::windowTiledByShortcut);
        m_targets.notch.windowPlacement->placeWindow(*zoneOf(action));
        return;
    }
}

std::optional<QByteArray> ActionDispatcher::environmentVariable(const char* name) const {
    if (m_environment.environmentVariable) {
        return m_environment.environmentVariable(name);
    }
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

void ActionDispatcher::runDebugHooks() {
    // The hooks' waits are not tied to the coordinator's stop: their effects are the same either
    // way. The handles live as long as the dispatcher, so that a wait never outlives it.
    if (const auto value = environmentVariable("ORVEL_DEBUG_FORCEDELETE")) {
        runForceDeleteHook(*value);
    }
    if (environmentVariable("ORVEL_DEBUG_OVERLAY")) {
        showDebugOverlay();
    }
    if (const auto value = environmentVariable("ORVEL_DEBUG_MENUBAR")) {
        runMenuBarHook(*value);
    }
    if (const auto value = environmentVariable("ORVEL_DEBUG_TAB")) {
        const std::optional<QString> browser =
            *value == QByteArrayLiteral("1")
                ? m_targets.notch.meetingControls->defaultBrowserBundleIdentifier()
                : std::optional<QString>(QString::fromUtf8(*value));
        runTabDiagnostic(browser);
    }
    if (environmentVariable("ORVEL_DEBUG_PANEL")) {
        runPanelHook();
    }
}

void ActionDispatcher::runForceDeleteHook(const QByteArray& value) {
    // "1" opens the window empty; anything else is a colon-separated list of paths.
    QList<QUrl> items;
    if (value != QByteArrayLiteral("1")) {
        for (const QByteArray& piece : value.split(':')) {
            if (!piece.isEmpty()) {
                items.append(QUrl::fromLocalFile(QString::fromLocal8Bit(piece)));
            }
        }
    }
    QPointer<ActionDispatcher> self(this);
    m_debugTasks.push_back(m_scheduler.after(1, [self, items] {
        if (self) {
            self->m_targets.forceDelete.present(items);
        }
    }));
}

void ActionDispatcher::runMenuBarHook(const QByteArray& value) {
    const bool collapses = value == QByteArrayLiteral("collapsed");
    QPointer<ActionDispatcher> self(this);
    m_debugTasks.push_back(m_scheduler.after(1, [self, collapses] {
        if (!self) {
            return;
        }
        MenuBarSeparator& menuBar = *self->m_targets.notch.menuBar;
        menuBar.setMenuBarSeparatorEnabled(true);
        if (collapses) {
            menuBar.collapseMenuBar();
        }
        self->m_debugTasks.push_back(self->m_scheduler.after(2, [self] {
            if (self) {
                self->m_targets.notch.menuBar->dumpMenuBarDiagnostics();
            }
        }));
    }));
}

void ActionDispatcher::runPanelHook() {
    QPointer<StatusItemController> item(m_statusItem);
    m_debugTasks.push_back(m_scheduler.after(1, [item] {
        if (item && !item->isPanelShown()) {
            item->openPanelInternal();
        }
    }));
}

void ActionDispatcher::runTabDiagnostic(std::optional<QString> bundleIdentifier) {
    // Reading a browser's tab blocks on the browser, so it runs off the interface thread with
    // nothing of the dispatcher but copies; it only writes lines.
    const std::function<void(const QByteArray&)> sink = m_environment.writeDebugLine;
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
    const MeetingControls& controls = *m_targets.notch.meetingControls;
    if (!controls.canScriptBrowser(browser)) {
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" betiklenemiyor"));
        return;
    }
    auto reader = controls.frontmostTabReader();
    QThreadPool::globalInstance()->start([browser, reader, write] {
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" sorgulanıyor…"));
        const std::optional<QUrl> address = reader(browser);
        const QString host = address && !address->host().isEmpty()
                                 ? address->host(QUrl::FullyEncoded)
                                 : QStringLiteral("okunamadı");
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" → ") + host);
    });
}

void ActionDispatcher::showDebugOverlay() {
    QPointer<ActionDispatcher> self(this);
    auto round = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> again = round;
    *round = [self, again](int waited) {
        if (!self) {
            return;
        }
        MeetingModel& model = self->m_targets.model;
        if (!model.nextMeeting() && waited < debugOverlayRounds) {
            self->m_debugTasks.push_back(self->m_scheduler.after(debugOverlayWait, [again, waited] {
                if (const auto next = again.lock()) {
                    (*next)(waited + 1);
                }
            }));
            return;
        }
        const Date now = self->m_environment.now();
        const MeetingEvent event = model.nextMeeting().value_or(debugSampleEvent(now));
        const QList<DetectedLink> links = model.links(event);
        std::optional<MeetingEvent> following;
        for (const MeetingEvent& upcoming : model.upcoming()) {
            if (upcoming.id != event.id) {
                following = upcoming;
                break;
            }
        }
        self->m_targets.alerts.overlay().show(OverlayContent(event, links, now, following),
                                              self->m_environment.readiness(),
                                              [self](const OverlayAction&) {
                                                  if (self) {
                                                      self->m_targets.alerts.overlay().hide();
                                                  }
                                              });
    };
    m_debugOverlayRound = round;
    (*round)(0);
}

MeetingEvent ActionDispatcher::debugSampleEvent(Date now) {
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

void ActionDispatcher::createQuickMeeting(
    const QString& title, int minutes,
    std::function<void(std::expected<QString, CalendarWriteError>)> completion) {
    const std::shared_ptr<CalendarWriting> writer = m_targets.calendarStore.writingProvider();
    if (!writer) {
        completion(std::unexpected(CalendarWriteError::provider(
            localized(module, QStringLiteral("Bu takvim kaynağı yazmayı desteklemiyor.")))));
        return;
    }
    const Date start = m_environment.now();
    const Date end = start + double(minutes) * 60;
    QPointer<ActionDispatcher> self(this);
    writer->createEvent(title, start, end, std::nullopt, std::nullopt, std::nullopt,
                        [self, completion](std::expected<QString, CalendarWriteError> created) {
                            if (!created || !self) {
                                completion(std::move(created));
                                return;
                            }
                            self->m_targets.calendarStore.refresh(
                                [self, completion, id = *created] {
                                    if (self) {
                                        self->m_targets.model.recompute();
                                    }
                                    completion(id);
                                });
                        });
}

} // namespace orvel
