/*
 * Drives a NowPlayingModule through a ModuleRig whose players, clock and blocking work are all in
 * the test's hands, and checks what the module publishes after each step. An activation, a poll or
 * a player's change queues a reading pass in rig.work; running that job reads the players, and
 * running the scheduler's posted tasks applies the answer to the module. settle() carries both
 * through, follow-ups included, while the tests about overlapping work call runOldest, runNewest
 * and runPosted themselves to stop in between. Time moves only through rig.scheduler.advance, so
 * positions, announcements and polls can be checked to the second.
 */
#include "NowPlayingTestSupport.h"

#include "NotchKit/NotchModuleRegistry.h"
#include "NotchModules/NowPlaying/NowPlayingFocusedView.h"
#include "NotchModules/NowPlaying/NowPlayingViews.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::nowplayingtest;
using namespace Qt::StringLiterals;

namespace {

class NowPlayingModuleTest : public ::testing::Test {
protected:
    NowPlayingModule& module() { return *rig.module; }
    // Leaves the module on with its first pass already applied. Players set before this call are
    // seen by that pass; a test that needs the pass still open calls module().activate() directly
    // instead.
    void activate() {
        module().activate();
        rig.settle();
    }
    // One poll interval on, and the pass it starts answered.
    void nextPoll() {
        // The extra fifth covers the tolerance the poll timer is given. The polling test below
        // finds nothing queued after 4.9 s and a pass after 6 s, so advancing by the bare interval
        // might not be enough.
        rig.scheduler.advance(module().pollInterval() + module().pollInterval() / 5);
        rig.settle();
    }

    // Declared before the rig, so the reporter is set before the module is built and taken away
    // only after the module is gone.
    UsageGuard usage;
    ModuleRig rig;
};

TEST_F(NowPlayingModuleTest, StartsSwitchedOffWithItsContractAnswers) {
    EXPECT_EQ(module().id(), u"nowplaying"_s);
    EXPECT_FALSE(module().isEnabled());
    EXPECT_EQ(module().expandedMaxWidth(), 250);
    EXPECT_EQ(module().expandedOrder(), 10);
    EXPECT_EQ(module().focusedSize(), QSizeF(1060, 280));
    ASSERT_TRUE(module().toolDescriptor());
    EXPECT_EQ(module().toolDescriptor()->systemImage, u"waveform"_s);
    EXPECT_EQ(module().toolDescriptor()->order, 60);
    EXPECT_EQ(module().toolDescriptor()->tint, NotchToolTint::neutral);
    EXPECT_EQ(module().toolMeta(), u"Kapak · kontroller · çıkış aygıtı"_s);
    EXPECT_EQ(rig.work.pending(), 0u) << "nothing is read before activation";
}

// The pass still runs without a player, because the output device is read in the same pass. The
// device name expected here is the rig's default one, and the zero state reads show that the
// module asks only players that are present.
TEST_F(NowPlayingModuleTest, NoPlayerMeansIdleWithoutAskingAnyPlayerButTheOutputIsRead) {
    activate();
    EXPECT_FALSE(module().track());
    EXPECT_FALSE(module().isPlaying());
    EXPECT_FALSE(module().glyph());
    EXPECT_EQ(rig.players.stateReads(), 0);
    EXPECT_EQ(module().outputDevice(), u"Kulaklık"_s);
}

TEST_F(NowPlayingModuleTest, ANewTrackIsAnnouncedForThreeSecondsShowsTheGlyphAndLoadsItsCover) {
    rig.players.setPlayer(spotify, playingState(u"Gece"_s, u"Ada"_s, rig.cover(Qt::red)));
    activate();
    ASSERT_TRUE(module().track());
    EXPECT_EQ(module().track()->title, u"Gece"_s);
    EXPECT_EQ(module().track()->app.kind, NowPlayingPlayer::Kind::spotify);
    EXPECT_TRUE(module().isPlaying());
    EXPECT_EQ(module().glyph(),
              (NotchGlyph{u"nowplaying"_s, NotchPriority::ambient, NotchGlyph::Side::leading}));
    ASSERT_TRUE(module().pendingEvent());
    EXPECT_EQ(module().pendingEvent()->id, u"nowplaying.track"_s);
    EXPECT_EQ(module().pendingEvent()->duration, 3.0);
    EXPECT_EQ(module().artwork().pixelColor(1, 1), QColor(Qt::red));
    // playingState gives 10'000'000 and 200'000'000 microseconds, and the module answers in
    // seconds: 10.0 and 200.0.
    EXPECT_EQ(module().position(), 10.0);
    EXPECT_EQ(module().duration(), 200.0);
    // The manual clock did not move while the pass settled, so the time of the reading is exactly
    // the present time.
    EXPECT_EQ(module().positionReadAt(), rig.now());
    EXPECT_EQ(module().toolMeta(), u"Gece — Ada"_s);
    EXPECT_EQ(rig.artworkRequests, 1);

    // The two steps straddle the end of the band: at 2.9 s the event is still there, at 3.0 s it
    // is gone.
    rig.scheduler.advance(2.9);
    EXPECT_TRUE(module().pendingEvent());
    rig.scheduler.advance(0.1);
    EXPECT_FALSE(module().pendingEvent());

    // The same track on the next pass: no announcement, no second cover request.
    nextPoll();
    EXPECT_FALSE(module().pendingEvent());
    EXPECT_EQ(rig.artworkRequests, 1);
    EXPECT_FALSE(module().artwork().isNull());
}

TEST_F(NowPlayingModuleTest, APausedTrackStaysWithItsControlsUntilItsPlayerStopsOrQuits) {
    auto state = playingState(u"Gece"_s, u"Ada"_s, rig.cover(Qt::blue));
    rig.players.setPlayer(spotify, state);
    activate();
    // Runs the first announcement out, so that a pending event seen further down could only come
    // from a second, unwanted one.
    rig.scheduler.advance(3);
    ASSERT_FALSE(module().artwork().isNull());

    // Paused (as the pane's own button does): still shown, so it can be resumed from here.
    state.status = MediaPlaybackStatus::paused;
    rig.players.setPlayer(spotify, state); // the change starts a pass of its own
    rig.settle();
    ASSERT_TRUE(module().track());
    EXPECT_EQ(module().track()->title, u"Gece"_s);
    EXPECT_FALSE(module().isPlaying());
    EXPECT_FALSE(module().artwork().isNull());
    EXPECT_FALSE(module().glyph()) << "the glyph says something plays";
    EXPECT_FALSE(module().pendingEvent());
    // The position stands while paused.
    EXPECT_EQ(module().interpolatedPosition(rig.now() + 30), 10.0);
    // The command is recorded by the in-process player under its bus name. The test then sets the
    // playing state itself, so the steps after this do not depend on what the player does with the
    // command.
    module().togglePlayback();
    rig.settle();
    EXPECT_EQ(rig.players.commands(), (QList<std::pair<QString, MediaPlayerCommand>>{
                                          {spotify, MediaPlayerCommand::playPause}}));

    // Playing again: the same track, no second announcement or cover request.
    state.status = MediaPlaybackStatus::playing;
    rig.players.setPlayer(spotify, state);
    rig.settle();
    EXPECT_TRUE(module().isPlaying());
    EXPECT_FALSE(module().pendingEvent());
    EXPECT_EQ(rig.artworkRequests, 1);

    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // Both endings must clear the track, unlike a pause. The lambdas hold state by reference, and
    // the stopped case changes a copy, so the shared state keeps its title and cover for the next
    // round.
    const Case ends[] = {
        {"stopped",
         [&] {
             auto stopped = state;
             stopped.status = MediaPlaybackStatus::stopped;
             rig.players.setPlayer(spotify, stopped);
         }},
        {"quit", [&] { rig.players.removePlayer(spotify); }},
    };
    for (const Case& each : ends) {
        SCOPED_TRACE(each.name);
        // Each round ends from a paused track, the state in which the module holds on to its
        // player, so it is the ending and not the pause that clears it.
        state.status = MediaPlaybackStatus::paused;
        rig.players.setPlayer(spotify, state);
        rig.settle();
        ASSERT_TRUE(module().track());
        each.end();
        rig.settle();
        EXPECT_FALSE(module().track());
        EXPECT_FALSE(module().isPlaying());
        EXPECT_TRUE(module().artwork().isNull());
        // Back for the next case, announced as new.
        state.status = MediaPlaybackStatus::playing;
        rig.players.setPlayer(spotify, state);
        rig.settle();
        ASSERT_TRUE(module().isPlaying());
    }
}

// A paused track is kept only if the module has shown it playing before. Otherwise a player left
// paused in the background would fill the pane at activation, or once another player has gone.
TEST_F(NowPlayingModuleTest, APlayerThatWasNeverPlayingIsNotShownForAPausedTrack) {
    auto state = playingState(u"Gece"_s, u"Ada"_s);
    state.status = MediaPlaybackStatus::paused;
    rig.players.setPlayer(spotify, state);
    activate();
    EXPECT_FALSE(module().track());

    // Another player pausing is not the shown one: it does not take the pane over either.
    rig.players.setPlayer(vlc, playingState(u"Radyo"_s));
    rig.settle();
    ASSERT_TRUE(module().track());
    EXPECT_EQ(module().track()->title, u"Radyo"_s);
    rig.players.removePlayer(vlc);
    rig.settle();
    EXPECT_FALSE(module().track()) << "Spotify's paused track was never shown playing";
}

// Title and artist are equal on both sides, so only the player tells the tracks apart. If the
// comparison left the player out, the swap would bring neither an announcement nor a cover
// request.
TEST_F(NowPlayingModuleTest, TheSameSongFromAnotherPlayerIsAnotherTrack) {
    rig.players.setPlayer(music, playingState(u"Gece"_s, u"Ada"_s));
    activate();
    ASSERT_TRUE(module().track());
    EXPECT_EQ(module().track()->app.kind, NowPlayingPlayer::Kind::music);
    rig.scheduler.advance(3);

    // Both changes are made before the held pass runs, so the pass reads Spotify in place of the
    // first player and never a moment with no player at all.
    rig.players.removePlayer(music);
    rig.players.setPlayer(spotify, playingState(u"Gece"_s, u"Ada"_s));
    rig.settle();
    EXPECT_EQ(module().track()->app.kind, NowPlayingPlayer::Kind::spotify);
    EXPECT_TRUE(module().pendingEvent());
    // The rig counts calls to the artwork probe, not loaded covers, so a track without an artwork
    // address counts as well: one for each player.
    EXPECT_EQ(rig.artworkRequests, 2);
}

TEST_F(NowPlayingModuleTest, ASecondChangeKeepsItsBandForItsWholeTime) {
    rig.players.setPlayer(spotify, playingState(u"Bir"_s));
    activate();
    int changes = 0;
    QObject::connect(&module(), &NotchModule::changed, [&] { ++changes; });
    // Two seconds into the first band, so that its timer is still running when the second track
    // arrives.
    rig.scheduler.advance(2);
    rig.players.setPlayer(spotify, playingState(u"İki"_s));
    rig.settle();
    EXPECT_GT(changes, 0);
    // The first announcement's timer would end at 3 s; the second runs until 5 s.
    rig.scheduler.advance(1.5);
    EXPECT_TRUE(module().pendingEvent());
    rig.scheduler.advance(1.5);
    EXPECT_FALSE(module().pendingEvent());
}

TEST_F(NowPlayingModuleTest, AnnouncingAgainMakesTheHostPresentAgain) {
    NotchModuleRegistry registry;
    registry.registerModule(module());
    registry.setEnabled(true, u"nowplaying"_s);
    rig.players.setPlayer(spotify, playingState(u"Bir"_s));
    rig.settle();
    // Both tracks raise an event with the same id, so the last winner alone could not show that
    // the second was announced. Noting the winner at every registry signal, with nullopt for none,
    // makes the gap between the two events visible.
    QList<std::optional<QString>> winners;
    QObject::connect(&registry, &NotchModuleRegistry::moduleChanged, [&] {
        const auto winner = registry.winningEvent();
        winners << (winner ? std::optional<QString>(winner->value.id) : std::nullopt);
    });
    rig.scheduler.advance(1);
    rig.players.setPlayer(spotify, playingState(u"İki"_s));
    rig.settle();
    // Withdrawn and raised again: a host that shows only new events shows this one too.
    EXPECT_TRUE(winners.contains(std::nullopt));
    EXPECT_EQ(winners.last(), u"nowplaying.track"_s);
}

// Usage is counted per stretch of refusals, not per pass. Activation and two polls are all refused
// and count once; the good reading ends that stretch, so the next refusal brings the count to 2.
TEST_F(NowPlayingModuleTest, ARefusalIsReportedOnceUntilAReadingWithoutRefusal) {
    rig.players.setFailing(spotify, MediaPlayerError::refused);
    activate();
    EXPECT_TRUE(module().isBlockedByPermission());
    EXPECT_FALSE(module().track());
    nextPoll();
    nextPoll();
    EXPECT_EQ(usage.events->count(UsageEvent::automationPermissionDenied), 1);

    rig.players.setPlayer(spotify, playingState(u"Gece"_s));
    rig.settle();
    EXPECT_FALSE(module().isBlockedByPermission());
    rig.players.setFailing(spotify, MediaPlayerError::refused);
    rig.settle();
    EXPECT_EQ(usage.events->count(UsageEvent::automationPermissionDenied), 2);
}

TEST_F(NowPlayingModuleTest, PollsEveryIntervalWhileShownAndReadsPlayerChangesOnePassAtATime) {
    activate();
    // Nothing plays yet, so the poll is the only timer, with no announcement waiting to be
    // cleared.
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u);
    EXPECT_EQ(rig.scheduler.pendingTasks().front().tolerance, 1.0);

    // A chatty player: thirty changes while the first pass is under way cost one more pass.
    const int passesBefore = rig.passes;
    // The first change queues a pass and the other 29 only mark that one more is needed. Without
    // this a player that signals often would pile up blocking reads.
    for (int change = 0; change < 30; ++change) {
        rig.players.setPlayer(spotify, playingState(u"Gece %1"_s.arg(change)));
    }
    EXPECT_EQ(rig.work.pending(), 1u) << "one pass under way, the others wait as one";
    rig.work.runOldest();
    EXPECT_EQ(rig.passes, passesBefore + 1);
    rig.settle();
    EXPECT_EQ(rig.passes, passesBefore + 2) << "the follow-up, once the first has answered";
    EXPECT_EQ(module().track()->title, u"Gece 29"_s);

    EXPECT_EQ(rig.scheduler.pendingCount(), 2u) << "the poll and the announcement's clear";
    // Counted from activation, since the clock has not moved until here: nothing is queued at 4.9
    // s, and at 6.0 s the poll has fired within its interval plus tolerance.
    rig.scheduler.advance(4.9);
    EXPECT_EQ(rig.work.pending(), 0u);
    rig.scheduler.advance(1.1);
    EXPECT_EQ(rig.work.pending(), 1u);
}

// The change falls between the reading of the players and the applying of the answer. The old
// answer is still applied first, and only then does the second pass start; if the change were
// forgotten, the old title would stay until the next poll.
TEST_F(NowPlayingModuleTest, AChangeDuringAPassIsReadByTheFollowUp) {
    rig.players.setPlayer(spotify, playingState(u"Eski"_s));
    module().activate();
    rig.work.runOldest(); // read "Eski"; the answer is not applied yet
    rig.players.setPlayer(spotify, playingState(u"Yeni"_s));
    EXPECT_EQ(rig.work.pending(), 0u) << "no second pass beside the first";
    rig.scheduler.runPosted();
    EXPECT_EQ(module().track()->title, u"Eski"_s);
    rig.settle();
    EXPECT_EQ(rig.passes, 2);
    EXPECT_EQ(module().track()->title, u"Yeni"_s);
}

TEST_F(NowPlayingModuleTest, NothingIsPolledWhileNothingShowsIt) {
    // Lets go of the rig's own hold, which otherwise stands in for a view on screen and keeps the
    // module polling.
    rig.shown.reset();
    rig.players.setPlayer(spotify, playingState(u"Gece"_s, u"Ada"_s));
    activate();
    ASSERT_TRUE(module().track()) << "the first pass runs at once";
    EXPECT_TRUE(module().glyph());
    EXPECT_FALSE(module().isPolling());
    const int reads = rig.players.stateReads();
    rig.scheduler.advance(60);
    EXPECT_EQ(rig.work.pending(), 0u);
    EXPECT_EQ(rig.players.stateReads(), reads);

    // The players' own changes are still read.
    rig.players.setPlayer(spotify, playingState(u"Sabah"_s, u"Ada"_s));
    rig.settle();
    EXPECT_EQ(module().track()->title, u"Sabah"_s);
    EXPECT_FALSE(module().isPolling());

    // A view on screen reads at once and polls while it shows; none once it is gone.
    auto shown = module().holdPolling();
    EXPECT_EQ(rig.work.pending(), 1u);
    rig.settle();
    EXPECT_TRUE(module().isPolling());
    auto second = module().holdPolling();
    EXPECT_EQ(rig.work.pending(), 0u) << "a second view changes nothing";
    shown.reset();
    EXPECT_TRUE(module().isPolling());
    rig.scheduler.advance(6);
    EXPECT_EQ(rig.work.pending(), 1u);
    rig.settle();
    second.reset();
    EXPECT_FALSE(module().isPolling());
    rig.scheduler.advance(60);
    EXPECT_EQ(rig.work.pending(), 0u);
}

TEST_F(NowPlayingModuleTest, TheRowAndThePaneHoldThePollingWhileOnScreen) {
    rig.shown.reset();
    activate();
    ASSERT_FALSE(module().isPolling());
    // Made without a parent, so the test owns both views. Building them does not start polling;
    // the hold is taken on show and given back on hide.
    const std::unique_ptr<QWidget> row(module().expandedView(nullptr));
    const std::unique_ptr<QWidget> pane(module().focusedView(nullptr));
    row->show();
    rig.settle();
    EXPECT_TRUE(module().isPolling());
    // The pane is shown before the row is hidden, so their holds overlap and the polling is handed
    // over without a break.
    pane->show();
    row->hide();
    rig.settle();
    EXPECT_TRUE(module().isPolling()) << "the pane still shows";
    pane->hide();
    EXPECT_FALSE(module().isPolling());
    {
        const std::unique_ptr<QWidget> gone(module().focusedView(nullptr));
        gone->show();
        rig.settle();
        EXPECT_TRUE(module().isPolling());
    }
    EXPECT_FALSE(module().isPolling()) << "a view destroyed while shown lets go";
}

// Deactivation has to clear the state itself and also make the queued answer worthless, since a
// held job cannot be called back. If the late answer were applied, the track would reappear on a
// module that is off.
TEST_F(NowPlayingModuleTest, SwitchingOffClearsAtOnceAndDropsAPassStillUnderWay) {
    rig.players.setPlayer(spotify, playingState(u"Gece"_s, u"Ada"_s, rig.cover(Qt::green)));
    activate();
    ASSERT_TRUE(module().track());
    nextPoll();
    rig.scheduler.advance(module().pollInterval() * 1.2); // a pass starts and stays under way
    ASSERT_EQ(rig.work.pending(), 1u);

    module().deactivate();
    EXPECT_FALSE(module().track());
    EXPECT_FALSE(module().isPlaying());
    EXPECT_TRUE(module().artwork().isNull());
    EXPECT_FALSE(module().glyph());
    EXPECT_FALSE(module().pendingEvent());
    EXPECT_EQ(module().outputDevice(), u"Kulaklık"_s) << "kept";
    rig.settle();
    EXPECT_FALSE(module().track()) << "the late pass is dropped";
    // The rig's polling hold is still alive here, so a hold alone does not keep a timer running on
    // an inactive module.
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << "no poll, no clear";
    rig.players.setPlayer(spotify, playingState(u"Başka"_s));
    EXPECT_EQ(rig.work.pending(), 0u) << "no observer while off";

    // Switched on again with the track still playing: announced, and its cover loads again.
    const int requests = rig.artworkRequests;
    rig.players.setPlayer(spotify, playingState(u"Gece"_s, u"Ada"_s, rig.cover(Qt::green)));
    activate();
    EXPECT_TRUE(module().pendingEvent());
    EXPECT_EQ(rig.artworkRequests, requests + 1);
    EXPECT_FALSE(module().artwork().isNull());
}

// The cover job of the first track is left waiting while a newer pass replaces the track. Its red
// picture then arrives late and must not land on the second track, whose cover is blue.
TEST_F(NowPlayingModuleTest, ACoverThatArrivesAfterTheTrackChangedIsDropped) {
    rig.players.setPlayer(spotify, playingState(u"Bir"_s, {}, rig.cover(Qt::red)));
    module().activate();
    rig.work.runOldest(); // the pass
    rig.scheduler.runPosted();
    ASSERT_EQ(rig.work.pending(), 1u); // the cover of "Bir", not yet answered
    rig.players.setPlayer(spotify, playingState(u"İki"_s, {}, rig.cover(Qt::blue)));
    // Two jobs wait at this point, the old cover and the new pass. Taking the newest one lets the
    // pass overtake the cover.
    rig.work.runNewest(); // the pass that sees "İki"
    rig.scheduler.runPosted();
    rig.settle();
    EXPECT_EQ(module().track()->title, u"İki"_s);
    EXPECT_EQ(module().artwork().pixelColor(1, 1), QColor(Qt::blue));
}

// Without a shown track a command is dropped and not counted as used. With two players playing,
// the commands go to the one whose track is shown, in the order they were given.
TEST_F(NowPlayingModuleTest, CommandsGoToTheShownTracksPlayerOnlyWhenThereIsOne) {
    module().previousTrack();
    rig.settle();
    EXPECT_TRUE(rig.players.commands().isEmpty());
    EXPECT_EQ(usage.events->count(UsageEvent::nowPlayingControlUsed), 0);

    rig.players.setPlayer(vlc, playingState(u"Gece"_s), u"VLC"_s);
    rig.players.setPlayer(spotify, playingState(u"Başka"_s));
    activate();
    ASSERT_EQ(module().track()->app.busName, spotify);
    module().previousTrack();
    module().togglePlayback();
    module().nextTrack();
    EXPECT_TRUE(rig.players.commands().isEmpty()) << "sent off the interface thread";
    rig.settle();
    const QList<std::pair<QString, MediaPlayerCommand>> expected{
        {spotify, MediaPlayerCommand::previous},
        {spotify, MediaPlayerCommand::playPause},
        {spotify, MediaPlayerCommand::next}};
    EXPECT_EQ(rig.players.commands(), expected);
    EXPECT_EQ(usage.events->count(UsageEvent::nowPlayingControlUsed), 3);
}

// While playing, the position is the reading plus the time since it, kept between the reading and
// the duration. From 10 s, 3.5 s later gives 13.5, a time before the reading gives 10.0, and with
// a length of 12 s the 13.5 is cut to 12.0.
TEST_F(NowPlayingModuleTest, PositionRunsOnFromItsReadingUpToTheDuration) {
    auto state = playingState(u"Gece"_s);
    state.positionMicroseconds = 10'000'000;
    state.lengthMicroseconds = std::nullopt;
    rig.players.setPlayer(spotify, state);
    activate();
    const Date read = rig.now();
    EXPECT_EQ(module().interpolatedPosition(read + 3.5), 13.5);
    EXPECT_EQ(module().interpolatedPosition(read - 1), 10.0);
    EXPECT_EQ(module().interpolatedPosition(read + 500), 510.0) << "no duration, no limit";

    state.lengthMicroseconds = 12'000'000;
    rig.players.setPlayer(spotify, state);
    rig.settle();
    EXPECT_EQ(module().interpolatedPosition(rig.now() + 3.5), 12.0);

    // Without a position there is nothing to run on from, so both the position and the time of its
    // reading are empty, not zero.
    state.positionMicroseconds = std::nullopt;
    rig.players.setPlayer(spotify, state);
    rig.settle();
    EXPECT_EQ(module().interpolatedPosition(rig.now()), std::nullopt);
    EXPECT_EQ(module().positionReadAt(), std::nullopt);
}

} // namespace
