#include "OrvelUI/AlertCoordinator.h"

#include "CalendarKit/CalendarStore.h"
#include "NotificationsKit/NotificationReconciler.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Numeric.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/Settings.h"
#include "OrvelUI/MeetingModel.h"
#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/FullScreenProbe.h"
#include "Platform/ScreenLock/ScreenLockSource.h"
#include "Presence/PresenceMonitor.h"

#include <QLocale>
#include <QPointer>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

Scheduler& schedulerOf(const AlertCoordinator::Environment& environment) {
    return environment.scheduler != nullptr ? *environment.scheduler : QtScheduler::shared();
}

// One lane for the presence probe passes of the process, so that passes never overlap and wake
// one pool thread at a time. It lives on the process's pool, which is finished before static
// teardown.
BackgroundExecutor presenceProbeLane() {
    static const BackgroundExecutor lane = serialBackgroundExecutor();
    return lane;
}

// The session's presence monitor over the session's services on `scheduler` (which must outlive
// any probe pass still running). Its passes walk every process's descriptors and ask the sound
// server, so it polls only while someone needs the answer: the notch while a meeting band can
// show, this coordinator before a takeover.
std::unique_ptr<PresenceMonitor> systemPresence(Scheduler& scheduler) {
    auto monitor = std::make_unique<PresenceMonitor>(
        CaptureDevices::system(),
        PresenceMonitor::Environment{&scheduler, &ScreenLockSource::system(),
                                     &FocusStatusCenter::system(), &FullScreenProbe::system(),
                                     presenceProbeLane()});
    monitor->setPollsOnDemand(true);
    return monitor;
}

// The notice's text states the configured lead time, not the time actually left.
QString noticeBodyText(const MeetingEvent& event, TimeInterval noticeLeadTime) {
    const auto minutes = saturatingInt64(roundHalfAwayFromZero(noticeLeadTime / 60));
    const QString time =
        QLocale().toString(event.start.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
    return localizedFormat(module, QStringLiteral("%@, %lld dakika içinde başlıyor (%@)"),
                           {event.title, minutes, time});
}

// The notices still worth showing: one for every meeting that would get a notice and has not
// begun, whether or not its notice has fired, each ending at its meeting's start. A delivered
// notice whose meeting left this set (it began, left the calendar or was muted) is withdrawn.
NotificationReconciler::NoticeLifetimes noticeLifetimes(const QList<MeetingEvent>& events,
                                                        const AlertSettings& settings, Date now) {
    NotificationReconciler::NoticeLifetimes lifetimes;
    if (!(settings.noticeLeadTime > 0)) {
        return lifetimes;
    }
    // The plan's own rules decide which meetings get a notice; a lead time of a moment keeps
    // every meeting that has not begun in it, under the id the real plan gives it.
    constexpr TimeInterval moment = 1e-3;
    AlertSettings noticesOnly = settings;
    noticesOnly.noticeLeadTime = moment;
    noticesOnly.takeoverEnabled = false;
    for (const PlannedAlert& alert : alertPlan(events, noticesOnly, now, events.size())) {
        if (alert.kind == AlertKind::notice) {
            lifetimes.insert(alert.id, alert.fireDate + moment);
        }
    }
    return lifetimes;
}

} // namespace

AlertCoordinator::AlertCoordinator(MeetingModel& model, NotificationSink& sink, Clock now,
                                   QObject* parent)
    : AlertCoordinator(model, sink, std::move(now), Environment{}, parent) {
    assertInterfaceThread();
}

AlertCoordinator::AlertCoordinator(MeetingModel& model, NotificationSink& sink, Clock now,
                                   Environment environment, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_scheduler(schedulerOf(environment))
    , m_reconciler(std::make_unique<NotificationReconciler>(sink, m_scheduler, now))
    , m_overlay(environment.overlay ? std::move(environment.overlay)
                                    : std::make_unique<OverlayControllerTakeover>(m_scheduler, now))
    , m_presence(environment.presence ? std::move(environment.presence)
                                      : systemPresence(m_scheduler))
    , m_now(std::move(now))
    , m_openCameraSettings(std::move(environment.openCameraSettings))
    , m_rescheduleDebouncer(m_scheduler, rescheduleDelay, [this] { reschedule(); })
    , m_readiness([] { return OverlayReadiness::unknown(); }) {
    assertInterfaceThread();
}

AlertCoordinator::~AlertCoordinator() = default;

void AlertCoordinator::setReadiness(std::function<OverlayReadiness()> readiness) {
    assertInterfaceThread();
    m_readiness = readiness ? std::move(readiness) : [] { return OverlayReadiness::unknown(); };
}

void AlertCoordinator::updateReadiness(const OverlayReadiness& readiness) {
    assertInterfaceThread();
    if (m_overlay->isVisible()) {
        m_overlay->setReadiness(readiness);
    }
}

void AlertCoordinator::setOnNotchNotification(NotchNotification onNotchNotification) {
    assertInterfaceThread();
    m_onNotchNotification = std::move(onNotchNotification);
}

void AlertCoordinator::setSettings(AlertSettings settings) {
    const bool differs = !(settings == m_settings);
    m_settings = std::move(settings);
    if (differs) {
        emit settingsChanged();
    }
    // Every assignment plans again, also an equal one.
    rescheduleSoon();
}

void AlertCoordinator::applyPreferences(const Settings& settings) {
    assertInterfaceThread();
    setSettings(settings.alertSettings(m_settings.mutedEventIDs, m_settings.dismissedEventIDs,
                                       m_settings.snoozedUntil, m_settings.joinedEventIDs));
    const SuppressionRules rules = settings.suppressionRules();
    if (!(rules == m_suppressionRules)) {
        m_suppressionRules = rules;
        emit suppressionRulesChanged();
    }
    m_overlay->setScrimOpacity(settings.overlayScrimOpacity);
    m_overlay->setArmingDelay(settings.overlayArmingDelay);
    m_overlay->setPrimaryScreenOnly(settings.overlayPrimaryScreenOnly);
}

void AlertCoordinator::start() {
    assertInterfaceThread();
    m_presence->start();
    rescheduleSoon();
}

void AlertCoordinator::stop() {
    assertInterfaceThread();
    m_takeoverTask.cancel();
    m_presenceLeadTask.cancel();
    m_presenceDemand.reset();
    m_armedAlert.reset();
    m_rescheduleDebouncer.cancel();
    m_overlay->hide();
    setVisibleEventID(std::nullopt);
    m_presence->stop();
    // A notice left on screen would outlive the process that can withdraw it.
    m_reconciler->withdrawAll({});
}

void AlertCoordinator::rescheduleSoon() {
    assertInterfaceThread();
    m_rescheduleDebouncer.request();
}

void AlertCoordinator::rescheduleNow() {
    QPointer<AlertCoordinator> self(this);
    m_scheduler.post([self] {
        if (self) {
            self->reschedule();
        }
    });
}

QString AlertCoordinator::noticeBody(const MeetingEvent& event) const {
    return noticeBodyText(event, m_settings.noticeLeadTime);
}

void AlertCoordinator::reschedule(std::function<void()> completion) {
    assertInterfaceThread();
    const QList<MeetingEvent> events = m_model.store().snapshot().events;
    QList<PlannedAlert> plan = alertPlan(events, m_settings, now(), planLimit);

    // The texts are made only for the notices that are scheduled, from the first event of an
    // id, with the lead time of this plan.
    QHash<QString, MeetingEvent> eventsByID;
    for (const MeetingEvent& event : events) {
        if (!eventsByID.contains(event.id)) {
            eventsByID.insert(event.id, event);
        }
    }
    QList<PlannedAlert> notices;
    for (const PlannedAlert& alert : plan) {
        if (alert.kind == AlertKind::notice) {
            notices.append(alert);
        }
    }
    const TimeInterval leadTime = m_settings.noticeLeadTime;
    auto titleFor = [eventsByID](const PlannedAlert& alert) {
        const auto found = eventsByID.constFind(alert.eventID);
        return found != eventsByID.cend() ? found->title
                                          : localized(module, QStringLiteral("Toplantı"));
    };
    auto bodyFor = [eventsByID, leadTime](const PlannedAlert& alert) {
        const auto found = eventsByID.constFind(alert.eventID);
        return found != eventsByID.cend()
                   ? noticeBodyText(*found, leadTime)
                   : localized(module, QStringLiteral("Toplantın yaklaşıyor"));
    };

    QPointer<AlertCoordinator> self(this);
    m_reconciler->apply(
        std::move(notices), std::move(titleFor), std::move(bodyFor),
        noticeLifetimes(events, m_settings, now()),
        [self, plan = std::move(plan), completion = std::move(completion)](
            std::expected<NotificationReconciler::ApplyResult, UserNotificationError> result) {
            if (!self) {
                return;
            }
            if (!result) {
                qCCritical(lcAlerts).noquote() << QStringLiteral("bildirim planı uygulanamadı: %1")
                                                      .arg(result.error().message);
            } else {
                if (result->droppedCount > 0) {
                    qCCritical(lcAlerts).noquote()
                        << QStringLiteral("%1 bildirim düştü").arg(result->droppedCount);
                }
                if (result->serviceLost) {
                    qCWarning(lcAlerts).noquote()
                        << QStringLiteral("bildirim servisi yok — bildirimler servis dönünce "
                                          "gösterilecek, overlay çalışmaya devam ediyor");
                }
            }
            // The notices failing does not keep the takeovers from their timer.
            self->scheduleNextTakeover(plan);
            emit self->rescheduled();
            if (completion) {
                completion();
            }
        });
}

void AlertCoordinator::scheduleNextTakeover(const QList<PlannedAlert>& plan) {
    m_takeoverTask.cancel();
    m_armedAlert.reset();
    m_currentPlan = plan;

    const PlannedAlert* next = nullptr;
    for (const PlannedAlert& alert : plan) {
        if (alert.kind == AlertKind::notice || m_shownTakeovers.contains(alert.id)) {
            continue;
        }
        // Strictly earlier only: among equal fire dates the first in the plan wins.
        if (next == nullptr || alert.fireDate < next->fireDate) {
            next = &alert;
        }
    }
    m_presenceLeadTask.cancel();
    if (next == nullptr) {
        m_presenceDemand.reset();
        return;
    }
    const TimeInterval delay = std::max(0.0, next->fireDate - now());
    // The suppression rules read the camera when the takeover fires: the monitor polls from a
    // little before, and sleeps the rest of the time.
    if (delay <= presenceLead) {
        if (!m_presenceDemand) {
            m_presenceDemand = m_presence->demand();
        }
    } else {
        m_presenceDemand.reset();
        m_presenceLeadTask = m_scheduler.after(delay - presenceLead,
                                               [this] { m_presenceDemand = m_presence->demand(); });
    }
    const PlannedAlert armed = *next;
    m_armedAlert = armed;
    m_takeoverTask = m_scheduler.schedule(delay, takeoverTolerance, [this, armed] {
        m_armedAlert.reset();
        // The flags read now stay as the last pass left them.
        m_presenceDemand.reset();
        fireTakeover(armed);
    });
}

std::optional<MeetingEvent> AlertCoordinator::event(const QString& id) const {
    for (const MeetingEvent& event : m_model.store().snapshot().events) {
        if (event.id == id) {
            return event;
        }
    }
    return std::nullopt;
}

std::optional<MeetingEvent> AlertCoordinator::visibleEvent() const {
    if (!m_visibleEventID) {
        return std::nullopt;
    }
    return event(*m_visibleEventID);
}

void AlertCoordinator::setVisibleEventID(std::optional<QString> id) {
    if (id == m_visibleEventID) {
        return;
    }
    m_visibleEventID = std::move(id);
    emit visibleEventIDChanged();
}

std::optional<QString> AlertCoordinator::eventID(const QString& alertIdentifier) {
    const QString prefix = QString::fromLatin1(PlannedAlert::identifierPrefix.data(),
                                               qsizetype(PlannedAlert::identifierPrefix.size()));
    if (!alertIdentifier.startsWith(prefix)) {
        return std::nullopt;
    }
    const QString rest = alertIdentifier.mid(prefix.size());
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return std::nullopt;
    }
    return rest.mid(dot + 1);
}

} // namespace orvel
