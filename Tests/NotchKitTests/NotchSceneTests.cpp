// The notch's scene from values alone: the band it shows (the meeting, then a module's event,
// then the newest activity, otherwise calm), the state it asks of the controller from the state
// the notch is in, and the calm notch's countdown and content.

#include "NotchKit/NotchScene.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

using Band = NotchScene::Band;
using K = CountdownState::Kind;

const char* name(std::optional<NotchState> state) {
    if (!state) {
        return "unchanged";
    }
    switch (*state) {
    case NotchState::calm:
        return "calm";
    case NotchState::hint:
        return "hint";
    case NotchState::live:
        return "live";
    case NotchState::activity:
        return "activity";
    case NotchState::expanded:
        return "expanded";
    }
    return "?";
}

MeetingEvent meeting() {
    return MeetingEvent(QStringLiteral("m1"), QStringLiteral("Tasarım incelemesi"), Date(1000),
                        Date(2800), false, QString(), std::nullopt, std::nullopt, std::nullopt,
                        ParticipantStatus::accepted, std::nullopt, QList<MeetingAttendee>{});
}

const NotchSceneEvent finished{
    QStringLiteral("timer"),
    NotchEvent{QStringLiteral("timer.finished"), NotchPriority::userInitiated, std::nullopt}};
const NotchActivity download{QStringLiteral("d"),
                             QStringLiteral("arrow.down"),
                             QStringLiteral("rapor.pdf"),
                             0.4,
                             std::nullopt,
                             Date(900)};

// What is there besides the meeting.
struct Others {
    bool event = false;
    bool activity = false;
    NotchState state = NotchState::calm;
};

NotchSceneInputs inputs(std::optional<CountdownState> countdown, bool capture, Others others) {
    NotchSceneInputs made;
    if (countdown) {
        made.meeting = meeting();
        made.countdown = *countdown;
    }
    made.isCaptureActive = capture;
    if (others.event) {
        made.winningEvent = finished;
    }
    if (others.activity) {
        made.activity = download;
    }
    made.state = others.state;
    return made;
}

TEST(NotchScene, TheBandIsTheMeetingThenTheEventThenTheActivityThenCalm) {
    const CountdownState hintWindow{K::upcoming, 300};
    const struct {
        const char* name;
        NotchSceneInputs inputs;
        Band band;
    } cases[] = {
        {"300 s before the start", inputs(hintWindow, false, {true, true}), Band::hint},
        {"imminent", inputs(CountdownState{K::imminent, 20}, false, {}), Band::hint},
        {"running without capture", inputs(CountdownState{K::inProgress, 600}, false, {true}),
         Band::hint},
        {"running with capture", inputs(CountdownState{K::inProgress, 600}, true, {true, true}),
         Band::live},
        {"300.5 s before: the event",
         inputs(CountdownState{K::upcoming, 300.5}, true, {true, true}), Band::event},
        {"at the start instant: the activity",
         inputs(CountdownState{K::upcoming, 0}, false, {false, true}), Band::activity},
        {"no meeting: the event", inputs(std::nullopt, true, {true, true}), Band::event},
        {"no meeting: the activity", inputs(std::nullopt, false, {false, true}), Band::activity},
        {"nothing at all", inputs(std::nullopt, true, {}), Band::calm},
        {"idle", inputs(CountdownState::idle(), true, {}), Band::calm},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const NotchScene scene = notchScene(each.inputs);
        EXPECT_EQ(scene.band, each.band);
        // Each band carries what it shows, and nothing of the others.
        EXPECT_EQ(scene.isMeetingBand(), scene.meeting.has_value() &&
                                             (each.band == Band::hint || each.band == Band::live));
        EXPECT_EQ(scene.event.has_value(), each.band == Band::event);
        EXPECT_EQ(scene.activity.has_value(), each.band == Band::activity);
        if (scene.event) {
            EXPECT_EQ(*scene.event, finished);
        }
        if (scene.activity) {
            EXPECT_EQ(*scene.activity, download);
        }
    }
    // A countdown without a meeting counts as none.
    NotchSceneInputs orphan = inputs(std::nullopt, false, {});
    orphan.countdown = hintWindow;
    EXPECT_EQ(notchScene(orphan).band, Band::calm);
    EXPECT_EQ(notchScene(orphan).countdown, CountdownState::idle());
}

// The outcome of what the user just asked for (a screenshot cancelled) is said where they look,
// in front of a meeting's band, for its time; every other event waits behind the meeting.
TEST(NotchScene, AnAnswerToTheUserGoesBeforeTheMeetingForItsTime) {
    const NotchSceneEvent answer{
        QStringLiteral("capture"),
        NotchEvent{QStringLiteral("capture.failed"), NotchPriority::userInitiated, 3, true}};
    NotchSceneEvent untimedAnswer = answer;
    untimedAnswer.event.duration.reset();
    NotchSceneEvent plain = answer;
    plain.event.answersUser = false;
    const std::optional<CountdownState> near = CountdownState{K::upcoming, 200};
    const std::optional<CountdownState> running = CountdownState{K::inProgress, 600};
    const struct {
        const char* name;
        std::optional<CountdownState> countdown;
        bool capture;
        std::optional<NotchSceneEvent> event;
        NotchState state;
        Band band;
    } cases[] = {
        {"a meeting near", near, false, answer, NotchState::hint, Band::event},
        {"a meeting running", running, true, answer, NotchState::live, Band::event},
        {"no meeting", std::nullopt, false, answer, NotchState::calm, Band::event},
        {"the answer gone: the meeting again", near, false, std::nullopt, NotchState::hint,
         Band::hint},
        {"an answer without an end never covers the meeting", near, false, untimedAnswer,
         NotchState::hint, Band::hint},
        {"another module's event waits", running, true, plain, NotchState::live, Band::live},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        NotchSceneInputs made = inputs(each.countdown, each.capture, {false, false, each.state});
        made.winningEvent = each.event;
        const NotchScene scene = notchScene(made);
        EXPECT_EQ(scene.band, each.band);
        if (each.band == Band::event) {
            EXPECT_EQ(scene.event, each.event);
            // The band it was presented in stays while it is said.
            EXPECT_EQ(scene.state, std::nullopt) << name(scene.state);
            // The countdown of the meeting behind it goes on.
            EXPECT_EQ(scene.meeting.has_value(), each.countdown.has_value());
        }
    }
}

TEST(NotchScene, TheStateAskedOfTheController) {
    using S = NotchState;
    constexpr std::optional<NotchState> unchanged;
    const std::optional<CountdownState> hint = CountdownState{K::upcoming, 200};
    const std::optional<CountdownState> live = CountdownState{K::inProgress, 200};
    const std::optional<CountdownState> none;
    const struct {
        NotchSceneInputs inputs;
        std::optional<NotchState> expected;
    } cases[] = {
        // The meeting band asks for its state whatever else is there; the controller keeps an
        // expanded notch open by itself.
        {inputs(hint, false, {false, false, S::calm}), S::hint},
        {inputs(hint, false, {true, true, S::activity}), S::hint},
        {inputs(live, true, {false, false, S::hint}), S::live},
        {inputs(live, true, {true, true, S::calm}), S::live},
        {inputs(hint, false, {false, false, S::expanded}), S::hint},
        // Without one, a module's event keeps the hint band it was presented in, and an activity
        // does not push it aside.
        {inputs(none, false, {true, false, S::hint}), unchanged},
        {inputs(none, false, {true, true, S::hint}), unchanged},
        {inputs(none, false, {true, false, S::live}), unchanged},
        // The newest activity shows when nothing goes before it, also right after a meeting band.
        {inputs(none, false, {false, true, S::calm}), S::activity},
        {inputs(none, false, {false, true, S::hint}), S::activity},
        {inputs(none, false, {false, true, S::activity}), S::activity},
        // A band nobody holds any more returns to calm.
        {inputs(none, false, {false, false, S::hint}), S::calm},
        {inputs(none, false, {false, false, S::live}), S::calm},
        {inputs(none, false, {false, false, S::activity}), S::calm},
        // Calm and open stay as they are.
        {inputs(none, false, {false, false, S::calm}), unchanged},
        {inputs(none, false, {false, false, S::expanded}), unchanged},
    };
    for (const auto& each : cases) {
        const NotchScene scene = notchScene(each.inputs);
        EXPECT_EQ(scene.state, each.expected)
            << "meeting " << each.inputs.meeting.has_value() << ", capture "
            << each.inputs.isCaptureActive << ", event " << each.inputs.winningEvent.has_value()
            << ", activity " << each.inputs.activity.has_value() << ", from "
            << name(each.inputs.state) << ": " << name(scene.state) << " instead of "
            << name(each.expected);
    }
}

TEST(NotchScene, TheCalmNotchCountsDownInsideHalfADayOrHasAGlyph) {
    const struct {
        std::optional<CountdownState> countdown;
        bool hasGlyphs;
        bool countsDown;
        bool hasContent;
    } cases[] = {
        {CountdownState{K::upcoming, 43'199}, false, true, true},
        {CountdownState{K::upcoming, 43'200}, false, false, false},
        {CountdownState{K::upcoming, 43'200}, true, false, true},
        {CountdownState{K::imminent, 30}, false, true, true},
        {CountdownState{K::inProgress, 600}, false, true, true},
        {CountdownState{K::upcoming, 0}, false, false, false},
        {CountdownState{K::idle, 100}, false, false, false},
        {std::nullopt, false, false, false},
        {std::nullopt, true, false, true},
    };
    for (const auto& each : cases) {
        NotchSceneInputs given = inputs(each.countdown, false, {});
        given.hasGlyphs = each.hasGlyphs;
        const NotchScene scene = notchScene(given);
        EXPECT_EQ(scene.showsCalmCountdown, each.countsDown)
            << (each.countdown ? each.countdown->remaining : -1) << " " << each.hasGlyphs;
        EXPECT_EQ(scene.hasCalmContent, each.hasContent)
            << (each.countdown ? each.countdown->remaining : -1) << " " << each.hasGlyphs;
        if (each.countdown) {
            EXPECT_EQ(scene.countdown, *each.countdown) << "the countdown the views read";
        }
    }
}

} // namespace
