#include "OrvelUI/Notch/NotchCoordinator.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/Settings.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/Notch/NotchSurfaceView.h"
#include "Platform/Screens/ScreenList.h"
#include "Presence/PresenceMonitor.h"
#include "SystemMetrics/SystemMetricsStore.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcNotchCoordinator, "notchcoordinator")

namespace {

const char* const module = "OrvelUI";

Date wallClock() {
    return Date::fromQDateTime(QDateTime::currentDateTimeUtc());
}

bool isWithinCalmWindow(const CountdownState& state) {
    return state.kind != CountdownState::Kind::idle && state.remaining > 0 &&
           state.remaining < NotchCoordinator::calmCountdownWindow;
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
    m_controller = m_environment.screens != nullptr
                       ? std::make_unique<NotchController>(m_scheduler, *m_environment.screens)
                       : std::make_unique<NotchController>(m_scheduler);
    m_registry = std::make_unique<NotchModuleRegistry>();
    m_activities = std::make_unique<NotchActivityCenter>(m_scheduler, m_now);
    m_meetingControls = m_environment.meetingControls ? m_environment.meetingControls
                                                      : std::make_shared<NoMeetingControls>();
    m_systemEvents = m_environment.sessionEvents
                         ? std::make_unique<SystemEventObserver>(m_environment.sessionEvents)
                         : std::make_unique<SystemEventObserver>();
    // Registration in the order given: it is the order of the settings' list, of overrides and
    // of every tie the registry breaks.
    NotchModuleContext context{*m_controller, *m_activities,           m_scheduler,
                               m_now,         m_environment.keepAwake, m_environment.metrics};
    context.addToShelf = [this](const QList<QUrl>& files) {
        NotchFileShelf* shelf = moduleWith<NotchFileShelf>();
        if (shelf == nullptr) {
            return false;
        }
        shelf->addFiles(files);
        return true;
    };
    context.recordNotification = [this](const NotchNotification& notification) {
        NotchNotificationSink* sink = moduleWith<NotchNotificationSink>();
        if (sink == nullptr) {
            return false;
        }
        sink->recordNotification(notification);
        return true;
    };
    context.isBandFreeFor = [this](const QString& moduleID) {
        if (!m_isEnabled || m_controller->isSuppressed() ||
            m_controller->state() == NotchState::expanded) {
            return false;
        }
        // The meeting's band goes before every module's event, as the surface draws it.
        const MeetingBanner band = m_debugBanner ? *m_debugBanner : meetingBand();
        if (m_model != nullptr && m_model->nextMeeting() && band != MeetingBanner::none) {
            return false;
        }
        const auto winner = m_registry->winningEvent();
        return !winner || winner->module->id() == moduleID;
    };
    for (const NotchModuleFactory& factory : modules) {
        std::unique_ptr<NotchModule> built = factory ? factory(context) : nullptr;
        if (!built) {
            continue;
        }
        if (m_registry->module(built->id()) != nullptr) {
            qCWarning(lcNotchCoordinator).noquote()
                << QStringLiteral("modül iki kez kaydedilmek istendi: %1").arg(built->id());
            continue;
        }
        m_registry->registerModule(*built);
        m_modules.push_back(std::move(built));
    }
    for (const NotchActivitySourceFactory& factory : m_environment.activitySources) {
        if (std::unique_ptr<NotchActivitySource> source = factory ? factory(context) : nullptr) {
            m_activitySources.push_back(std::move(source));
        }
    }
}

NotchCoordinator::~NotchCoordinator() {
    disconnectAll(m_eventWatch);
    disconnectAll(m_bannerWatch);
    disconnectAll(m_activityWatch);
    m_systemEvents->stop();
    m_controller->remove();
    // The registry drops destroyed modules by itself; the controller outlives the modules that
    // may refer to it.
    m_modules.clear();
}

const QSet<QString>& NotchCoordinator::defaultEnabled() {
    // "window" is on by default, as the window module itself starts: the settings must not show
    // a running module as off.
    static const QSet<QString> ids{
        QStringLiteral("awake"),   QStringLiteral("battery"),       QStringLiteral("timer"),
        QStringLiteral("focus"),   QStringLiteral("shelf"),         QStringLiteral("forcedelete"),
        QStringLiteral("capture"), QStringLiteral("notifications"), QStringLiteral("systemmonitor"),
        QStringLiteral("window"),
    };
    return ids;
}

std::optional<QString> NotchCoordinator::requirementNote(const QString& id) {
    using Note = QString (*)();
    static const QHash<QString, Note> notes{
        {QStringLiteral("bluetooth"),
         [] { return localized(module, QStringLiteral("BlueZ ister")); }},
        {QStringLiteral("weather"),
         [] { return localized(module, QStringLiteral("Konum servisi ve ağ bağlantısı ister")); }},
        {QStringLiteral("systemhud"),
         [] {
             return localized(module, QStringLiteral("Parlaklık tuşları için X11 oturumu ister"));
         }},
        {QStringLiteral("clipboard"),
         [] { return localized(module, QStringLiteral("Panonu okur")); }},
        {QStringLiteral("capture"),
         [] { return localized(module, QStringLiteral("X11 oturumu ister")); }},
        {QStringLiteral("window"),
         [] { return localized(module, QStringLiteral("X11 oturumu ister")); }},
        {QStringLiteral("dictation"),
         [] { return localized(module, QStringLiteral("Mikrofon ve X11 oturumu ister")); }},
        {QStringLiteral("menubar"),
         [] {
             return localized(module, QStringLiteral("Sistem tepsisine bir ayırıcı öğe ekler"));
         }},
    };
    const auto found = notes.constFind(id);
    if (found == notes.constEnd()) {
        return std::nullopt;
    }
    // Looked up on every read, in the language of the moment.
    return (*found)();
}

// MARK: host

void NotchCoordinator::connect(MeetingModel& model, PresenceMonitor& presence, Callbacks callbacks,
                               std::int64_t streak, std::optional<Date> lastPomodoroDay) {
    m_model = &model;
    m_presence = &presence;
    m_callbacks = std::move(callbacks);
    for (const auto& each : m_modules) {
        if (auto* keeper = dynamic_cast<NotchStreakKeeper*>(each.get())) {
            keeper->restorePomodoroStreak(streak, lastPomodoroDay);
        }
        if (auto* hooks = dynamic_cast<NotchModuleHooks*>(each.get())) {
            hooks->connect(m_callbacks);
        }
    }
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
    runDebugHooks();
    QPointer<NotchCoordinator> self(this);
    m_systemEvents->start([self](SystemEvent event) {
        if (self) {
            self->handleSystemEvent(event);
        }
    });
    watchForEvents();
    watchForMeetingBanner();
    watchForActivities();
    qCInfo(lcNotchCoordinator).noquote() << QStringLiteral("notch başladı: %1 modül, açık=%2")
                                                .arg(m_modules.size())
                                                .arg(m_isEnabled ? 1 : 0);
}

void NotchCoordinator::stop() {
    disconnectAll(m_eventWatch);
    disconnectAll(m_bannerWatch);
    disconnectAll(m_activityWatch);
    m_watchesMeetingBand = false;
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
        m_surfaceWidget = nullptr;
        emit surfaceChanged();
    }
}

void NotchCoordinator::setSuppressed(bool suppressed) {
    m_controller->setSuppressed(suppressed);
}

void NotchCoordinator::present(const NotchNotification& notification) {
    if (NotchNotificationSink* sink = moduleWith<NotchNotificationSink>()) {
        sink->presentNotification(notification);
        return;
    }
    // Without the notifications module they are only kept.
    m_notifications.append(notification);
    qCInfo(lcNotchCoordinator).noquote()
        << QStringLiteral("notch bildirimi alındı: %1").arg(notification.id);
}

void NotchCoordinator::applySettings(const Settings& effective) {
    m_controller->setShowsOnScreensWithoutNotch(effective.notchShowsOnScreensWithoutNotch);
    m_controller->setShowsHoverHandleWhenHovering(effective.notchShowsHoverHandle);
    for (const auto& each : m_modules) {
        if (auto* hooks = dynamic_cast<NotchModuleHooks*>(each.get())) {
            hooks->applySettings(effective);
        }
    }
}

// MARK: switches

QList<ModuleDescriptor> NotchCoordinator::moduleDescriptors() const {
    QList<ModuleDescriptor> descriptors;
    for (NotchModule* each : m_registry->modules()) {
        descriptors.append({each->id(), each->displayName(), defaultEnabled().contains(each->id()),
                            requirementNote(each->id())});
    }
    return descriptors;
}

QList<std::pair<QString, bool>> NotchCoordinator::moduleStates() const {
    QList<std::pair<QString, bool>> states;
    for (NotchModule* each : m_registry->modules()) {
        states.append({each->id(), each->isEnabled()});
    }
    return states;
}

void NotchCoordinator::setModuleEnabled(const QString& id, bool enabled) {
    m_registry->setEnabled(enabled, id);
}

// MARK: panel

void NotchCoordinator::install() {
    QPointer<NotchCoordinator> self(this);
    NotchSurfaceView* built = nullptr;
    m_controller->install([&](NotchController& controller) -> QWidget* {
        NotchSurfaceView::Parts parts{controller,
                                      *m_registry,
                                      m_model.data(),
                                      m_presence.data(),
                                      *m_meetingControls,
                                      m_environment.meetingActions,
                                      *m_activities,
                                      m_debugBanner,
                                      m_calendar,
                                      QLocale(),
                                      [self](const MeetingEvent& event) {
                                          if (self && self->m_callbacks.onRunningLate) {
                                              self->m_callbacks.onRunningLate(event);
                                          }
                                      },
                                      m_environment.openSettings,
                                      m_environment.openCameraSettings,
                                      [self](const QList<QUrl>& files) {
                                          NotchFileShelf* shelf =
                                              self ? self->moduleWith<NotchFileShelf>() : nullptr;
                                          if (shelf == nullptr) {
                                              return false;
                                          }
                                          shelf->addFiles(files);
                                          return true;
                                      },
                                      m_scheduler,
                                      m_now,
                                      m_environment.runsClock};
        built = new NotchSurfaceView(std::move(parts));
        return built;
    });
    m_surface = built;
    m_surfaceWidget = built;
    emit surfaceChanged();
}

void NotchCoordinator::handleSystemEvent(SystemEvent event) {
    switch (event) {
    case SystemEvent::willSleep:
        m_controller->setState(NotchState::calm);
        break;
    case SystemEvent::didWake:
    case SystemEvent::clockChanged:
    case SystemEvent::timeZoneChanged:
        for (const auto& each : m_modules) {
            if (auto* watcher = dynamic_cast<NotchClockWatcher*>(each.get())) {
                watcher->clockMayHaveJumped();
            }
        }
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

std::optional<QByteArray> NotchCoordinator::variable(const char* name) const {
    if (m_environment.environmentVariable) {
        return m_environment.environmentVariable(name);
    }
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

void NotchCoordinator::runDebugHooks() {
    if (const auto shelf = variable("ORVEL_DEBUG_SHELF")) {
        QList<QUrl> files;
        for (const QByteArray& piece : shelf->split(':')) {
            if (!piece.isEmpty()) {
                files.append(QUrl::fromLocalFile(QString::fromUtf8(piece)));
            }
        }
        if (NotchFileShelf* target = moduleWith<NotchFileShelf>()) {
            target->addFiles(files);
        }
    }
    // Fixed figures for screenshots and demonstrations, on the store the notch and the status
    // item share; the exact lower-case word only.
    if (variable("ORVEL_DEBUG_SYSTEM") == QByteArrayLiteral("demo") && m_environment.metrics) {
        m_environment.metrics->loadDemoSnapshot();
        qCInfo(lcNotchCoordinator).noquote()
            << QStringLiteral("hata ayıklama: sistem ölçümü demo verisiyle dolduruldu");
    }
    const std::optional<QByteArray> notch = variable("ORVEL_DEBUG_NOTCH");
    if (!notch) {
        return;
    }
    const QString value = QString::fromUtf8(*notch);
    if (value == QStringLiteral("ipucu") || value == QStringLiteral("canli")) {
        const bool live = value == QStringLiteral("canli");
        m_debugBanner = live ? MeetingBanner::live : MeetingBanner::hint;
        m_controller->setAmbientState(live ? NotchState::live : NotchState::hint);
        if (m_isEnabled) {
            install();
        }
        qCInfo(lcNotchCoordinator).noquote()
            << QStringLiteral("hata ayıklama: %1 bandı zorlandı").arg(value);
        return;
    }
    if (value.startsWith(QStringLiteral("odak:"))) {
        const QString id = value.mid(5);
        NotchModule* focused = m_registry->module(id);
        if (focused == nullptr) {
            return;
        }
        m_controller->setTab(NotchTab::tools);
        m_controller->focus(id, focused->focusedSize());
        qCInfo(lcNotchCoordinator).noquote()
            << QStringLiteral("hata ayıklama: notch %1 durumunda açıldı").arg(value);
        return;
    }
    for (const NotchTab tab : EnumCases<NotchTab>::all) {
        if (value == QLatin1StringView(EnumCases<NotchTab>::raw(tab))) {
            m_controller->setTab(tab);
            m_controller->setState(NotchState::expanded);
            qCInfo(lcNotchCoordinator).noquote()
                << QStringLiteral("hata ayıklama: notch %1 durumunda açıldı").arg(value);
            return;
        }
    }
}

// MARK: arbitration

void NotchCoordinator::disconnectAll(std::vector<QMetaObject::Connection>& connections) {
    for (const QMetaObject::Connection& connection : connections) {
        QObject::disconnect(connection);
    }
    connections.clear();
}

MeetingBanner NotchCoordinator::meetingBand() const {
    if (m_model == nullptr) {
        return MeetingBanner::none;
    }
    const bool capture = m_presence != nullptr && m_presence->isCaptureActive();
    return meetingBanner(m_model->state(), capture, hintThreshold);
}

bool NotchCoordinator::hasCalmContent() const {
    if (m_model != nullptr && isWithinCalmWindow(m_model->state())) {
        return true;
    }
    return !m_registry->glyphs(NotchGlyph::Side::leading).isEmpty() ||
           !m_registry->glyphs(NotchGlyph::Side::trailing).isEmpty();
}

void NotchCoordinator::applyCalmContent() {
    m_controller->setCalmContent(hasCalmContent());
}

void NotchCoordinator::applyMeetingBanner() {
    applyCalmContent();
    if (m_debugBanner) {
        return;
    }
    switch (meetingBand()) {
    case MeetingBanner::live:
        if (m_environment.meetingActions.refresh) {
            MeetingProvider provider = MeetingProvider::unknown;
            if (m_model != nullptr && m_model->nextMeeting()) {
                const QList<DetectedLink> links = m_model->links(*m_model->nextMeeting());
                if (!links.isEmpty()) {
                    provider = links.first().provider;
                }
            }
            m_environment.meetingActions.refresh(provider);
        }
        m_controller->setAmbientState(NotchState::live);
        return;
    case MeetingBanner::hint:
        m_controller->setAmbientState(NotchState::hint);
        return;
    case MeetingBanner::none:
        break;
    }
    // A presented module event owns the hint band; it is never withdrawn from here.
    if (m_registry->winningEvent()) {
        return;
    }
    const NotchState state = m_controller->state();
    if (state == NotchState::hint || state == NotchState::live) {
        m_controller->setAmbientState(NotchState::calm);
    }
}

void NotchCoordinator::applyActivityBand() {
    // The centre announces every expiry, changed or not, and this pass runs on its
    // announcements: expire only what has aged out, or the two would call each other forever.
    const Date now = m_now();
    const QList<NotchActivity>& current = m_activities->activities();
    if (std::any_of(current.begin(), current.end(), [&](const NotchActivity& activity) {
            return now - activity.startedAt > activityAgeLimit;
        })) {
        m_activities->expire(activityAgeLimit, now);
        return;
    }
    if (meetingBand() != MeetingBanner::none) {
        return;
    }
    if (m_activities->winner()) {
        m_controller->setAmbientState(NotchState::activity);
    } else if (m_controller->state() == NotchState::activity) {
        m_controller->setAmbientState(NotchState::calm);
    }
}

void NotchCoordinator::applyWinningEvent() {
    const auto winner = m_registry->winningEvent();
    const std::optional<NotchEvent> event =
        winner ? std::optional<NotchEvent>(winner->value) : std::nullopt;
    if (event == m_appliedEvent) {
        return;
    }
    m_appliedEvent = event;
    if (event) {
        m_controller->present(*event);
    } else {
        m_controller->dismissEvent();
    }
}

void NotchCoordinator::watchForEvents() {
    disconnectAll(m_eventWatch);
    // An event already pending is shown at the next change of the winner, not at start.
    const auto winner = m_registry->winningEvent();
    m_appliedEvent = winner ? std::optional<NotchEvent>(winner->value) : std::nullopt;
    const auto apply = [this] { applyWinningEvent(); };
    m_eventWatch.push_back(
        QObject::connect(m_registry.get(), &NotchModuleRegistry::moduleChanged, this, apply));
    m_eventWatch.push_back(
        QObject::connect(m_registry.get(), &NotchModuleRegistry::modulesChanged, this, apply));
}

void NotchCoordinator::watchForMeetingBanner() {
    disconnectAll(m_bannerWatch);
    const auto apply = [this] { applyMeetingBanner(); };
    if (m_model != nullptr) {
        m_bannerWatch.push_back(
            QObject::connect(m_model.data(), &MeetingModel::stateChanged, this, apply));
    }
    if (m_presence != nullptr) {
        m_bannerWatch.push_back(QObject::connect(
            m_presence.data(), &PresenceMonitor::isCameraInUseChanged, this, apply));
        m_bannerWatch.push_back(QObject::connect(
            m_presence.data(), &PresenceMonitor::isMicrophoneInUseChanged, this, apply));
    }
    // Module glyphs change what the calm notch has to show: recomputed at once, not only at the
    // next change of the meeting or of capture.
    const auto calm = [this] { applyCalmContent(); };
    m_bannerWatch.push_back(
        QObject::connect(m_registry.get(), &NotchModuleRegistry::moduleChanged, this, calm));
    m_bannerWatch.push_back(
        QObject::connect(m_registry.get(), &NotchModuleRegistry::modulesChanged, this, calm));
    m_watchesMeetingBand = true;
    applyMeetingBanner();
}

void NotchCoordinator::watchForActivities() {
    disconnectAll(m_activityWatch);
    m_activityWatch.push_back(QObject::connect(m_activities.get(),
                                               &NotchActivityCenter::activitiesChanged, this,
                                               [this] { applyActivityBand(); }));
    for (const auto& source : m_activitySources) {
        source->start(*m_activities);
    }
    applyActivityBand();
}

// MARK: faces

NotchModules notchModules(std::shared_ptr<NotchCoordinator> coordinator) {
    NotchModules faces;
    faces.host = coordinator;
    faces.registry = coordinator;
    faces.meetingControls =
        std::shared_ptr<MeetingControls>(coordinator, &coordinator->meetingControls());
    if (auto* face = coordinator->moduleWith<AwakeToggle>()) {
        faces.awake = std::shared_ptr<AwakeToggle>(coordinator, face);
    }
    if (auto* face = coordinator->moduleWith<MenuBarSeparator>()) {
        faces.menuBar = std::shared_ptr<MenuBarSeparator>(coordinator, face);
    }
    if (auto* face = coordinator->moduleWith<WindowPlacement>()) {
        faces.windowPlacement = std::shared_ptr<WindowPlacement>(coordinator, face);
    }
    if (auto* face = coordinator->moduleWith<SystemMonitorDashboard>()) {
        faces.systemMonitor = std::shared_ptr<SystemMonitorDashboard>(coordinator, face);
    }
    faces.fillAbsent();
    return faces;
}

} // namespace orvel
