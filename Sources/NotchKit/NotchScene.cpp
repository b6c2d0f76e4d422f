/*
 * Turns one set of input values into the scene for the unexpanded notch, keeping nothing between
 * calls. The countdown is settled first, because both the calm content and the meeting band are
 * derived from it. The band follows, and the state to ask for comes last, since it depends on the
 * band.
 */
#include "NotchKit/NotchScene.h"

#include "OrvelCore/MeetingBand.h"

namespace orvel {

namespace {

// Both ends are excluded: 43,199 s left counts, while 43,200 s and 0 s do not.
bool isWithinCalmCountdownWindow(const CountdownState& countdown) {
    return countdown.kind != CountdownState::Kind::idle && countdown.remaining > 0 &&
           countdown.remaining < notchCalmCountdownWindow;
}

std::optional<NotchState> askedState(const NotchScene& scene, NotchState state) {
    switch (scene.band) {
    case NotchScene::Band::hint:
        return NotchState::hint;
    case NotchScene::Band::live:
        return NotchState::live;
    case NotchScene::Band::event:
        return std::nullopt;
    case NotchScene::Band::activity:
        return NotchState::activity;
    case NotchScene::Band::calm:
        break;
    }
    // Calm is asked for only when isBand accepts the current state; otherwise the controller is
    // left alone.
    return isBand(state) ? std::optional(NotchState::calm) : std::nullopt;
}

} // namespace

NotchScene notchScene(const NotchSceneInputs& inputs) {
    NotchScene scene;
    scene.meeting = inputs.meeting;
    // Without a meeting, a leftover countdown is dropped here, so it cannot count as calm content.
    scene.countdown = inputs.meeting ? inputs.countdown : CountdownState::idle();
    scene.showsCalmCountdown = isWithinCalmCountdownWindow(scene.countdown);
    scene.hasCalmContent = scene.showsCalmCountdown || inputs.hasGlyphs;
    const MeetingBanner meetingBand =
        inputs.meeting ? meetingBanner(scene.countdown, inputs.isCaptureActive, notchHintThreshold)
                       : MeetingBanner::none;
    // The answer to the user's own request goes briefly before the meeting: it is what they
    // look for the moment the notch closes on it.
    const bool answerFirst = inputs.winningEvent && inputs.winningEvent->event.answersUser &&
                             inputs.winningEvent->event.duration.has_value();
    // An answering event without a duration does not displace the meeting.
    if (meetingBand != MeetingBanner::none && !answerFirst) {
        scene.band =
            meetingBand == MeetingBanner::live ? NotchScene::Band::live : NotchScene::Band::hint;
    } else if (inputs.winningEvent) {
        scene.band = NotchScene::Band::event;
        scene.event = inputs.winningEvent;
    } else if (inputs.activity) {
        scene.band = NotchScene::Band::activity;
        scene.activity = inputs.activity;
    }
    scene.state = askedState(scene, inputs.state);
    return scene;
}

} // namespace orvel
