#include "OrvelUI/Notch/NotchCoordinator.h"

#include "MeetingControl/MeetingController.h"

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/Settings.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/Notch/DebugSampleMeeting.h"
#include "OrvelUI/Notch/MeetingTabView.h"
#include "OrvelUI/Notch/NotchDebugValue.h"
#include "OrvelUI/Notch/NotchSurfaceView.h"
#include "Platform/Screens/ScreenList.h"
#include "Platform/SessionEvents/LinuxSessionEventCenter.h"
#include "Presence/PresenceMonitor.h"
#include "SettingsUI/SettingsComponents.h"
#include "Shortcuts/ShortcutAction.h"
#include "SystemMetrics/SystemMetricsStore.h"

#include <QDateTime>

#include <cstdlib>
#include <utility>

namespace orvel {

namespace {

Date wallClock() {
    return Date::fromQDateTime(QDateTime::currentDateTimeUtc());
}

// How long after the notch first opens the icon theme is read: past the opening's animation.
constexpr TimeInterval iconThemeDelay = 0.5;

// The fonts the expanded notch's tabs and panes set their texts in: the type scale and the few
// sizes of the notch's own beside it, with the meeting tab's large countdown.
QList<QFont> expandedNotchFonts() {
    QList<QFont> fonts = Ov::typeScale();
    fonts += {ovSystemFont(10),
              ovSystemFont(10, QFont::Medium),
              ovSystemFont(10, QFont::DemiBold),
              ovSystemFont(9),
              ovSystemFont(30, QFont::DemiBold),
              ovSystemFont(11, QFont::Medium, OvFontDesign::monospaced),
              MeetingTabView::countdownFont()};
    return fonts;
}

} // namespace

NotchCoordinator::NotchCoordinator(Environment environment,
                                   const std::vector<NotchModuleFactory>& modules, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_scheduler(m_environment.scheduler != nullptr ? *m_environment.scheduler
                                                     : QtScheduler::shared())
    , m_now(m_environment.now ? m_environment.now : std::function<Date()>(wallClock))
    , m_calendar(Calendar::current()) {
    m_controller = std::make_unique<NotchController>(m_scheduler, m_environment.screens != nullptr
                                                                      ? *m_environment.screens
                                                                      : ScreenList::system());
    m_environment.openSettings = calmingFirst(std::move(m_environment.openSettings));
    m_environment.openCameraSettings = calmingFirst(std::move(m_environment.openCameraSettings));
    m_registry = std::make_unique<NotchModuleRegistry>();
    m_activities = std::make_unique<NotchActivityCenter>(m_scheduler, m_now);
    m_systemEvents = std::make_unique<SystemEventObserver>(m_environment.sessionEvents
                                                               ? m_environment.sessionEvents
                                                               : LinuxSessionEventCenter::shared());
    m_band =
        std::make_unique<NotchBandCoordinator>(*m_controller, *m_registry, *m_activities, m_now);
    m_modules = std::make_unique<NotchModuleRoster>(*m_registry);
    NotchModuleContext context{*m_controller, *m_activities,           m_scheduler,
                               m_now,         m_environment.keepAwake, m_environment.metrics};
    context.addToShelf = [this](const QList<QUrl>& files) { return m_modules->addFiles(files); };
    context.recordNotification = [this](const NotchNotification& notification) {
        return m_modules->recordNotification(notification);
    };
    context.isBandFreeFor = [this](const QString& moduleID) {
        return m_isEnabled && m_band->isBandFreeFor(moduleID);
    };
    m_modules->build(modules, context);
    // The pointer comes to rest on the notch a moment before the click that opens it: time
    // enough to make the fonts of the expanded notch, which would otherwise all be made in the
    // opening frame.
    m_fontEngines = std::make_unique<FontEngineWarmUp>(m_scheduler);
    QObject::connect(m_controller.get(), &NotchController::hoveringChanged, this,
                     [this](bool hovering) {
                         if (!hovering) {
                             if (NotchSurfaceView* shown = surface()) {
                                 shown->dropPreparedExpanded();
                             }
                             return;
                         }
                         m_fontEngines->start(expandedNotchFonts());
                         // Then the expanded notch itself, in the fonts just readied.
                         m_fontEngines->whenDone([this] {
                             NotchSurfaceView* shown = surface();
                             if (shown != nullptr && m_controller->isHovering()) {
                                 shown->prepareExpanded();
                             }
                         });
                         // And, on a worker, what is kept for every thread: the symbols, a few
                         // dozen of which the first opening would otherwise draw, and ICU's data
                         // for naming days in the interface's language, which the first tab that
                         // lists days would otherwise read (tens of milliseconds from a cold
                         // disk).
                         if (!std::exchange(m_workerPrepared, true)) {
                             backgroundPool()([locale = QLocale()] {
                                 ovPrepareSymbols();
                                 prepareDayFormats(locale);
                             });
                         }
                     });
    // The settings window opens from the expanded notch, and its first paint would read the
    // desktop's icon theme (tens of milliseconds). It is read once the notch has first opened
    // and come to rest, when no animation waits on the interface thread.
    QObject::connect(m_controller.get(), &NotchController::presentationChanged, this, [this] {
        if (m_controller->presentation().state == NotchState::expanded &&
            !std::exchange(m_iconThemeRequested, true)) {
            m_iconThemeTurn = m_scheduler.after(iconThemeDelay, [] { prepareSystemSymbolIcons(); });
        }
    });
    for (const NotchActivitySourceFactory& factory : m_environment.activitySources) {
        if (std::unique_ptr<NotchActivitySource> source = factory ? factory(context) : nullptr) {
            m_activitySources.push_back(std::move(source));
        }
    }
}

NotchCoordinator::~NotchCoordinator() {
    m_band->stop();
    m_systemEvents->stop();
    m_controller->remove();
    // The registry drops destroyed modules by itself; the controller outlives the modules that
    // may refer to it.
    m_modules->clear();
}

// MARK: host

void NotchCoordinator::connect(MeetingModel& model, PresenceMonitor& presence, Callbacks callbacks,
                               std::int64_t streak, std::optional<Date> lastPomodoroDay) {
    m_model = &model;
    m_presence = &presence;
    m_callbacks = std::move(callbacks);
    m_callbacks.onOpenForceDelete = calmingFirst(std::move(m_callbacks.onOpenForceDelete));
    m_callbacks.onSendToForceDelete = calmingFirst(std::move(m_callbacks.onSendToForceDelete));
    m_band->setMeeting(m_model.data(), m_presence.data());
    m_modules->connect(m_callbacks, streak, lastPomodoroDay);
}

void NotchCoordinator::start() {
    if (m_isStarted) {
        return;
    }
    m_isStarted = true;
    // Only the panel depends on the switch: the loops, the observer and the debug hooks run
    // from the start, so a notch switched on later shows its bands at once.
    if (m_isEnabled) {
        install();
    }
    for (const auto& [hook, value] : std::exchange(m_pendingDebugHooks, {})) {
        applyDebugHook(hook, value);
    }
    QPointer<NotchCoordinator> self(this);
    m_systemEvents->start([self](SystemEvent event) {
        if (self) {
            self->handleSystemEvent(event);
        }
    });
    m_band->watchForEvents();
    m_band->watchForMeetingBanner();
    m_band->watchForActivities();
    for (const auto& source : m_activitySources) {
        source->start(*m_activities);
    }
    qCInfo(lcNotchCoordinator).noquote() << QStringLiteral("notch başladı: %1 modül, açık=%2")
                                                .arg(m_modules->size())
                                                .arg(m_isEnabled ? 1 : 0);
}

void NotchCoordinator::stop() {
    m_band->stop();
    m_systemEvents->stop();
    for (const auto& source : m_activitySources) {
        source->stop();
    }
    m_registry->deactivateAll();
    m_controller->remove();
    m_surface = nullptr;
    m_surfaceWidget = nullptr;
    m_isStarted = false;
    emit surfaceChanged();
}

void NotchCoordinator::setEnabled(bool enabled) {
    m_isEnabled = enabled;
    if (enabled) {
        install();
    } else {
        m_controller->remove();
        m_surface = nullptr;
        m_surfaceWidget = nullptr;
        emit surfaceChanged();
    }
}

void NotchCoordinator::setSuppressed(bool suppressed) {
    m_controller->setSuppressed(suppressed);
}

void NotchCoordinator::present(const NotchNotification& notification) {
    if (m_modules->presentNotification(notification)) {
        return;
    }
    // Without the notifications module they are only kept.
    m_notifications.append(notification);
    qCInfo(lcNotchCoordinator).noquote()
        << QStringLiteral("notch bildirimi alındı: %1").arg(notification.id);
}

void NotchCoordinator::noticePosted(const NotchNotification& notification) {
    m_modules->noticePosted(notification);
}

void NotchCoordinator::applySettings(const Settings& effective) {
    const bool showsWithoutNotch = m_controller->showsOnScreensWithoutNotch();
    m_controller->setShowsOnScreensWithoutNotch(effective.notchShowsOnScreensWithoutNotch);
    // The switch decides whether a screen without a notch gets the panel, which is placed once:
    // the panel is placed again (or left out) when it changes.
    if (showsWithoutNotch != effective.notchShowsOnScreensWithoutNotch && m_isStarted &&
        m_isEnabled) {
        install();
    }
    m_controller->setShowsHoverHandleWhenHovering(effective.notchShowsHoverHandle);
    const auto join = effective.shortcuts.constFind(
        QString::fromLatin1(EnumCases<ShortcutAction>::raw(ShortcutAction::joinNextMeeting)));
    m_joinShortcut = join != effective.shortcuts.constEnd() ? std::optional<ShortcutBinding>(*join)
                                                            : std::nullopt;
    if (NotchSurfaceView* shown = surface()) {
        shown->setJoinShortcut(m_joinShortcut);
    }
    m_modules->applySettings(effective);
}

// MARK: panel

void NotchCoordinator::install() {
    QPointer<NotchCoordinator> self(this);
    NotchSurfaceView* built = nullptr;
    m_controller->install([&](NotchController& controller) -> QWidget* {
        NotchSurfaceView::Parts parts{
            controller,
            *m_registry,
            m_model.data(),
            m_presence.data(),
            m_environment.meetingController.get(),
            m_calendar,
            QLocale(),
            [self](const MeetingEvent& event) {
                if (self && self->m_callbacks.onRunningLate) {
                    self->m_callbacks.onRunningLate(event);
                }
            },
            m_environment.openSettings,
            m_environment.openCameraSettings,
            [self](const QList<QUrl>& files) { return self && self->m_modules->addFiles(files); },
            m_scheduler,
            m_now,
            m_environment.runsClock};
        built = new NotchSurfaceView(std::move(parts));
        built->setJoinShortcut(m_joinShortcut);
        return built;
    });
    m_surface = built;
    m_surfaceWidget = built;
    emit surfaceChanged();
}

void NotchCoordinator::openWindow(const std::function<void()>& open) {
    m_controller->setState(NotchState::calm);
    if (open) {
        open();
    }
}

void NotchCoordinator::handleSystemEvent(SystemEvent event) {
    switch (event) {
    case SystemEvent::willSleep:
        m_controller->setState(NotchState::calm);
        break;
    case SystemEvent::didWake:
    case SystemEvent::clockChanged:
    case SystemEvent::timeZoneChanged:
        m_modules->clockMayHaveJumped();
        break;
    case SystemEvent::screensChanged:
        // Rebuilt for the new screens; a notch switched off stays off.
        if (m_isEnabled) {
            install();
        }
        break;
    default:
        break;
    }
}

// MARK: debug hooks

QStringList NotchCoordinator::describeNotch() const {
    const NotchSurfaceView* shown = surface();
    return shown != nullptr ? shown->describe() : QStringList();
}

std::expected<void, NotchDebugHooks::Refusal>
NotchCoordinator::runDebugHook(DebugHook hook, const QVariant& value) {
    using Failure = Refusal;
    switch (hook) {
    case DebugHook::shelf:
        if (!m_modules->acceptsFiles()) {
            return std::unexpected(
                Failure{Failure::Kind::unavailable, QStringLiteral("no file shelf in the notch")});
        }
        break;
    case DebugHook::systemDemo:
        if (!m_environment.metrics) {
            return std::unexpected(
                Failure{Failure::Kind::unavailable, QStringLiteral("no metrics store")});
        }
        break;
    case DebugHook::notch: {
        const auto asked = NotchDebugValue::parse(value.toString());
        if (!asked) {
            return std::unexpected(Failure{Failure::Kind::invalidParameter, asked.error()});
        }
        if (asked->kind == NotchDebugValue::Kind::focus &&
            m_registry->module(asked->module) == nullptr) {
            return std::unexpected(
                Failure{Failure::Kind::invalidParameter,
                        QStringLiteral("no module \"%1\" in the notch").arg(asked->module)});
        }
        break;
    }
    }
    // Before start the panel and the modules are not up: the hook waits for them.
    if (!m_isStarted) {
        m_pendingDebugHooks.emplace_back(hook, value);
        return {};
    }
    applyDebugHook(hook, value);
    return {};
}

void NotchCoordinator::applyDebugHook(DebugHook hook, const QVariant& value) {
    switch (hook) {
    case DebugHook::shelf: {
        QList<QUrl> files;
        for (const QString& path : value.toStringList()) {
            if (!path.isEmpty()) {
                files.append(QUrl::fromLocalFile(path));
            }
        }
        m_modules->addFiles(files);
        return;
    }
    case DebugHook::systemDemo:
        // Fixed figures for screenshots and demonstrations, on the store the notch and the
        // status item share.
        m_environment.metrics->loadDemoSnapshot();
        qCInfo(lcNotchCoordinator).noquote()
            << QStringLiteral("hata ayıklama: sistem ölçümü demo verisiyle dolduruldu");
        return;
    case DebugHook::notch:
        break;
    }
    // Checked when asked for.
    const NotchDebugValue asked = *NotchDebugValue::parse(value.toString());
    switch (asked.kind) {
    case NotchDebugValue::Kind::hintBand:
    case NotchDebugValue::Kind::liveBand: {
        // The sample meeting in place of the model's: 90 s ahead for the hint band; for the live
        // band begun half a minute ago, with a camera or microphone in use.
        const bool live = asked.kind == NotchDebugValue::Kind::liveBand;
        const Date now = m_now();
        m_band->setSampleMeeting(
            NotchBandCoordinator::SampleMeeting{debugSampleMeeting(live ? now - 120 : now), live});
        qCInfo(lcNotchCoordinator).noquote()
            << QStringLiteral("hata ayıklama: %1 bandı zorlandı").arg(value.toString());
        return;
    }
    case NotchDebugValue::Kind::focus: {
        NotchModule* focused = m_registry->module(asked.module);
        if (focused == nullptr) {
            return;
        }
        m_controller->setTab(NotchTab::tools);
        m_controller->focus(asked.module, focused->focusedSize());
        break;
    }
    case NotchDebugValue::Kind::tab:
        m_controller->setTab(asked.tab);
        m_controller->setState(NotchState::expanded);
        break;
    }
    qCInfo(lcNotchCoordinator).noquote()
        << QStringLiteral("hata ayıklama: notch %1 durumunda açıldı").arg(value.toString());
}

} // namespace orvel
