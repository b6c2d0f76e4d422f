#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/Suppression.h"
#include "Platform/CaptureDevices/CaptureDevices.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace orvel {

class FocusStatusCenter;
class FullScreenProbe;
class ScreenLockObservation;
class ScreenLockSource;

// What the user is doing right now, as far as alerts care: whether another application uses a
// camera or a microphone, whether the screen is locked, whether Focus (do-not-disturb) is on and
// whether a full-screen window is in front. The camera and microphone flags are kept fresh by a
// pass over the capture devices every `pollInterval` seconds, run off the interface thread; the
// lock state follows the desktop's lock and unlock announcements; Focus and full screen are read
// when a context is asked for. A monitor that polls on demand takes those passes only while
// someone holds a `Demand` (the notch while a meeting band can show, the alerts shortly before a
// takeover); meanwhile the flags keep their last values, and the first demand takes a pass at
// once. Lives on the interface thread.
class PresenceMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCameraInUse READ isCameraInUse NOTIFY isCameraInUseChanged)
    Q_PROPERTY(bool isMicrophoneInUse READ isMicrophoneInUse NOTIFY isMicrophoneInUseChanged)
    Q_PROPERTY(bool isCaptureActive READ isCaptureActive NOTIFY isCaptureActiveChanged)
    Q_PROPERTY(bool tracksFullScreen READ tracksFullScreen WRITE setTracksFullScreen NOTIFY
                   tracksFullScreenChanged)
    Q_PROPERTY(
        double pollInterval READ pollInterval WRITE setPollInterval NOTIFY pollIntervalChanged)

public:
    // The desktop services the monitor reads. `runDetached` runs work on another thread.
    struct Environment {
        Scheduler* scheduler = nullptr;
        ScreenLockSource* screenLock = nullptr;
        FocusStatusCenter* focus = nullptr;
        FullScreenProbe* fullScreen = nullptr;
        BackgroundExecutor runDetached;
    };

    // `captureDevices` is asked off the interface thread and must outlive the monitor and any
    // pass still running when it is destroyed (the system's lives as long as the process).
    PresenceMonitor(CaptureDevices& captureDevices, Environment environment,
                    QObject* parent = nullptr);
    ~PresenceMonitor() override;

    // Keeps the probe loop of a monitor that polls on demand running while it lives. It may
    // outlive the monitor.
    class Demand final {
    public:
        ~Demand();
        Demand(const Demand&) = delete;
        Demand& operator=(const Demand&) = delete;

    private:
        friend class PresenceMonitor;
        explicit Demand(PresenceMonitor& monitor);
        QPointer<PresenceMonitor> m_monitor;
    };

    // Stops, then starts the probe loop (its first pass at once; on demand, once demanded),
    // follows the screen lock and asks for the lock state as it is now.
    void start();
    // Ends the loop and the lock observation. The flags keep their last values.
    void stop();
    [[nodiscard]] bool isStarted() const { return m_isStarted; }

    // The situation for the suppression rules; `lastJoinedAt` is passed through unchanged.
    [[nodiscard]] SuppressionContext currentContext(const QHash<QString, Date>& lastJoinedAt) const;

    [[nodiscard]] bool isCameraInUse() const { return m_isCameraInUse; }
    [[nodiscard]] bool isMicrophoneInUse() const { return m_isMicrophoneInUse; }
    [[nodiscard]] bool isCaptureActive() const { return m_isCameraInUse || m_isMicrophoneInUse; }
    [[nodiscard]] bool tracksFullScreen() const { return m_tracksFullScreen; }
    void setTracksFullScreen(bool tracks);
    // False (the default): the probe loop runs whenever the monitor is started. True: only
    // while some demand is held.
    [[nodiscard]] bool pollsOnDemand() const { return m_pollsOnDemand; }
    void setPollsOnDemand(bool onDemand);
    [[nodiscard]] std::unique_ptr<Demand> demand();
    // Whether the probe loop runs now.
    [[nodiscard]] bool isPolling() const { return m_isPolling; }
    // Seconds between two probe passes; a change applies from the next start().
    [[nodiscard]] double pollInterval() const { return m_pollInterval; }
    void setPollInterval(double seconds);

signals:
    void isCameraInUseChanged();
    void isMicrophoneInUseChanged();
    void isCaptureActiveChanged();
    void tracksFullScreenChanged();
    void pollIntervalChanged();

private:
    // Starts or ends the probe loop as the start state and the demands want it.
    void followDemand();
    void probe(int generation, double interval);
    void publish(bool camera, bool microphone);
    void setScreenLocked(bool locked);

    CaptureDevices* m_captureDevices;
    Environment m_environment;
    bool m_screenLocked = false;
    std::unique_ptr<ScreenLockObservation> m_lockObservation;
    bool m_tracksFullScreen = true;
    double m_pollInterval = 5;
    bool m_isCameraInUse = false;
    bool m_isMicrophoneInUse = false;
    bool m_isStarted = false;
    bool m_pollsOnDemand = false;
    int m_demands = 0;
    bool m_isPolling = false;
    // Each probe loop is a generation of its own; a pass of an ended loop is dropped.
    int m_pollGeneration = 0;
    TaskHandle m_pollTask;
    // Each start() begins a new generation; work of an older one is dropped when it comes back.
    int m_generation = 0;
    // Lock announcements seen so far: a lock query answered after one is out of date.
    int m_lockChanges = 0;
    // Runs the probe passes; nothing reaches a monitor that is gone.
    BackgroundRunner m_background;
};

} // namespace orvel
