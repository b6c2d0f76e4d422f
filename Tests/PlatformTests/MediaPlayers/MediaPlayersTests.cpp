/*
 * Checks how MPRIS properties turn into a MediaPlayerState, first from plain maps and then from a
 * test player on a private D-Bus. In the bus tests the player is told to change, its signal raises
 * a counter through the listener, and the test waits for that counter before it reads the state
 * from off the interface thread. The counter has to be noted before the step that causes the
 * change. The final test puts the in-process fake through the same interface and checks what it
 * records.
 */
#include "Platform/MediaPlayers/InProcessMediaPlayers.h"
#include "Platform/MediaPlayers/MprisMediaPlayers.h"

#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PrivateBus.h"

#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// The error of an answer; none for a state.
std::optional<MediaPlayerError>
errorOf(const std::expected<MediaPlayerState, MediaPlayerError>& answer) {
    // Turning a success into an empty optional lets one EXPECT_EQ tell an answer from each kind of
    // error, without calling error() on a value.
    return answer ? std::nullopt : std::optional<MediaPlayerError>(answer.error());
}

// MPRIS gives times as 64-bit integers in microseconds, so this position is 12.5 seconds.
QVariantMap playing(const QVariantMap& metadata) {
    return {{u"PlaybackStatus"_s, u"Playing"_s},
            {u"Metadata"_s, metadata},
            {u"Position"_s, qlonglong(12'500'000)}};
}

TEST(MediaPlayerStateParsing, ReadsWhatPlayersSendAndDropsWhatHasTheWrongType) {
    const QVariantMap full{{u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/t/1"_s))},
                           {u"xesam:title"_s, u"Gece"_s},
                           {u"xesam:artist"_s, QStringList{u"Ada"_s, QString(), u"Bora"_s}},
                           {u"xesam:album"_s, u"Kış"_s},
                           {u"mpris:artUrl"_s, u"https://example.org/a.jpg"_s},
                           {u"mpris:length"_s, qlonglong(215'300'000)}};
    const MediaPlayerState state = mediaPlayerState(playing(full));
    EXPECT_EQ(state.status, MediaPlaybackStatus::playing);
    EXPECT_EQ(state.title, u"Gece"_s);
    EXPECT_EQ(state.artists, (QStringList{u"Ada"_s, u"Bora"_s})) << "empty names are dropped";
    EXPECT_EQ(state.album, u"Kış"_s);
    EXPECT_EQ(state.artUrl, u"https://example.org/a.jpg"_s);
    EXPECT_EQ(state.lengthMicroseconds, 215'300'000.0);
    EXPECT_EQ(state.positionMicroseconds, 12'500'000.0);

    // Players send the length in several types, so numbers and numeric text are both accepted.
    // Text is trimmed and a single comma counts as the decimal sign: "12,5" gives 12.5. "1.234,5"
    // has two separators and gives nothing rather than a guess. A Boolean needs explicit refusal,
    // because QVariant would convert true to 1.
    struct Case {
        const char* what;
        QVariant length;
        std::optional<double> expected;
    };
    const Case lengths[] = {
        {"unsigned", QVariant::fromValue(qulonglong(5'000'000)), 5'000'000.0},
        {"32-bit", QVariant::fromValue(int(42)), 42.0},
        {"floating", QVariant::fromValue(1.5e6), 1.5e6},
        {"text", QVariant(u" 2000000\t"_s), 2'000'000.0},
        {"decimal comma", QVariant(u"12,5"_s), 12.5},
        {"two separators", QVariant(u"1.234,5"_s), std::nullopt},
        {"words", QVariant(u"uzun"_s), std::nullopt},
        {"Boolean", QVariant(true), std::nullopt},
        {"list", QVariant(QStringList{u"1"_s}), std::nullopt},
    };
    for (const Case& c : lengths) {
        // Starts from a copy of the full metadata, so the length is the one thing that differs
        // between cases.
        QVariantMap metadata = full;
        metadata[u"mpris:length"_s] = c.length;
        EXPECT_EQ(mediaPlayerState(playing(metadata)).lengthMicroseconds, c.expected) << c.what;
    }
}

// A value of the wrong type empties its own field and leaves the others alone. The type itself has
// to be checked: QVariant would readily turn the title 7 into the text "7", while the test expects
// no title.
TEST(MediaPlayerStateParsing, MalformedMetadataLeavesTheRestIntact) {
    const QVariantMap metadata{{u"xesam:title"_s, 7},
                               {u"xesam:artist"_s, u"Tek Sanatçı"_s},
                               {u"xesam:album"_s, QStringList{u"x"_s}},
                               {u"mpris:artUrl"_s, 3.0}};
    const MediaPlayerState state = mediaPlayerState(playing(metadata));
    EXPECT_EQ(state.title, std::nullopt);
    EXPECT_EQ(state.artists, QStringList{u"Tek Sanatçı"_s}) << "one artist as a plain string";
    EXPECT_EQ(state.album, std::nullopt);
    EXPECT_EQ(state.artUrl, std::nullopt);
    EXPECT_EQ(state.status, MediaPlaybackStatus::playing);

    // No metadata at all, metadata that is no dictionary, a status nobody defined.
    EXPECT_EQ(mediaPlayerState({{u"PlaybackStatus"_s, u"Paused"_s}}),
              (MediaPlayerState{MediaPlaybackStatus::paused, {}, {}, {}, {}, {}, {}}));
    // Here the metadata is a string where a dictionary belongs, and the status is unknown. Both
    // must read as absent, not as an error or a default status.
    const MediaPlayerState odd =
        mediaPlayerState({{u"PlaybackStatus"_s, u"Buffering"_s}, {u"Metadata"_s, u"title"_s}});
    EXPECT_EQ(odd.status, std::nullopt);
    EXPECT_EQ(odd.title, std::nullopt);
}

// The prefix includes its final dot and something must follow it, so "org.mpris.MediaPlayer2." is
// no player. What follows may contain dots itself, as in vlc.instance42, the form for several
// instances of one program.
TEST(MediaPlayerNames, OnlyNamesUnderThePlayerPrefixArePlayers) {
    EXPECT_TRUE(isMediaPlayerName(u"org.mpris.MediaPlayer2.spotify"_s));
    EXPECT_TRUE(isMediaPlayerName(u"org.mpris.MediaPlayer2.vlc.instance42"_s));
    EXPECT_FALSE(isMediaPlayerName(u"org.mpris.MediaPlayer2."_s));
    EXPECT_FALSE(isMediaPlayerName(u"org.mpris.MediaPlayer2"_s));
    EXPECT_FALSE(isMediaPlayerName(u"org.freedesktop.Notifications"_s));
}

// The players asked as the Now Playing module asks them, off the interface thread.
class PlayersOffInterfaceThread {
public:
    // Keeps a reference and owns nothing, so the players must outlive this object.
    explicit PlayersOffInterfaceThread(MediaPlayers& players)
        : m_players(players) {}
    QStringList playerNames() {
        return testsupport::offInterfaceThread([this] { return m_players.playerNames(); });
    }
    std::expected<MediaPlayerState, MediaPlayerError> state(const QString& player) {
        // The lambda captures the arguments by reference. That holds because its result is
        // returned from here, so the other thread has finished with them by then.
        return testsupport::offInterfaceThread([&] { return m_players.state(player); });
    }
    std::optional<QString> identity(const QString& player) {
        return testsupport::offInterfaceThread([&] { return m_players.identity(player); });
    }
    bool send(const QString& player, MediaPlayerCommand command) {
        return testsupport::offInterfaceThread([&] { return m_players.send(player, command); });
    }

private:
    MediaPlayers& m_players;
};

class MprisPlayers : public ::testing::Test {
protected:
    MprisPlayers() {
        // Runs after all members are initialised, so changes is already 0 and the connection is in
        // place when the first signal can arrive.
        listener = mpris.listenForChanges([this] { ++changes; });
    }

    // Waits for at least one change signal more than `before`.
    bool changedSince(int before) {
        // Signals arrive some time after the call that causes them, hence the wait. If the caller
        // took `before` after its action, the signal might already be counted and the wait would
        // end without success.
        return testsupport::waitUntil([&] { return changes > before; });
    }

    // The order matters: mpris is built from the bus connection and players refers to mpris.
    // Destruction runs backwards, so the listener goes first and the bus last.
    testsupport::PrivateBus bus;
    MprisMediaPlayers mpris{bus.connection()};
    PlayersOffInterfaceThread players{mpris};
    std::unique_ptr<MediaPlayerChangeListener> listener;
    int changes = 0;
};

// Takes one player through its whole life on the bus, noting the counter anew before each step so
// that a signal from an earlier step is less likely to pass for the next one.
TEST_F(MprisPlayers, FollowsAPlayerFromAppearingThroughTrackChangesToVanishing) {
    ASSERT_TRUE(bus.isRunning());
    const QString name = u"org.mpris.MediaPlayer2.spotify"_s;
    EXPECT_TRUE(players.playerNames().isEmpty());
    EXPECT_EQ(errorOf(players.state(name)), MediaPlayerError::unavailable);

    int before = changes;
    // The part after "=" becomes the end of the bus name. Tests that leave it out get a player
    // called testplayer.
    auto& player = bus.startServices({u"mpris-player=spotify"_s});
    ASSERT_TRUE(player.isReady());
    EXPECT_TRUE(changedSince(before)) << "a player appearing is a change";
    EXPECT_EQ(players.playerNames(), QStringList{name});
    EXPECT_EQ(players.identity(name), u"Test Player"_s);
    ASSERT_TRUE(players.state(name).has_value());
    EXPECT_EQ(players.state(name)->status, MediaPlaybackStatus::stopped);

    before = changes;
    player.control(u"mpris-player"_s, u"SetMetadata"_s,
                   {QVariantMap{{u"xesam:title"_s, u"Birinci"_s},
                                {u"xesam:artist"_s, QStringList{u"Ada"_s}},
                                {u"mpris:artUrl"_s, u"file:///tmp/kapak.png"_s},
                                {u"mpris:length"_s, qlonglong(180'000'000)}}});
    player.control(u"mpris-player"_s, u"SetPlaybackStatus"_s, {u"Playing"_s});
    player.control(u"mpris-player"_s, u"SetPosition"_s, {qlonglong(30'000'000), false});
    EXPECT_TRUE(changedSince(before));
    auto state = players.state(name);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->status, MediaPlaybackStatus::playing);
    EXPECT_EQ(state->title, u"Birinci"_s);
    EXPECT_EQ(state->artists, QStringList{u"Ada"_s});
    EXPECT_EQ(state->artUrl, u"file:///tmp/kapak.png"_s);
    EXPECT_EQ(state->lengthMicroseconds, 180'000'000.0);
    EXPECT_EQ(state->positionMicroseconds, 30'000'000.0);

    // The next track, as a player sends it: new metadata in one PropertiesChanged.
    before = changes;
    player.control(u"mpris-player"_s, u"SetMetadata"_s,
                   {QVariantMap{{u"xesam:title"_s, u"İkinci"_s}}});
    EXPECT_TRUE(changedSince(before));
    EXPECT_EQ(players.state(name)->title, u"İkinci"_s);
    // New metadata replaces the old as a whole. The second track names no artist, so "Ada" from
    // the first must not linger.
    EXPECT_TRUE(players.state(name)->artists.isEmpty());

    // A seek is announced by Seeked, not by a property change.
    before = changes;
    player.control(u"mpris-player"_s, u"SetPosition"_s, {qlonglong(90'000'000), true});
    EXPECT_TRUE(changedSince(before));

    before = changes;
    player.kill();
    // Waits until the bus itself has dropped the name; the process ending and the bus noticing are
    // separate events, and the checks below depend on the second.
    ASSERT_TRUE(bus.waitForName(name, false));
    EXPECT_TRUE(changedSince(before)) << "a player vanishing is a change";
    EXPECT_TRUE(players.playerNames().isEmpty());
    EXPECT_EQ(errorOf(players.state(name)), MediaPlayerError::unavailable);
}

// Status and command log are checked together: playing goes to paused and back to playing, and the
// log must show PlayPause both times, in order with Next and Previous. Sending Play or Pause
// according to the current status would fail the log check.
TEST_F(MprisPlayers, CommandsReachThePlayerAndPlayPauseToggles) {
    ASSERT_TRUE(bus.isRunning());
    const QString name = u"org.mpris.MediaPlayer2.testplayer"_s;
    auto& player = bus.startServices({u"mpris-player"_s});
    ASSERT_TRUE(player.isReady());
    player.control(u"mpris-player"_s, u"SetPlaybackStatus"_s, {u"Playing"_s});

    EXPECT_TRUE(players.send(name, MediaPlayerCommand::playPause));
    EXPECT_EQ(players.state(name)->status, MediaPlaybackStatus::paused);
    EXPECT_TRUE(players.send(name, MediaPlayerCommand::next));
    EXPECT_TRUE(players.send(name, MediaPlayerCommand::previous));
    EXPECT_TRUE(players.send(name, MediaPlayerCommand::playPause));
    EXPECT_EQ(players.state(name)->status, MediaPlaybackStatus::playing);
    EXPECT_EQ(player.controlValue(u"mpris-player"_s, u"Commands"_s).toStringList(),
              (QStringList{u"PlayPause"_s, u"Next"_s, u"Previous"_s, u"PlayPause"_s}));

    EXPECT_FALSE(players.send(u"org.mpris.MediaPlayer2.gone"_s, MediaPlayerCommand::next));
}

// Repeats the malformed cases over a real connection, because Qt delivers a nested D-Bus
// dictionary as a QDBusArgument, not as the QVariantMap that the parsing tests pass in. The length
// is sent as text and must still come out as a number.
TEST_F(MprisPlayers, MalformedMetadataOverTheBusKeepsWhatIsUsable) {
    ASSERT_TRUE(bus.isRunning());
    const QString name = u"org.mpris.MediaPlayer2.testplayer"_s;
    auto& player = bus.startServices({u"mpris-player"_s});
    ASSERT_TRUE(player.isReady());
    player.control(u"mpris-player"_s, u"SetMetadata"_s,
                   {QVariantMap{{u"xesam:title"_s, 12},
                                {u"xesam:artist"_s, u"Tek"_s},
                                {u"mpris:artUrl"_s, QStringList{u"http://x/"_s}},
                                {u"mpris:length"_s, u"215300000"_s}}});
    const auto state = players.state(name);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->title, std::nullopt);
    EXPECT_EQ(state->artists, QStringList{u"Tek"_s});
    EXPECT_EQ(state->artUrl, std::nullopt);
    EXPECT_EQ(state->lengthMicroseconds, 215'300'000.0);
}

// The player is on the bus but turns requests down, which must read as refused; unavailable is for
// a name nobody owns. The methods send and identity carry no error, so there the refusal shows as
// false and as an empty optional.
TEST_F(MprisPlayers, APlayerTheBusWillNotLetUsReachReadsAsRefused) {
    ASSERT_TRUE(bus.isRunning());
    const QString name = u"org.mpris.MediaPlayer2.testplayer"_s;
    auto& player = bus.startServices({u"mpris-player"_s});
    ASSERT_TRUE(player.isReady());
    player.control(u"mpris-player"_s, u"SetRefusing"_s, {true});
    EXPECT_EQ(errorOf(players.state(name)), MediaPlayerError::refused);
    EXPECT_FALSE(players.send(name, MediaPlayerCommand::next));
    EXPECT_EQ(players.identity(name), std::nullopt);
}

// The final counts follow from the steps. Setting the player and setting it to fail each notify,
// giving 2 changes; the removal comes after the listener is gone and adds none. Both reads of the
// state count, including the one that fails, but of the two sends just the one that succeeded is
// recorded as a command.
TEST(InProcessMediaPlayersFake, AnswersWhatWasSetAndRecordsCommands) {
    InProcessMediaPlayers players;
    int changes = 0;
    auto listener = players.listenForChanges([&] { ++changes; });
    const QString name = u"org.mpris.MediaPlayer2.vlc"_s;
    players.setPlayer(
        name, MediaPlayerState{MediaPlaybackStatus::playing, u"Şarkı"_s, {}, {}, {}, {}, {}},
        u"VLC"_s);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(players.playerNames(), QStringList{name});
    EXPECT_EQ(players.state(name)->title, u"Şarkı"_s);
    EXPECT_EQ(players.identity(name), u"VLC"_s);
    EXPECT_TRUE(players.send(name, MediaPlayerCommand::next));
    players.setFailing(name, MediaPlayerError::refused);
    EXPECT_EQ(errorOf(players.state(name)), MediaPlayerError::refused);
    EXPECT_FALSE(players.send(name, MediaPlayerCommand::next));
    // Destroying the listener object is what ends the subscription, so whoever wants the calls has
    // to keep it.
    listener.reset();
    players.removePlayer(name);
    EXPECT_EQ(changes, 2) << "no call after the listener is gone";
    EXPECT_EQ(players.commands().size(), 1);
    EXPECT_EQ(players.stateReads(), 2);
}

} // namespace
