#include "Presence/PresenceMonitor.h"

#include "OrvelBase/Logging.h"
#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/FullScreenProbe.h"
#include "Platform/ScreenLock/ScreenLockSource.h"

#include <QThreadPool>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcPresence, "presence")

namespace {
// One thread of its own for the probe passes, kept for the life of the process. The shared
// pool would hand each pass to whichever of its threads is free and let idle ones time out and
// be made again, waking several threads every few seconds for one pass's work.
QThreadPool& probeThread() {
    static QThreadPool* const pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("PresenceProbe"));
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}
} // namespace

PresenceMonitor::Environment PresenceMonitor::Environment::system(Scheduler& scheduler) {
    return Environment{&scheduler, &ScreenLockSource::system(), &FocusStatusCenter::system(),
                       &FullScreenProbe::system(),
                       [](std::function<void()> work) { probeThread().start(std::move(work)); }};
}

PresenceMonitor::PresenceMonitor(CaptureDevices& captureDevices, Environment environment,
                                 QObject* parent)
    : QObject(parent)
    , m_captureDevices(&captureDevices)
    , m_environment(std::move(environment)) {}

PresenceMonitor::~PresenceMonitor() = default;

void PresenceMonitor::start() {
    stop();
    m_isStarted = true;
    const int generation = m_generation;
    probe(generation, m_pollInterval);

    m_lockObservation = m_environment.screenLock->observe([this](bool locked) {
        ++m_lockChanges;
        setScreenLocked(locked);
    });
    // Without asking, a monitor started on a locked screen would believe it unlocked until the
    // next unlock, and let takeovers through meanwhile.
    const int changesBefore = m_lockChanges;
    m_environment.screenLock->queryLocked(
        [this, generation, changesBefore,
         lifetime = std::weak_ptr<bool>(m_lifetime)](std::optional<bool> locked) {
            if (lifetime.expired() || !m_isStarted || generation != m_generation ||
                changesBefore != m_lockChanges || !locked) {
                return;
            }
            setScreenLocked(*locked);
        });
}

void PresenceMonitor::stop() {
    ++m_generation;
    m_pollTask.cancel();
    m_lockObservation.reset();
    m_isStarted = false;
}

void PresenceMonitor::probe(int generation, double interval) {
    // The devices and the interval are copied, so the pass needs nothing of the monitor.
    m_environment.runDetached([devices = m_captureDevices, scheduler = m_environment.scheduler,
                               generation, interval, lifetime = std::weak_ptr<bool>(m_lifetime),
                               this] {
        const bool cameraInUse = devices->isCameraInUse();
        const bool microphoneInUse = devices->isMicrophoneInUse();
        scheduler->post([=, this] {
            if (lifetime.expired() || generation != m_generation) {
                return;
            }
            publish(cameraInUse, microphoneInUse);
            m_pollTask = m_environment.scheduler->after(
                interval, [this, generation, interval] { probe(generation, interval); });
        });
    });
}

void PresenceMonitor::publish(bool camera, bool microphone) {
    if (camera == m_isCameraInUse && microphone == m_isMicrophoneInUse) {
        return;
    }
    qCInfo(lcPresence, "varlık ölçümü değişti: kamera %s mikrofon %s", camera ? "true" : "false",
           microphone ? "true" : "false");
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
    context.isCameraOrScreenInUse = m_isCameraInUse;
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
