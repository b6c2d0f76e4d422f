#pragma once

// The notch's ambient band kept in step with what it depends on: the winning module event is
// presented or withdrawn as it changes, and the meeting band, the calm notch's content and the
// activity band are decided again whenever the meeting's countdown, camera or microphone use,
// the modules or the activities change.

#include "NotchKit/NotchModuleValues.h"
#include "NotchKit/NotchTypes.h"
#include "OrvelCore/MeetingBand.h"
#include "OrvelUI/Notch/NotchAmbientBand.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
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

    // The loops' decisions, also run by hand in tests.
    void applyMeetingBanner();
    void applyActivityBand();
    void applyWinningEvent();
    void restoreLastingEvent();

private:
    void applyCalmContent();
    void applyAmbientBand();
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
};

} // namespace orvel
