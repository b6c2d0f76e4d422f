/*
 * Runs a loop of camera and microphone checks and gathers its flags, with the lock, focus and
 * full-screen state, into the context for the suppression rules. Starting, stopping, the on-demand
 * setting and the demands all meet in followDemand(), which begins or ends the loop. From there
 * probe() measures in the background, publish() stores and signals what changed, and probe()
 * schedules itself again. Answers that arrive after their loop or start has ended are recognised
 * by comparing counters and dropped.
 */
#include "Presence/PresenceMonitor.h"

#include "OrvelBase/Logging.h"
#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/FullScreenProbe.h"
#include "Platform/ScreenLock/ScreenLockSource.h"

#include <utility>

namespace orvel {

PresenceMonitor::PresenceMonitor(CaptureDevices& captureDevices, Environment environment,
                                 QObject* parent)
    : QObject(parent)
    , m_captureDevices(&captureDevices)
    , m_environment(std::move(environment))
    , m_background(*m_environment.scheduler, m_environment.runDetached) {}

PresenceMonitor::~PresenceMonitor() = default;

PresenceMonitor::Demand::Demand(PresenceMonitor& monitor)
    : m_monitor(&monitor) {
    ++monitor.m_demands;
    monitor.followDemand();
}

PresenceMonitor::Demand::~Demand() {
    if (m_monitor) {
        --m_monitor->m_demands;
        m_monitor->followDemand();
    }
}

std::unique_ptr<PresenceMonitor::Demand> PresenceMonitor::demand() {
    return std::unique_ptr<Demand>(new Demand(*this));
}

void PresenceMonitor::setPollsOnDemand(bool onDemand) {
    m_pollsOnDemand = onDemand;
    followDemand();
}

// Acts only when the wanted state differs from the present one: a second demand (1 to 2) changes
// nothing, and the first release of two leaves the loop running. The generation moves on as well
// as the task being cancelled, because cancelling does not recall a pass already in the
// background.
void PresenceMonitor::followDemand() {
    const bool wanted = m_isStarted && (!m_pollsOnDemand || m_demands > 0);
    if (wanted == m_isPolling) {
        return;
    }
    m_isPolling = wanted;
    ++m_pollGeneration;
    m_pollTask.cancel();
    if (wanted) {
        probe(m_pollGeneration, m_pollInterval);
    }
}

void PresenceMonitor::start() {
    stop();
    m_isStarted = true;
    const int generation = m_generation;
    followDemand();

    m_lockObservation = m_environment.screenLock->observe([this](bool locked) {
        ++m_lockChanges;
        setScreenLocked(locked);
    });
    // Without asking, a monitor started on a locked screen would believe it unlocked until the
    // next unlock, and let takeovers through meanwhile.
    const int changesBefore = m_lockChanges;
    m_environment.screenLock->queryLocked(
        [this, generation, changesBefore,
         lifetime = m_background.ticket()](std::optional<bool> locked) {
            // The lifetime is checked first because the other checks read members. If the change
            // count was 4 when asking and an announcement has made it 5, the older answer is
            // dropped; an empty answer leaves the state as it was.
            if (!lifetime.isCurrent() || !m_isStarted || generation != m_generation ||
                changesBefore != m_lockChanges || !locked) {
                return;
            }
            setScreenLocked(*locked);
        });
}

void PresenceMonitor::stop() {
    ++m_generation;
    m_lockObservation.reset();
    m_isStarted = false;
    followDemand();
}

void PresenceMonitor::probe(int generation, double interval) {
    // The devices are copied, so the pass needs nothing of the monitor.
    m_background.run(
        [devices = m_captureDevices] {
            return std::pair{devices->isCameraInUse(), devices->isMicrophoneInUse()};
        },
        [this, generation, interval](std::pair<bool, bool> inUse) {
            if (generation != m_pollGeneration) {
                return;
            }
            publish(inUse.first, inUse.second);
            // The next pass is scheduled only once this one has answered, so passes of one loop do
            // not overlap: with an interval of 5 and a pass taking 1 second, starts lie about 6
            // seconds apart.
            m_pollTask = m_environment.scheduler->after(
                interval, [this, generation, interval] { probe(generation, interval); });
        });
}

void PresenceMonitor::publish(bool camera, bool microphone) {
    if (camera == m_isCameraInUse && microphone == m_isMicrophoneInUse) {
        return;
    }
    qCInfo(lcPresence, "varlık ölçümü değişti: kamera %s mikrofon %s", camera ? "true" : "false",
           microphone ? "true" : "false");
    // Taken before the flags change: a camera going off as the microphone comes on is capture
    // before and after, so the combined signal stays quiet while both single ones fire.
    const bool wasCapturing = isCaptureActive();
    if (camera != m_isCameraInUse) {
        m_isCameraInUse = camera;
        emit isCameraInUseChanged();
    }
    if (microphone != m_isMicrophoneInUse) {
        m_isMicrophoneInUse = microphone;
        emit isMicrophoneInUseChanged();
    }
    if (isCaptureActive() != wasCapturing) {
        emit isCaptureActiveChanged();
    }
}

void PresenceMonitor::setScreenLocked(bool locked) {
    m_screenLocked = locked;
}

SuppressionContext PresenceMonitor::currentContext(const QHash<QString, Date>& lastJoinedAt) const {
    SuppressionContext context;
    // The camera alone sets this flag; a microphone in use does not count here.
    context.isCameraOrScreenInUse = m_isCameraInUse;
    // An unknown focus state counts as not focused.
    context.isFocusActive = m_environment.focus->isFocused().value_or(false);
    context.isScreenLocked = m_screenLocked;
    context.isFrontmostAppFullScreen =
        m_tracksFullScreen && m_environment.fullScreen->isFrontmostWindowFullScreen();
    context.lastJoinedAt = lastJoinedAt;
    return context;
}

void PresenceMonitor::setTracksFullScreen(bool tracks) {
    if (tracks != m_tracksFullScreen) {
        m_tracksFullScreen = tracks;
        emit tracksFullScreenChanged();
    }
}

void PresenceMonitor::setPollInterval(double seconds) {
    if (seconds != m_pollInterval) {
        m_pollInterval = seconds;
        emit pollIntervalChanged();
    }
}

} // namespace orvel
