/*
 * Checks how an awake session starts, what it holds and how it ends. A start asks the factory for
 * one power assertion per required kind, the assertion centre grants, refuses or delays each, and
 * the controller signals when its visible state changes. Timed sessions end on a tick of the
 * scheduler, and sessions bound to an application end with its last running instance. The
 * controller's clock is derived from the same scheduler, so advancing it moves both the date and
 * the ticks. A last test covers the preset durations and their texts.
 */
#include "AwakeKit/AwakeController.h"
#include "AwakeKit/AwakeQuickDuration.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;
using namespace Qt::StringLiterals;
using K = PowerAssertionKind;

namespace {

// The date at virtual time zero. Expected ends are written as this plus a number of seconds.
constexpr Date origin(800000000);

// A controller on virtual time, the in-process assertion centre and running applications.
class AwakeControllerTest : public ::testing::Test {
protected:
    // Tests count on one-second ticks: they decide when a passed end is noticed, not when it
    // falls.
    AwakeControllerTest() { controller.setTickInterval(1); }

    [[nodiscard]] Date now() const { return origin + scheduler.monotonicNow(); }
    // Maps the type strings of the held assertions back to kinds by trying each kind in turn.
    // Being a set, it hides duplicates, so tests that care about counts look at the centre itself.
    [[nodiscard]] std::set<K> heldKinds() const {
        std::set<K> kinds;
        for (const auto& assertion : center.held()) {
            for (const K kind : allCases<K>()) {
                if (ioKitType(kind) == assertion.type) {
                    kinds.insert(kind);
                }
            }
        }
        return kinds;
    }
    // Idle means that every session field is empty and that the centre holds nothing, so a leaked
    // assertion fails here too. nothingCanHold() is left out, because an idle controller may still
    // report it.
    void expectIdle() {
        EXPECT_FALSE(controller.isActive());
        EXPECT_FALSE(controller.kind());
        EXPECT_FALSE(controller.reason());
        EXPECT_FALSE(controller.startedAt());
        EXPECT_FALSE(controller.endsAt());
        EXPECT_TRUE(controller.activeKinds().empty());
        EXPECT_TRUE(center.held().isEmpty());
    }

    ManualScheduler scheduler;
    InProcessPowerAssertionCenter center;
    InProcessRunningApplications applications;
    // Declared after the services it refers to, so it is destroyed first and can still reach them
    // while it goes.
    AwakeController controller{scheduler, [this] { return now(); }, powerAssertionFactory(center),
                               applications};
};

} // namespace

TEST_F(AwakeControllerTest, AStartHoldsTheRequiredKindsInRawValueOrderUnderTheFoldedName) {
    std::vector<K> asked;
    // A second controller whose factory notes each requested kind and then passes the request on,
    // so the assertions are still made in the centre.
    AwakeController recording(
        scheduler, [this] { return now(); },
        [&](K kind, const QString& name) {
            asked.push_back(kind);
            return powerAssertionFactory(center)(kind, name);
        },
        applications);
    // All three options on give four assertions, because one is held even with every option off.
    recording.start(AwakeSessionKind::indefinite(), {true, true, true}, u"süresiz"_s);
    EXPECT_EQ(asked, (std::vector<K>{K::diskIdle, K::displaySleep, K::lidClosed, K::systemSleep}));
    for (const auto& assertion : center.created()) {
        // The assertion's name has its letters folded to ASCII, "süresiz" becoming "suresiz",
        // while reason() below keeps the text as it was given.
        EXPECT_EQ(assertion.name, u"Orvel - suresiz"_s);
    }
    EXPECT_EQ(recording.activeKinds(), heldKinds());
    EXPECT_EQ(recording.reason(), u"süresiz"_s);
    EXPECT_EQ(recording.startedAt(), now());
    EXPECT_FALSE(recording.endsAt());
    EXPECT_EQ(scheduler.pendingCount(), 0U); // no expiry watch for an untimed session
}

TEST_F(AwakeControllerTest, ASessionWhoseEndHasPassedEndsAtTheFirstPass) {
    // NaN is the awkward one: a comparison with it is false, so a plain "now is at or past the
    // end" test would keep that session forever.
    const AwakeSessionKind kinds[] = {AwakeSessionKind::duration(0), AwakeSessionKind::duration(-5),
                                      AwakeSessionKind::duration(std::nan("")),
                                      AwakeSessionKind::untilTime(origin - 60)};
    for (const auto& kind : kinds) {
        controller.start(kind, AwakeOptions::defaultValue(), u"x"_s);
        // The start does not look at the end itself. Advancing by 0 runs the pass that is already
        // due without moving the clock, and that pass ends the session.
        EXPECT_TRUE(controller.isActive());
        scheduler.advance(0);
        expectIdle();
    }
}

TEST_F(AwakeControllerTest, ATimedSessionEndsAtTheFirstTickAtOrAfterItsEnd) {
    controller.start(AwakeSessionKind::duration(10.5), AwakeOptions::defaultValue(), u"x"_s);
    EXPECT_EQ(controller.endsAt(), origin + 10.5);
    // The clock goes to 10.4, then 10.9, then 11.0, with ticks on whole seconds. At 10.9 the end
    // has passed but no tick has seen it yet.
    scheduler.advance(10.4);
    EXPECT_TRUE(controller.isActive());
    EXPECT_NEAR(controller.remaining(now()).value_or(-1), 0.1, 1e-6);
    scheduler.advance(0.5);
    EXPECT_TRUE(controller.isActive()); // ended at 10.5 s, seen at the tick of 11 s
    scheduler.advance(0.1);
    expectIdle();
    // The default options hold two kinds, hence two releases.
    EXPECT_EQ(center.releases().size(), 2);
}

TEST_F(AwakeControllerTest, ARestartReleasesTheOldAssertionsBeforeCreatingTheNewOnes) {
    // With every option off a start holds a single assertion, so the counts below are one per
    // session.
    controller.start(AwakeSessionKind::duration(600), {false, false, false}, u"a"_s);
    const PowerAssertionID first = center.created().at(0).id;
    scheduler.advance(5);
    controller.start(AwakeSessionKind::indefinite(), {false, false, false}, u"b"_s);
    // The list holds exactly the first session's id: the old assertion was given back, and the new
    // one was not released along with it.
    EXPECT_EQ(center.releases(), QList<PowerAssertionID>{first});
    EXPECT_EQ(center.created().size(), 2);
    EXPECT_EQ(controller.startedAt(), now());
    EXPECT_FALSE(controller.endsAt());
    EXPECT_EQ(controller.kind(), AwakeSessionKind::indefinite());
    // Runs well past the 600 seconds of the first session. A watch left over from it would end the
    // second one.
    scheduler.advance(1000); // the old expiry watch is gone
    EXPECT_TRUE(controller.isActive());
}

TEST_F(AwakeControllerTest, RefusedKindsAreLeftOutAndAllRefusedLeavesItIdle) {
    center.setRefusedTypes({ioKitType(K::displaySleep)});
    // A refused kind does not fail the start; the session goes on with what was granted.
    controller.start(AwakeSessionKind::duration(60), AwakeOptions::defaultValue(), u"x"_s);
    EXPECT_EQ(controller.activeKinds(), std::set<K>{K::systemSleep});

    // This start replaces a running session. As nothing is granted, the controller must end up
    // idle and leave no expiry watch of either session behind.
    center.setRefusedTypes({ioKitType(K::displaySleep), ioKitType(K::systemSleep)});
    controller.start(AwakeSessionKind::duration(60), AwakeOptions::defaultValue(), u"y"_s);
    expectIdle();
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST_F(AwakeControllerTest, OnlyKindsTheSystemGrantedAreActive) {
    // These are the two kinds that the default options ask for.
    const QString display = ioKitType(K::displaySleep);
    const QString system = ioKitType(K::systemSleep);
    struct Case {
        const char* name;
        // The answers, in order, for the display and the system kind.
        QList<std::pair<QString, PowerAssertionState>> answers;
        // The kinds expected to be held once the answers have arrived.
        std::set<K> active;
        // True where every kind was refused. A kind that is still waiting or unanswered keeps the
        // session alive.
        bool endsSession;
        // Nothing held or asked, and a kind waits for a service that is not there.
        bool nothingCanHold = false;
    };
    // A waiting kind alone does not set nothingCanHold: with the other kind refused or waiting too
    // it is set, but with the other one unanswered it is not, since that one may yet be granted.
    // The last case answers the display kind twice, waiting and then held, so a later answer
    // replaces an earlier one.
    const Case cases[] = {
        {"not answered yet", {}, {}, false},
        {"both granted",
         {{display, PowerAssertionState::held}, {system, PowerAssertionState::held}},
         {K::displaySleep, K::systemSleep},
         false},
        {"display refused",
         {{display, PowerAssertionState::refused}, {system, PowerAssertionState::held}},
         {K::systemSleep},
         false},
        {"both refused",
         {{display, PowerAssertionState::refused}, {system, PowerAssertionState::refused}},
         {},
         true},
        {"a service not there yet, the other refused",
         {{display, PowerAssertionState::waiting}, {system, PowerAssertionState::refused}},
         {},
         false,
         true},
        {"neither service there",
         {{display, PowerAssertionState::waiting}, {system, PowerAssertionState::waiting}},
         {},
         false,
         true},
        {"one service not there, the other not answered yet",
         {{display, PowerAssertionState::waiting}},
         {},
         false},
        {"the missing service appears",
         {{display, PowerAssertionState::waiting},
          {system, PowerAssertionState::refused},
          {display, PowerAssertionState::held}},
         {K::displaySleep},
         false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // New assertions begin without an answer, so each grant or refusal comes from the loop
        // below and not from the start.
        center.setInitialState(PowerAssertionState::pending);
        controller.start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), u"x"_s);
        EXPECT_FALSE(controller.isActive()) << "nothing is held before the system answers";
        // The session exists although it is not active yet: kind() tells that something was
        // started, isActive() that something is held.
        EXPECT_TRUE(controller.kind());
        // Created after the start, so it counts signals caused by the answers alone.
        QSignalSpy changes(&controller, &AwakeController::changed);
        for (const auto& [type, state] : each.answers) {
            center.answer(type, state);
        }
        EXPECT_EQ(controller.activeKinds(), each.active);
        EXPECT_EQ(controller.isActive(), !each.active.empty());
        EXPECT_EQ(controller.nothingCanHold(), each.nothingCanHold);
        // For the outcomes in which nothing is held and the session goes on, the test makes no
        // demand on signals.
        if (!each.active.empty() || each.endsSession) {
            EXPECT_FALSE(changes.isEmpty()) << "observers hear of what is really held";
        }
        if (each.endsSession) {
            expectIdle();
        } else {
            EXPECT_TRUE(controller.kind());
        }
        // Clears the session for the next case. A stop also takes back nothingCanHold, which two
        // of the cases leave set.
        controller.stop();
        EXPECT_FALSE(controller.nothingCanHold());
    }
}

// A desktop where no assertion can even be made (no bus to ask): the start stays idle and says
// that nothing can hold it; a start something holds takes that back.
TEST_F(AwakeControllerTest, AStartThatNothingCanHoldSaysSoUntilOneIsHeld) {
    // A refusal when the assertion is made differs from a refusal that arrives as an answer. The
    // "both refused" case above ends its session with nothingCanHold() false, while here it
    // becomes true.
    center.setRefusedTypes({ioKitType(K::displaySleep), ioKitType(K::systemSleep)});
    QSignalSpy changes(&controller, &AwakeController::changed);
    controller.start(AwakeSessionKind::duration(60), AwakeOptions::defaultValue(), u"x"_s);
    expectIdle();
    EXPECT_TRUE(controller.nothingCanHold());
    // Observers are told although the controller was idle before and is idle after, because
    // nothingCanHold() changed.
    EXPECT_EQ(changes.size(), 1);

    center.setRefusedTypes({});
    controller.start(AwakeSessionKind::duration(60), AwakeOptions::defaultValue(), u"y"_s);
    EXPECT_TRUE(controller.isActive());
    EXPECT_FALSE(controller.nothingCanHold());
}

TEST_F(AwakeControllerTest, ExtendingMovesOnlyTimedSessions) {
    controller.start(AwakeSessionKind::duration(3600), AwakeOptions::defaultValue(), u"x"_s);
    controller.extend(900);
    // For a duration both the kind and the end move: 3600 + 900 = 4500 seconds.
    EXPECT_EQ(controller.kind(), AwakeSessionKind::duration(4500));
    EXPECT_EQ(controller.endsAt(), origin + 4500);
    // Zero, negative and NaN extensions are ignored, so a session can't be shortened or lose its
    // end this way.
    for (const double seconds : {0.0, -10.0, std::nan("")}) {
        controller.extend(seconds);
        EXPECT_EQ(controller.endsAt(), origin + 4500);
    }
    scheduler.advance(4499);
    EXPECT_TRUE(controller.isActive());
    scheduler.advance(1);
    EXPECT_FALSE(controller.isActive());

    const Date until = origin + 7200;
    controller.start(AwakeSessionKind::untilTime(until), AwakeOptions::defaultValue(), u"x"_s);
    controller.extend(60);
    // Unlike a duration, this kind keeps the time it was given and only endsAt() moves on by 60
    // seconds.
    EXPECT_EQ(controller.kind(), AwakeSessionKind::untilTime(until));
    EXPECT_EQ(controller.endsAt(), until + 60);

    // The application has to be running, or the session bound to it below would end as soon as it
    // starts.
    applications.launch(u"org.example.Tool"_s);
    for (const auto& kind : {AwakeSessionKind::indefinite(),
                             AwakeSessionKind::whileAppRunning(u"org.example.Tool"_s)}) {
        controller.start(kind, AwakeOptions::defaultValue(), u"x"_s);
        // Created after the start, so it shows that extending a session without an end signals
        // nothing.
        QSignalSpy changes(&controller, &AwakeController::changed);
        controller.extend(60);
        EXPECT_FALSE(controller.endsAt());
        EXPECT_EQ(controller.kind(), kind);
        EXPECT_EQ(changes.count(), 0);
    }
    controller.stop();
    controller.extend(60);
    expectIdle();
}

TEST_F(AwakeControllerTest, RemainingIsNeverNegativeAndNoneWithoutAnEnd) {
    EXPECT_FALSE(controller.remaining(now()));
    controller.start(AwakeSessionKind::duration(100), AwakeOptions::defaultValue(), u"x"_s);
    // Remaining time is computed for whatever date is passed in: 100 - 40 leaves 60, and 100 - 500
    // is raised to 0.
    EXPECT_EQ(controller.remaining(origin + 40), 60);
    EXPECT_EQ(controller.remaining(origin + 500), 0);
    controller.start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), u"x"_s);
    EXPECT_FALSE(controller.remaining(now()));
}

TEST_F(AwakeControllerTest, ASessionBoundToAnApplicationEndsWithItsLastInstance) {
    // One instance is registered with the ".desktop" suffix and one without. Both count as the
    // application the session names, as the checks below rely on.
    const qint64 first = applications.launch(u"org.example.Tool.desktop"_s);
    const qint64 second = applications.launch(u"org.example.Tool"_s);
    const qint64 other = applications.launch(u"org.example.Other"_s);
    controller.start(AwakeSessionKind::whileAppRunning(u"org.example.Tool"_s),
                     AwakeOptions::defaultValue(), u"x"_s);
    EXPECT_TRUE(controller.isActive());
    EXPECT_FALSE(controller.endsAt());
    applications.terminate(other);
    applications.terminate(first);
    // The unrelated application and the first instance are gone, but the second instance still
    // keeps the session.
    EXPECT_TRUE(controller.isActive());
    applications.terminate(second);
    expectIdle();
    // The watch on running applications must end with the session, not just the assertions.
    EXPECT_EQ(applications.watchCount(), 0);
}

TEST_F(AwakeControllerTest, ASessionForAnApplicationThatDoesNotRunEndsAtOnce) {
    QSignalSpy changes(&controller, &AwakeController::changed);
    controller.start(AwakeSessionKind::whileAppRunning(u"org.example.Missing"_s),
                     AwakeOptions::defaultValue(), u"x"_s);
    expectIdle();
    EXPECT_EQ(center.created().size(), 2); // created and given back again
    EXPECT_EQ(center.releases().size(), 2);
    // The controller was idle before the start and is idle after it, so observers have nothing to
    // hear.
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(AwakeControllerTest, ObserversHearOncePerChangeAndNotOfAnIdleStop) {
    QSignalSpy changes(&controller, &AwakeController::changed);
    controller.stop();
    EXPECT_EQ(changes.count(), 0);
    controller.start(AwakeSessionKind::duration(5), AwakeOptions::defaultValue(), u"x"_s);
    EXPECT_EQ(changes.count(), 1);
    // No virtual time passes between the two starts, so start and end come out equal. Had the
    // clock moved, both dates would differ.
    controller.start(AwakeSessionKind::duration(5), AwakeOptions::defaultValue(), u"x"_s);
    EXPECT_EQ(changes.count(), 1); // same kind, reason, start and end: nothing to see
    scheduler.advance(5);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AwakeControllerTest, ADestroyedControllerLeavesItsAssertionsToGiveThemselvesBack) {
    {
        AwakeController temporary(
            scheduler, [this] { return now(); }, powerAssertionFactory(center), applications);
        // Two options on give three assertions, again one more than the options. Nothing calls
        // stop() in this block, so their release comes from destruction alone.
        temporary.start(AwakeSessionKind::duration(60), {true, true, false}, u"x"_s);
        EXPECT_EQ(center.held().size(), 3);
    }
    EXPECT_TRUE(center.held().isEmpty());
    EXPECT_EQ(center.releases().size(), 3);
    // Goes past the 60-second end, where a tick left behind would run on a destroyed controller.
    scheduler.advance(120); // the expiry watch ended with it
}

TEST(AwakeQuickDuration, PresetsAndTheirTexts) {
    // Each row ties a preset to its raw text, its session, the short label and the reason. The
    // label and the reason are separate texts: the untimed preset has "Sürekli" and "süresiz".
    const struct {
        AwakeQuickDuration preset;
        const char* raw;
        AwakeSessionKind kind;
        QString label;
        QString reason;
    } cases[] = {
        {AwakeQuickDuration::m30, "m30", AwakeSessionKind::duration(1800), u"30dk"_s,
         u"30 dakika"_s},
        {AwakeQuickDuration::h1, "h1", AwakeSessionKind::duration(3600), u"1sa"_s, u"1 saat"_s},
        {AwakeQuickDuration::h2, "h2", AwakeSessionKind::duration(7200), u"2sa"_s, u"2 saat"_s},
        {AwakeQuickDuration::indefinite, "indefinite", AwakeSessionKind::indefinite(), u"Sürekli"_s,
         u"süresiz"_s},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(fromRaw<AwakeQuickDuration>(QString::fromLatin1(testCase.raw)), testCase.preset);
        EXPECT_EQ(sessionKind(testCase.preset), testCase.kind);
        EXPECT_EQ(shortLabel(testCase.preset), testCase.label);
        EXPECT_EQ(reason(testCase.preset), testCase.reason);
    }
    // Raw texts are matched with their case: "m30" is a preset, "M30" is not.
    EXPECT_FALSE(fromRaw<AwakeQuickDuration>(u"M30"));
}
