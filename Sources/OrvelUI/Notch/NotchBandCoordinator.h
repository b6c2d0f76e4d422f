#pragma once

// The notch's ambient band kept in step with what it depends on: the winning module event is
// presented or withdrawn as it changes, and the meeting band, the calm notch's content and the
// activity band are decided again whenever the meeting's countdown, camera or microphone use,
// the modules or the activities change.

#include "NotchKit/NotchModuleValues.h"
#include "NotchKit/NotchTypes.h"
#include "OrvelCore/MeetingBand.h"
#include "OrvelUI/Notch/NotchAmbientBand.h"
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
    // `refreshMeeting` re-reads the meeting controls before the live band shows (may be empty).
    // `forcedBand`, when it holds a band, stands for the meeting's band for the process's life
    // (the meeting's own band then no longer moves the state); it outlives this object.
    NotchBandCoordinator(NotchController& controller, NotchModuleRegistry& registry,
                         NotchActivityCenter& activities, std::function<Date()> now,
                         std::function<void()> refreshMeeting,
                         const std::optional<MeetingBanner>& forcedBand, QObject* parent = nullptr);
    ~NotchBandCoordinator() override;

    // The meeting model and the presence monitor; a missing model counts as no meeting and a
    // missing monitor as no capture.
    void setMeeting(MeetingModel* model, PresenceMonitor* presence);

    // The three loops, in the order the notch starts them; stop() ends them all.
    void watchForEvents();
    void watchForMeetingBanner();
    void watchForActivities();
    void stop();
    [[nodiscard]] bool isWatchingEvents() const { return !m_eventWatch.empty(); }
    [[nodiscard]] bool isWatchingMeetingBand() const { return m_watchesMeetingBand; }
    [[nodiscard]] bool isWatchingActivities() const { return !m_activityWatch.empty(); }

    // The meeting band for the model's state and capture; none without a model.
    [[nodiscard]] MeetingBanner meetingBand() const;
    [[nodiscard]] bool hasCalmContent() const;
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
    void applyCalmContent();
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
    std::function<void()> m_refreshMeeting;
    QPointer<MeetingModel> m_model;
    QPointer<PresenceMonitor> m_presence;
    const std::optional<MeetingBanner>& m_forcedBand;
    bool m_watchesMeetingBand = false;
    std::vector<QMetaObject::Connection> m_eventWatch;
    std::vector<QMetaObject::Connection> m_bannerWatch;
    std::vector<QMetaObject::Connection> m_activityWatch;
    std::optional<NotchEvent> m_appliedEvent;
    bool m_wasExpanded = false;
    std::unique_ptr<PresenceMonitor::Demand> m_presenceDemand;
};

} // namespace orvel
