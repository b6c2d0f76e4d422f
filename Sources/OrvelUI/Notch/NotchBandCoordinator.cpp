#include "OrvelUI/Notch/NotchBandCoordinator.h"

#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelUI/MeetingModel.h"
#include "Presence/PresenceMonitor.h"

#include <algorithm>

namespace orvel {

NotchBandCoordinator::NotchBandCoordinator(NotchController& controller,
                                           NotchModuleRegistry& registry,
                                           NotchActivityCenter& activities,
                                           std::function<Date()> now, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_registry(registry)
    , m_activities(activities)
    , m_now(std::move(now)) {}

NotchBandCoordinator::~NotchBandCoordinator() {
    stop();
}

void NotchBandCoordinator::setMeeting(MeetingModel* model, PresenceMonitor* presence) {
    m_model = model;
    m_presence = presence;
    m_presenceDemand.reset();
    followPresenceNeed();
}

void NotchBandCoordinator::setSampleMeeting(std::optional<SampleMeeting> sample) {
    m_sample = std::move(sample);
    applyMeetingBanner();
}

void NotchBandCoordinator::stop() {
    disconnectAll(m_eventWatch);
    disconnectAll(m_bannerWatch);
    disconnectAll(m_activityWatch);
    m_watchesMeetingBand = false;
    followPresenceNeed();
}

void NotchBandCoordinator::followPresenceNeed() {
    bool needed = false;
    if (m_watchesMeetingBand && m_model != nullptr && m_presence != nullptr) {
        const CountdownState state = m_model->state();
        switch (state.kind) {
        case CountdownState::Kind::inProgress:
            needed = true;
            break;
        case CountdownState::Kind::upcoming:
        case CountdownState::Kind::imminent:
            needed = state.remaining <= presenceLead;
            break;
        case CountdownState::Kind::idle:
            break;
        }
        // The open notch shows the camera in its meeting tab.
        needed = needed || m_controller.state() == NotchState::expanded;
    }
    if (!needed) {
        m_presenceDemand.reset();
    } else if (!m_presenceDemand) {
        m_presenceDemand = m_presence->demand();
    }
}

void NotchBandCoordinator::disconnectAll(std::vector<QMetaObject::Connection>& connections) {
    for (const QMetaObject::Connection& connection : connections) {
        QObject::disconnect(connection);
    }
    connections.clear();
}

NotchSceneInputs NotchBandCoordinator::sceneInputs() const {
    NotchSceneInputs inputs;
    if (m_sample) {
        inputs.meeting = m_sample->meeting;
        inputs.countdown = countdownState(m_sample->meeting, m_now(), 0);
        inputs.isCaptureActive = m_sample->isCaptureActive;
    } else if (m_model != nullptr) {
        inputs.meeting = m_model->nextMeeting();
        inputs.countdown = m_model->state();
        inputs.isCaptureActive = m_presence != nullptr && m_presence->isCaptureActive();
    }
    if (const auto winner = m_registry.winningEvent()) {
        inputs.winningEvent = NotchSceneEvent{winner->module->id(), winner->value};
    }
    inputs.activity = m_activities.winner();
    inputs.hasGlyphs = !m_registry.glyphs(NotchGlyph::Side::leading).isEmpty() ||
                       !m_registry.glyphs(NotchGlyph::Side::trailing).isEmpty();
    inputs.state = m_controller.state();
    return inputs;
}

NotchScene NotchBandCoordinator::scene() const {
    return notchScene(sceneInputs());
}

NotchScene NotchBandCoordinator::publishScene() {
    const NotchScene decided = scene();
    m_controller.setScene(decided);
    return decided;
}

bool NotchBandCoordinator::isBandFreeFor(const QString& moduleID) const {
    if (m_controller.isSuppressed() || m_controller.state() == NotchState::expanded) {
        return false;
    }
    // The meeting's band goes before every module's event.
    const NotchScene now = scene();
    return !now.isMeetingBand() && (!now.event || now.event->moduleID == moduleID);
}

void NotchBandCoordinator::applyAmbientBand() {
    const NotchScene decided = publishScene();
    if (!decided.state) {
        return;
    }
    m_controller.setAmbientState(*decided.state);
}

void NotchBandCoordinator::applyMeetingBanner() {
    followPresenceNeed();
    applyAmbientBand();
}

void NotchBandCoordinator::applyActivityBand() {
    // The centre announces every expiry, changed or not, and this pass runs on its
    // announcements: expire only what has aged out, or the two would call each other forever.
    const Date now = m_now();
    const QList<NotchActivity>& current = m_activities.activities();
    if (std::any_of(current.begin(), current.end(), [&](const NotchActivity& activity) {
            return now - activity.startedAt > notchActivityAgeLimit;
        })) {
        m_activities.expire(notchActivityAgeLimit, now);
        return;
    }
    applyAmbientBand();
}

void NotchBandCoordinator::applyWinningEvent() {
    publishScene();
    const auto winner = m_registry.winningEvent();
    const std::optional<NotchEvent> event =
        winner ? std::optional<NotchEvent>(winner->value) : std::nullopt;
    if (event == m_appliedEvent) {
        return;
    }
    m_appliedEvent = event;
    if (event) {
        m_controller.present(*event);
        return;
    }
    m_controller.dismissEvent();
    // The band the event stood in front of comes back at once.
    applyAmbientBand();
}

void NotchBandCoordinator::watchForEvents() {
    disconnectAll(m_eventWatch);
    // An event already pending is shown at the next change of the winner, not at start.
    const auto winner = m_registry.winningEvent();
    m_appliedEvent = winner ? std::optional<NotchEvent>(winner->value) : std::nullopt;
    const auto apply = [this] { applyWinningEvent(); };
    m_eventWatch.push_back(
        QObject::connect(&m_registry, &NotchModuleRegistry::moduleChanged, this, apply));
    m_eventWatch.push_back(
        QObject::connect(&m_registry, &NotchModuleRegistry::modulesChanged, this, apply));
    m_wasExpanded = m_controller.state() == NotchState::expanded;
    m_eventWatch.push_back(
        QObject::connect(&m_controller, &NotchController::presentationChanged, this, [this] {
            publishScene();
            returnToCalm();
        }));
}

void NotchBandCoordinator::returnToCalm() {
    const NotchState state = m_controller.state();
    const bool closed = m_wasExpanded && state == NotchState::calm;
    m_wasExpanded = state == NotchState::expanded;
    if (state != NotchState::calm) {
        return;
    }
    // An event without a duration stays until it is answered, whatever took the notch to calm
    // (the machine went to sleep); and an open notch covered whatever band was showing, which
    // nothing changed while it was open, so no loop would bring it back. The meeting's band
    // first, then the event the band held, then the newest activity.
    const auto winner = m_registry.winningEvent();
    const bool lastingEvent = winner && !winner->value.duration && winner->value == m_appliedEvent;
    if (!closed && !lastingEvent) {
        return;
    }
    // A timed event that has had its time does not come back, though its module still holds it.
    if (!scene().isMeetingBand() && lastingEvent) {
        m_controller.present(winner->value);
        return;
    }
    applyAmbientBand();
}

void NotchBandCoordinator::watchForMeetingBanner() {
    disconnectAll(m_bannerWatch);
    const auto apply = [this] { applyMeetingBanner(); };
    if (m_model != nullptr) {
        m_bannerWatch.push_back(
            QObject::connect(m_model.data(), &MeetingModel::stateChanged, this, apply));
        // Another meeting at the same countdown is another band.
        m_bannerWatch.push_back(QObject::connect(m_model.data(), &MeetingModel::nextMeetingChanged,
                                                 this, [this] { publishScene(); }));
    }
    if (m_presence != nullptr) {
        m_bannerWatch.push_back(QObject::connect(
            m_presence.data(), &PresenceMonitor::isCameraInUseChanged, this, apply));
        m_bannerWatch.push_back(QObject::connect(
            m_presence.data(), &PresenceMonitor::isMicrophoneInUseChanged, this, apply));
    }
    // Module glyphs change what the calm notch has to show: recomputed at once, not only at the
    // next change of the meeting or of capture.
    const auto calm = [this] { publishScene(); };
    m_bannerWatch.push_back(
        QObject::connect(&m_registry, &NotchModuleRegistry::moduleChanged, this, calm));
    m_bannerWatch.push_back(
        QObject::connect(&m_registry, &NotchModuleRegistry::modulesChanged, this, calm));
    m_bannerWatch.push_back(QObject::connect(&m_controller, &NotchController::presentationChanged,
                                             this, [this] { followPresenceNeed(); }));
    m_watchesMeetingBand = true;
    applyMeetingBanner();
}

void NotchBandCoordinator::watchForActivities() {
    disconnectAll(m_activityWatch);
    m_activityWatch.push_back(QObject::connect(&m_activities,
                                               &NotchActivityCenter::activitiesChanged, this,
                                               [this] { applyActivityBand(); }));
    applyActivityBand();
}

} // namespace orvel
