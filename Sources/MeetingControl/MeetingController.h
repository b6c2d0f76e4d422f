#pragma once

#include "MeetingControl/MeetingControlStrategies.h"
#include "MeetingControl/MeetingEffects.h"
#include "MeetingLinks/LinkDetection.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

enum class MuteState { muted, unmuted, unknown };

// What the in-meeting controls stand on for the current meeting, as the controller last read
// the desktop: the meeting's service, how mute, camera and leave act for it, the microphone's
// state and whether the output can be heard. Every surface with meeting controls (the notch's
// live band and meeting tab, the takeover's readiness rows) draws this one value.
struct MeetingControlState {
    // Unknown without a meeting or a link.
    MeetingProvider service = MeetingProvider::unknown;
    MuteStrategy mute;
    CameraStrategy camera;
    ExitStrategy exit;
    MuteState muteState = MuteState::unknown;
    bool isOutputAudible = true;
    // Whether the microphone and the output have been read at all: until then both hold their
    // initial values, which nobody read.
    bool devicesRead = false;

    friend bool operator==(const MeetingControlState&, const MeetingControlState&) = default;
};

// What the controller reads of the desktop away from the interface thread for the meeting of one
// service: whether the service's application runs (a scan of the processes), the desktop's
// default browser (the handler lists) and the sound server's microphone and output.
struct MeetingDesktopReading {
    // The application looked for: the service's own; none when the service has none.
    std::optional<QString> nativeApp;
    bool isNativeAppRunning = false;
    std::optional<QString> defaultBrowser;
    // Not read while the meeting's application mutes by its own shortcut: its state cannot be
    // read, and the microphone's says nothing about it.
    bool mutesByApp = false;
    std::optional<bool> systemMute;
    std::optional<double> outputLevel;

    friend bool operator==(const MeetingDesktopReading&, const MeetingDesktopReading&) = default;
};

// What a surface showing meeting controls needs the controller to keep current while it holds a
// demand.
enum class MeetingControlNeed {
    // The controls themselves (the live band): the meeting, Accessibility trust and the running
    // application are looked at every second; the devices are read when the demand is taken
    // (unless the reading still stands) and again only for another meeting's application.
    controls,
    // The microphone and the output as well (the meeting tab): read again each time the reading
    // has aged past `readingLifetime`.
    devices,
    // The devices as they are at the moment the demand is taken (the takeover, at each show): a
    // reading under way began before that moment and is dropped, and a new one starts. Held on,
    // it keeps the controls current like `controls`.
    devicesFromNow,
};

// The one meeting controller of the application, built by the composition root and shared by
// every surface that shows meeting controls. It follows the current meeting through the links
// it is given, carries out mute, camera and leave for it, and publishes MeetingControlState. It
// decides with the rules of MeetingControlStrategies.h and acts only through its effects.
//
// The surfaces only listen (stateChanged): while one of them holds a `Demand` the controller
// looks at the meeting and the desktop on its own loop, every `passInterval`, and with no demand
// held it reads nothing but what its inputs (the meeting, the browser setting) ask for.
//
// The desktop is read on the background executor, one reading at a time, and the reading is
// kept for `readingLifetime`: a pass within that time costs the interface thread nothing but the
// rules. A pass while a reading runs waits for it (and queues at most one more when that one
// cannot answer it). No call reads the sound server, the process list or the handler lists on
// the calling thread except `environment` and an action pressed without a standing reading.
// Only Accessibility trust, which the display connection answers from memory, is asked on the
// interface thread. The browser's front tab is read on the background executor too.
// Interface thread only.
class MeetingController final : public QObject {
    Q_OBJECT

public:
    // The links of the meeting the controls act on, in preference order; empty without one.
    using MeetingLinks = std::function<QList<DetectedLink>()>;

    // How long a reading of the desktop stands for it.
    static constexpr TimeInterval readingLifetime = 5;
    // How often the controller looks at the meeting and the desktop while demanded.
    static constexpr TimeInterval passInterval = 1;

    // Keeps the controller's loop going at the pace of its need while it lives. It may outlive
    // the controller.
    class Demand final {
    public:
        ~Demand();
        Demand(const Demand&) = delete;
        Demand& operator=(const Demand&) = delete;

    private:
        friend class MeetingController;
        Demand(MeetingController& controller, MeetingControlNeed need);
        QPointer<MeetingController> m_controller;
        MeetingControlNeed m_need;
    };

    // `executor` runs the readings and the tab queries (the process's pool when empty).
    MeetingController(std::shared_ptr<MeetingEffects> effects, Scheduler& scheduler,
                      BackgroundExecutor executor = {}, QObject* parent = nullptr);
    ~MeetingController() override;

    // Where the current meeting's links are read, each time the controller looks at the
    // meeting; no meeting until it is set. Re-reads the desktop.
    void setMeetingLinks(MeetingLinks links);
    // The meeting behind the links changed: the controller looks at it again, and reads the
    // desktop only when it has no reading for the meeting's application yet.
    void meetingChanged();

    [[nodiscard]] const MeetingControlState& state() const { return m_state; }
    [[nodiscard]] MuteState muteState() const { return m_state.muteState; }
    [[nodiscard]] bool isOutputAudible() const { return m_state.isOutputAudible; }
    // The user's browser; none means the desktop's default browser.
    [[nodiscard]] const std::optional<QString>& browserBundleIdentifier() const {
        return m_browserBundleIdentifier;
    }
    void setBrowserBundleIdentifier(std::optional<QString> browserBundleIdentifier);
    [[nodiscard]] const std::shared_ptr<MeetingEffects>& effects() const { return m_effects; }

    // The desktop as the rules see it for a meeting of `service`, read fresh on the calling
    // thread (it blocks on the process list and the handler lists).
    [[nodiscard]] MeetingControlEnvironment environment(MeetingProvider service) const;

    // A demand for what `need` names; the first pass it calls for runs at once, and the state
    // follows through stateChanged.
    [[nodiscard]] std::unique_ptr<Demand> demand(MeetingControlNeed need);
    // Whether the controller's loop runs now (some demand is held).
    [[nodiscard]] bool isPolling() const { return m_isPolling; }

    // The last reading of the desktop, none before the first.
    [[nodiscard]] const std::optional<MeetingDesktopReading>& lastReading() const {
        return m_reading;
    }
    [[nodiscard]] bool isReading() const { return m_readingInFlight; }

    // The actions decide with the last reading while it stands, otherwise with the desktop read
    // on the spot: a press must act on the desktop as it is.
    // Mutes unless the state is known to be muted. True when carried out.
    bool toggleMute();
    bool setMuted(bool muted);
    // Answers on the interface thread, once, unless the controller goes first; false when
    // nothing was sent.
    void toggleCamera(std::function<void(bool)> completion);
    // Leaves the meeting, brings it forward, or opens its first link again.
    bool exit();

    // Reads the address of the browser's front tab on the background executor and hands it to
    // `answer` on the interface thread, unless the controller goes first.
    void readFrontTab(const QString& bundleIdentifier,
                      std::function<void(std::optional<QUrl>)> answer);

signals:
    // The state changed; written values equal to the held ones notify nobody.
    void stateChanged();
    void browserBundleIdentifierChanged();

private:
    // Re-reads the meeting and applies the last reading of the desktop; when that reading is
    // older than `readingLifetime` or was taken for another service's application, a new one
    // starts and the state follows when it arrives: the strategies, the microphone (unless the
    // meeting's application mutes by its own shortcut) and whether the output can be heard.
    void refresh();
    // Starts a new reading of the desktop whatever the age of the last one. A reading under way
    // began before this moment: its answer is dropped. The state stays as last published until
    // the new reading arrives.
    void renewReading();
    // Re-reads the meeting and applies the last reading; reads the desktop only when there is
    // no reading for the meeting's application yet.
    void reassess();
    // A demand of `need` taken or let go: starts, quickens or ends the loop.
    void take(MeetingControlNeed need);
    void release(MeetingControlNeed need);
    // One pass of the loop, then the next one scheduled. `renewAged`: the reading is renewed
    // once aged, whatever the demands (the first pass for a viewer that just came).
    void pass(bool renewAged);
    void scheduleNextPass();

    // The current meeting's links, read once per operation.
    [[nodiscard]] QList<DetectedLink> meetingLinks() const;
    // Whether the last reading was taken for the application of `service`, and whether it
    // still stands.
    [[nodiscard]] bool hasReadingFor(MeetingProvider service) const;
    [[nodiscard]] bool hasStandingReadingFor(MeetingProvider service) const;
    // The environment for `service` from the last reading (what it lacks counts as absent).
    [[nodiscard]] MeetingControlEnvironment readEnvironment(MeetingProvider service) const;
    // Starts a reading for `service` off the interface thread; while one runs, queues one more
    // when `fresh` or when the running one looks for another application.
    void startReading(MeetingProvider service, bool fresh);
    void receive(MeetingDesktopReading reading, TimeInterval startedAt, std::uint64_t muteWrites);
    void keep(MeetingDesktopReading reading, TimeInterval startedAt, std::uint64_t muteWrites);
    // Publishes the strategies for the meeting of `links` with `environment` and, with
    // `sounds`, the microphone and the output of the last reading. Answers `environment`.
    MeetingControlEnvironment apply(const QList<DetectedLink>& links,
                                    const MeetingControlEnvironment& environment, bool sounds);
    // For an action: the last reading while it stands for the meeting, else the desktop now.
    MeetingControlEnvironment decide(const QList<DetectedLink>& links);
    // Sends the keystroke and tells `completion` whether it was typed.
    void sendUntilTyped(const Keystroke& keystroke, const QString& bundleIdentifier,
                        std::function<void(bool)> completion);
    void publish(MeetingControlState state);
    bool openLinkInstead(const std::optional<DetectedLink>& link);

    MeetingControlState m_state;
    std::optional<QString> m_browserBundleIdentifier;
    std::shared_ptr<MeetingEffects> m_effects;
    Scheduler& m_scheduler;
    MeetingLinks m_meetingLinks;

    std::optional<MeetingDesktopReading> m_reading;
    // When the kept reading started, on the scheduler's clock.
    TimeInterval m_readingStartedAt = 0;
    bool m_readingInFlight = false;
    std::optional<QString> m_readingInFlightFor;
    bool m_readAgain = false;
    // Mutes written so far, and the latest: a reading that began before a write reports the
    // microphone as it was, so the write wins over it.
    std::uint64_t m_muteWrites = 0;
    std::optional<bool> m_writtenMute;
    BackgroundRunner m_readings;
    BackgroundRunner m_tabQueries;

    // Demands held, by whether they need the devices read as they age.
    int m_controlsDemands = 0;
    int m_deviceDemands = 0;
    bool m_isPolling = false;
    TaskHandle m_passTask;
};

// The service of a meeting with these links: the first link's, unknown without one.
[[nodiscard]] MeetingProvider meetingService(const QList<DetectedLink>& links);

} // namespace orvel
