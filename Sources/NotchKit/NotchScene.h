#pragma once

// What the notch shows while it is not expanded, decided from values alone and in one place: the
// band (the meeting's hint or live band first, then a module's event, then the newest activity,
// otherwise the calm notch; a timed event that answers the user goes even before the meeting), the
// countdown the calm notch and the meeting bands show, whether the calm notch has content, and the
// state the ambient band asks of the controller. The band coordinator computes it, the controller
// carries it and the surface draws it.

#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchModuleValues.h"
#include "NotchKit/NotchTypes.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/MeetingEvent.h"

#include <QString>

#include <optional>

namespace orvel {

// The meeting band's window before a start, the calm countdown's window and the age at which an
// activity is dropped.
inline constexpr TimeInterval notchHintThreshold = 300;
inline constexpr TimeInterval notchCalmCountdownWindow = 43'200;
inline constexpr TimeInterval notchActivityAgeLimit = 600;

// A module's event as the band shows it: the module that holds it, and the event.
struct NotchSceneEvent {
    QString moduleID;
    NotchEvent event;

    friend bool operator==(const NotchSceneEvent&, const NotchSceneEvent&) = default;
};

struct NotchSceneInputs {
    // The meeting counted down to (the next meeting, or a sample) with its countdown; idle and
    // none without one.
    std::optional<MeetingEvent> meeting;
    CountdownState countdown = CountdownState::idle();
    // A camera or a microphone in use.
    bool isCaptureActive = false;
    // The registry's winning event; it owns the hint band, which it is presented in and withdrawn
    // from on its own.
    std::optional<NotchSceneEvent> winningEvent;
    std::optional<NotchActivity> activity;
    // A module glyph on either side of the calm notch.
    bool hasGlyphs = false;
    // The controller's state now.
    NotchState state = NotchState::calm;

    friend bool operator==(const NotchSceneInputs&, const NotchSceneInputs&) = default;
};

struct NotchScene {
    enum class Band { calm, hint, live, event, activity };

    // What the hint, live and activity states show.
    Band band = Band::calm;
    // The meeting of the hint and live bands, and the one the countdowns count to.
    std::optional<MeetingEvent> meeting;
    CountdownState countdown = CountdownState::idle();
    // The event band's event; the activity band's activity.
    std::optional<NotchSceneEvent> event;
    std::optional<NotchActivity> activity;
    // The calm notch counts down: a countdown less than half a day away (strictly).
    bool showsCalmCountdown = false;
    // The calm notch has something to show: that countdown, or a module glyph.
    bool hasCalmContent = false;
    // The state to ask of the controller, or none to leave it as it is. The meeting band always
    // asks for its state (the controller keeps an expanded notch open); without one, a module's
    // event is left alone, an activity shows, and a band nobody holds any more returns to calm.
    std::optional<NotchState> state;

    [[nodiscard]] bool isMeetingBand() const { return band == Band::hint || band == Band::live; }

    friend bool operator==(const NotchScene&, const NotchScene&) = default;
};

[[nodiscard]] NotchScene notchScene(const NotchSceneInputs& inputs);

} // namespace orvel
