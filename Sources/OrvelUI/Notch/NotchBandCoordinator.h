#pragma once

// The notch's scene kept in step with what it depends on: the meeting's countdown, camera and
// microphone use, the modules' events and glyphs, the activities and the notch's own state. Each
// change decides the scene anew (notchScene), hands it to the controller, and at the moments the
// loops below name asks the controller for the scene's state; the winning module event is
// presented or withdrawn as it changes.

#include "NotchKit/NotchScene.h"
#include "NotchKit/NotchTypes.h"
#include "OrvelCore/MeetingEvent.h"
#include "Presence/PresenceMonitor.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class MeetingModel;
class NotchActivityCenter;
class NotchController;
class NotchModuleRegistry;
class PresenceMonitor;

class NotchBandCoordinator final : public QObject {
    Q_OBJECT
public:
    NotchBandCoordinator(NotchController& controller, NotchModuleRegistry& registry,
                         NotchActivityCenter& activities, std::function<Date()> now,
                         QObject* parent = nullptr);
    ~NotchBandCoordinator() override;

    // The meeting model and the presence monitor; a missing model counts as no meeting and a
    // missing monitor as no capture.
    void setMeeting(MeetingModel* model, PresenceMonitor* presence);

    // A meeting shown in place of the model's, with or without a camera or microphone in use,
    // for demonstrations; it stays until replaced.
    struct SampleMeeting {
        MeetingEvent meeting;
        bool isCaptureActive = false;
    };
    void setSampleMeeting(std::optional<SampleMeeting> sample);
    [[nodiscard]] const std::optional<SampleMeeting>& sampleMeeting() const { return m_sample; }

    // The three loops, in the order the notch starts them; stop() ends them all.
    void watchForEvents();
    void watchForMeetingBanner();
    void watchForActivities();
    void stop();
    [[nodiscard]] bool isWatchingEvents() const { return !m_eventWatch.empty(); }
    [[nodiscard]] bool isWatchingMeetingBand() const { return m_watchesMeetingBand; }
    [[nodiscard]] bool isWatchingActivities() const { return !m_activityWatch.empty(); }

    // The scene as of now, from the values it depends on.
    [[nodiscard]] NotchScene scene() const;
    // Whether the band is free for the event of the module with this id right now: no meeting
    // band, no other module's event ahead of it, the notch neither opened nor hidden.
    [[nodiscard]] bool isBandFreeFor(const QString& moduleID) const;

    // Whether the notch holds a demand on the presence monitor: while the meeting band watch runs
    // and the band depends on capture (the meeting runs, or starts within `presenceLead`), or
    // while the notch is open.
    [[nodiscard]] bool demandsPresence() const { return m_presenceDemand != nullptr; }
    static constexpr TimeInterval presenceLead = 15;

    // The loops' decisions, also run by hand in tests.
    void applyMeetingBanner();
    void applyActivityBand();
    void applyWinningEvent();

private:
    [[nodiscard]] NotchSceneInputs sceneInputs() const;
    // Decides the scene and hands it to the controller.
    NotchScene publishScene();
    // Takes or releases the demand on the presence monitor as the band needs it.
    void followPresenceNeed();
    void applyAmbientBand();
    // Brings back the band an open notch covered once it closes, and an event that lasts until
    // answered whenever the notch returns to calm.
    void returnToCalm();
    static void disconnectAll(std::vector<QMetaObject::Connection>& connections);

    NotchController& m_controller;
    NotchModuleRegistry& m_registry;
    NotchActivityCenter& m_activities;
    std::function<Date()> m_now;
    QPointer<MeetingModel> m_model;
    QPointer<PresenceMonitor> m_presence;
    std::optional<SampleMeeting> m_sample;
    bool m_watchesMeetingBand = false;
    std::vector<QMetaObject::Connection> m_eventWatch;
    std::vector<QMetaObject::Connection> m_bannerWatch;
    std::vector<QMetaObject::Connection> m_activityWatch;
    std::optional<NotchEvent> m_appliedEvent;
    bool m_wasExpanded = false;
    std::unique_ptr<PresenceMonitor::Demand> m_presenceDemand;
};

} // namespace orvel
