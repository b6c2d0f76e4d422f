/*
 * Tests how the state of media players becomes the track, progress and cover that the module
 * shows. The first tests check the plain functions for progress values, cover addresses and the
 * order of players. The next group reads through the bridge from players held in the process,
 * where states and failures can be set directly and the reads counted. The last group runs the
 * same bridge over MPRIS with a test player on a private bus, so values pass through D-Bus types
 * and commands reach another process.
 */
#include "NowPlayingTestSupport.h"

#include "Platform/MediaPlayers/MprisMediaPlayers.h"
#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PrivateBus.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;
using namespace orvel::nowplayingtest;
using namespace Qt::StringLiterals;

namespace {

// Position and length are judged apart, so a bad one does not take the other with it: -1 and
// 500000 give no position and a length of 0.5 seconds. Zero is a valid position, the start of the
// track, but not a valid length.
TEST(NowPlayingProgressValues, MicrosecondsBecomeSecondsOnlyWhenTheyMakeSense) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::optional<double> position;
        std::optional<double> length;
        NowPlayingProgress expected;
    };
    const Case cases[] = {
        {"both", 12'500'000.0, 215'300'000.0, {12.5, 215.3}},
        {"start of the track", 0.0, 1'000'000.0, {0.0, 1.0}},
        {"negative position", -1.0, 500'000.0, {std::nullopt, 0.5}},
        {"zero length", 3'000'000.0, 0.0, {3.0, std::nullopt}},
        {"negative length", std::nullopt, -5.0, {}},
        {"not numbers", nan, infinity, {}},
        {"a length too small to count", std::nullopt, 1e-320, {}},
        {"nothing", std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nowPlayingProgress(c.position, c.length), c.expected) << c.what;
    }
}

TEST(NowPlayingArtworkAddress, OnlyWebAndFileAddressesAreCovers) {
    struct Case {
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {u"https://i.scdn.co/image/ab67"_s, u"https://i.scdn.co/image/ab67"_s},
        {u"  HTTP://example.org/a.png\n"_s, u"http://example.org/a.png"_s},
        {u"file:///home/ada/.cache/cover.jpg"_s, u"file:///home/ada/.cache/cover.jpg"_s},
        {u"file://"_s, std::nullopt},
        {u"https://"_s, std::nullopt},
        {u"ftp://example.org/a.png"_s, std::nullopt},
        {u"data:image/png;base64,AAAA"_s, std::nullopt},
        {u"/home/ada/cover.jpg"_s, std::nullopt},
        {u"   "_s, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto url = nowPlayingArtworkURL(c.text);
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, c.expected)
            << qPrintable(c.text.value_or(u"(none)"_s));
    }
}

// The known players lead in a fixed order, whatever the order of the bus names. The others follow,
// with audacious ahead of vlc although vlc was listed first. A name outside the MPRIS prefix, such
// as org.gnome.Shell, is left out.
TEST(NowPlayingPlayers, KnownPlayersByNameAskedFirstOthersByTheirOwnName) {
    const auto order =
        nowPlayingPlayerOrder({vlc, u"org.mpris.MediaPlayer2.spotify.instance77"_s,
                               u"org.gnome.Shell"_s, music, u"org.mpris.MediaPlayer2.audacious"_s});
    QStringList names;
    for (const auto& player : order) {
        names << player.busName;
    }
    EXPECT_EQ(names, (QStringList{music, u"org.mpris.MediaPlayer2.spotify.instance77"_s,
                                  u"org.mpris.MediaPlayer2.audacious"_s, vlc}));
    EXPECT_EQ(order[0].displayName(), u"Müzik"_s);
    EXPECT_EQ(order[0].symbolName(), u"music.note"_s);
    // The instance suffix does not hide a known player, while its bus name stays whole so that
    // commands reach that very instance.
    EXPECT_EQ(order[1].kind, NowPlayingPlayer::Kind::spotify);
    EXPECT_EQ(order[1].displayName(), u"Spotify"_s);
    EXPECT_EQ(order[1].symbolName(), u"music.note.list"_s);
    EXPECT_EQ(order[3].displayName(), u"vlc"_s) << "the bus name when it gives no name";
    EXPECT_EQ(NowPlayingPlayer::fromBusName(vlc, u"VLC media player"_s).displayName(),
              u"VLC media player"_s);
    // Equality leaves out the name a player gives itself, so a player that changes it or reports
    // it late still counts as the same one.
    EXPECT_EQ(NowPlayingPlayer::fromBusName(vlc, u"A"_s), NowPlayingPlayer::fromBusName(vlc))
        << "known by the bus name alone";
}

class NowPlayingBridgeTest : public ::testing::Test {
protected:
    // A full pass, listing the players anew and then asking them, so a change made to players
    // between two calls shows in the second.
    NowPlayingReading read() { return bridge.read(bridge.runningPlayers()); }

    // Declared before the bridge, which is constructed from it and has to be destroyed first.
    InProcessMediaPlayers players;
    NowPlayingBridge bridge{players};
};

// Both are playing and Spotify was added first, but Music is asked first. The position and
// duration come from the defaults of playingState, already turned into seconds.
TEST_F(NowPlayingBridgeTest, TheFirstPlayingPlayerEndsThePass) {
    players.setPlayer(spotify, playingState(u"Spotify'da"_s));
    players.setPlayer(music, playingState(u"Müzikte"_s, u"Ada"_s));
    const NowPlayingReading reading = read();
    ASSERT_TRUE(reading.track);
    EXPECT_EQ(reading.track->title, u"Müzikte"_s);
    EXPECT_EQ(reading.track->artist, u"Ada"_s);
    EXPECT_EQ(reading.position, 10.0);
    EXPECT_EQ(reading.duration, 200.0);
    EXPECT_FALSE(reading.isBlockedByPermission);
    EXPECT_EQ(players.stateReads(), 1) << "Spotify is not asked";
}

// Goes from a refusal alone, to a refusal beside a playing player, to a player that merely fails
// to answer. The permission flag is set only in the first, so a user who already sees a track is
// not told about a refusal from some other player.
TEST_F(NowPlayingBridgeTest, RefusalsCountOnlyWhenNothingPlays) {
    players.setFailing(music, MediaPlayerError::refused);
    EXPECT_EQ(read(), (NowPlayingReading{std::nullopt, true, std::nullopt, std::nullopt}));

    players.setPlayer(spotify, playingState(u"Gece"_s));
    const NowPlayingReading reading = read();
    ASSERT_TRUE(reading.track);
    EXPECT_EQ(reading.track->app.kind, NowPlayingPlayer::Kind::spotify);
    EXPECT_FALSE(reading.isBlockedByPermission);

    players.setFailing(spotify, MediaPlayerError::unavailable);
    // Music still refuses, so it has to go before the last reading, or its refusal would set the
    // flag again.
    players.removePlayer(music);
    EXPECT_EQ(read(), NowPlayingReading{}) << "a player that does not answer is no refusal";
}

TEST_F(NowPlayingBridgeTest, APlayingOrPausedPlayerWithATitleHasATrack) {
    struct Case {
        const char* what;
        MediaPlayerState state;
        bool hasTrack;
        bool isPaused;
    };
    // Starts from a complete playing state and changes one thing, so a case that loses its track
    // does so for that reason alone.
    auto with = [](auto change) {
        MediaPlayerState state = playingState(u"Gece"_s, u"Ada"_s);
        change(state);
        return state;
    };
    const Case cases[] = {
        {"playing", playingState(u"Gece"_s), true, false},
        {"paused", with([](auto& s) { s.status = MediaPlaybackStatus::paused; }), true, true},
        {"stopped", with([](auto& s) { s.status = MediaPlaybackStatus::stopped; }), false, false},
        {"unknown status", with([](auto& s) { s.status = std::nullopt; }), false, false},
        {"no title", with([](auto& s) { s.title = std::nullopt; }), false, false},
        {"blank title", with([](auto& s) { s.title = u" "_s; }), false, false},
    };
    for (const Case& c : cases) {
        // Replaces the state of the same player, so nothing from the earlier case is left.
        players.setPlayer(spotify, c.state);
        const NowPlayingReading reading = read();
        EXPECT_EQ(reading.track.has_value(), c.hasTrack) << c.what;
        EXPECT_EQ(reading.isPaused, c.isPaused) << c.what;
    }

    // A playing player wins over a paused one asked before it.
    players.setPlayer(music, with([](auto& s) { s.status = MediaPlaybackStatus::paused; }));
    // Music is asked first and has a title, so the pass has to go on past a paused player and keep
    // it only in case nothing plays.
    players.setPlayer(spotify, playingState(u"Sabah"_s));
    EXPECT_EQ(read().track->title, u"Sabah"_s);
    EXPECT_FALSE(read().isPaused);
    players.removePlayer(music);

    MediaPlayerState twoArtists = playingState(u"Gece"_s);
    // Several artists are joined with a comma and a space. The missing position and length stay
    // empty rather than turning into zero.
    twoArtists.artists = {u"Ada"_s, u"Bora"_s};
    twoArtists.positionMicroseconds = std::nullopt;
    twoArtists.lengthMicroseconds = std::nullopt;
    players.setPlayer(spotify, twoArtists);
    const NowPlayingReading reading = read();
    EXPECT_EQ(reading.track->artist, u"Ada, Bora"_s);
    EXPECT_EQ(reading.position, std::nullopt);
    EXPECT_EQ(reading.duration, std::nullopt);

    players.removePlayer(spotify);
    // The counter runs on through the whole test, so it is compared with its value just before the
    // last reading.
    const int reads = players.stateReads();
    EXPECT_EQ(read(), NowPlayingReading{});
    EXPECT_EQ(players.stateReads(), reads) << "no player, no question";
}

TEST_F(NowPlayingBridgeTest, AGenericPlayerIsShownByTheNameItGivesItself) {
    players.setPlayer(vlc, playingState(u"Gece"_s), u"VLC media player"_s);
    const NowPlayingReading reading = read();
    ASSERT_TRUE(reading.track);
    EXPECT_EQ(reading.track->app.displayName(), u"VLC media player"_s);
}

// The bridge reads a cover file itself and returns its bytes, but hands a web address back for
// others to download. It asks the player again at that moment, because the track may have changed
// since it was read.
TEST_F(NowPlayingBridgeTest, CoversComeFromFilesAndWebAddressesOfTheTrackStillPlaying) {
    QTemporaryDir folder;
    const QString small = folder.filePath(u"small.png"_s);
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(Qt::red));
    file.close();
    const QString huge = folder.filePath(u"huge.png"_s);
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte past the limit, the smallest size that must be refused. Resizing gives the file its
    // length without writing any content.
    ASSERT_TRUE(big.resize(nowPlayingArtworkByteLimit + 1));
    big.close();

    const NowPlayingTrack track{u"Gece"_s, QString(), NowPlayingPlayer::fromBusName(spotify)};
    struct Case {
        const char* what;
        std::optional<QString> artUrl;
        // An empty value stands for no cover, whether the address is missing, of an unusable
        // scheme or cannot be read as a file.
        std::optional<NowPlayingArtworkSource> expected;
    };
    const Case cases[] = {
        {"a file", QUrl::fromLocalFile(small).toString(), NowPlayingArtworkData{pngBytes(Qt::red)}},
        {"a file past the limit", QUrl::fromLocalFile(huge).toString(), std::nullopt},
        {"a folder", QUrl::fromLocalFile(folder.path()).toString(), std::nullopt},
        {"a missing file", QUrl::fromLocalFile(folder.filePath(u"x.png"_s)).toString(),
         std::nullopt},
        {"a web address", u"https://example.org/c.jpg"_s,
         NowPlayingArtworkURL{QUrl(u"https://example.org/c.jpg"_s)}},
        {"another scheme", u"ftp://example.org/c.jpg"_s, std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        players.setPlayer(spotify, playingState(u"Gece"_s, {}, c.artUrl));
        EXPECT_EQ(bridge.artwork(track), c.expected) << c.what;
    }

    // The small file is a good cover, but it now belongs to another title. Returning it would show
    // the new track's picture beside the old track.
    players.setPlayer(spotify,
                      playingState(u"Sonraki"_s, {}, QUrl::fromLocalFile(small).toString()));
    EXPECT_EQ(bridge.artwork(track), std::nullopt) << "the player moved on to another track";
    players.removePlayer(spotify);
    EXPECT_EQ(bridge.artwork(track), std::nullopt);
}

// The bridge over MPRIS, against a test player on a private bus.
class NowPlayingOverMpris : public ::testing::Test {
protected:
    // Replaces the whole set, so a key left out here is gone from the player. Like setStatus() it
    // needs player to be set, which happens once a test has started the services.
    void setMetadata(const QVariantMap& metadata) {
        player->control(u"mpris-player"_s, u"SetMetadata"_s, {metadata});
    }
    void setStatus(const QString& status) {
        player->control(u"mpris-player"_s, u"SetPlaybackStatus"_s, {status});
    }
    // The bridge is asked as the module asks it, off the interface thread.
    NowPlayingReading read() {
        return testsupport::offInterfaceThread(
            [this] { return bridge.read(bridge.runningPlayers()); });
    }
    QList<NowPlayingPlayer> runningPlayers() {
        return testsupport::offInterfaceThread([this] { return bridge.runningPlayers(); });
    }
    void send(const NowPlayingPlayer& player, MediaPlayerCommand command) {
        testsupport::offInterfaceThread([&] { bridge.send(player, command); });
    }

    // The order matters: the players use the connection of the bus and the bridge uses the
    // players, so they are built in this order and destroyed in reverse.
    testsupport::PrivateBus bus;
    MprisMediaPlayers players{bus.connection()};
    NowPlayingBridge bridge{players};
    // Null until a test starts a player. It points at an object the bus handed out by reference
    // and is not deleted here.
    testsupport::TestServices* player = nullptr;
};

// Follows one player from an empty bus to its end. Over the bus, times are 64-bit microseconds: a
// position of 30000000 and a length of 180000000 read as 30 and 180 seconds.
TEST_F(NowPlayingOverMpris, TracksPlayAndPauseAndThePlayerComesAndGoes) {
    ASSERT_TRUE(bus.isRunning());
    EXPECT_TRUE(runningPlayers().isEmpty());
    EXPECT_EQ(read(), NowPlayingReading{});

    player = &bus.startServices({u"mpris-player=spotify"_s});
    ASSERT_TRUE(player->isReady());
    setMetadata({{u"xesam:title"_s, u"Birinci"_s},
                 {u"xesam:artist"_s, QStringList{u"Ada"_s}},
                 {u"mpris:length"_s, qlonglong(180'000'000)}});
    setStatus(u"Playing"_s);
    player->control(u"mpris-player"_s, u"SetPosition"_s, {qlonglong(30'000'000), false});
    NowPlayingReading reading = read();
    ASSERT_TRUE(reading.track);
    EXPECT_EQ(*reading.track,
              (NowPlayingTrack{u"Birinci"_s, u"Ada"_s, NowPlayingPlayer::fromBusName(spotify)}));
    EXPECT_EQ(reading.position, 30.0);
    EXPECT_EQ(reading.duration, 180.0);

    // This track gives no length, so the duration has to become empty; the 180 seconds of the
    // previous track must not linger.
    setMetadata({{u"xesam:title"_s, u"İkinci"_s}, {u"xesam:artist"_s, QStringList{u"Bora"_s}}});
    reading = read();
    ASSERT_TRUE(reading.track);
    EXPECT_EQ(reading.track->title, u"İkinci"_s);
    EXPECT_EQ(reading.duration, std::nullopt);

    // The player's own PlayPause, as the panel's button sends it.
    send(reading.track->app, MediaPlayerCommand::playPause);
    const NowPlayingReading paused = read();
    ASSERT_TRUE(paused.track) << "paused: the track is still held";
    EXPECT_EQ(paused.track->title, u"İkinci"_s);
    EXPECT_TRUE(paused.isPaused);
    // PlayPause is a toggle, so the same command sent again resumes playing. The player is taken
    // from the earlier reading, which stays valid as its address because the bus name has not
    // changed.
    send(reading.track->app, MediaPlayerCommand::playPause);
    EXPECT_TRUE(read().track);
    EXPECT_FALSE(read().isPaused);
    send(reading.track->app, MediaPlayerCommand::next);
    // The player's own record shows that each send arrived as one call, in the order sent.
    EXPECT_EQ(player->controlValue(u"mpris-player"_s, u"Commands"_s).toStringList(),
              (QStringList{u"PlayPause"_s, u"PlayPause"_s, u"Next"_s}));

    player->kill();
    // The bus drops the name only after it notices the process is gone. Reading before that could
    // still list the dead player.
    ASSERT_TRUE(bus.waitForName(spotify, false));
    EXPECT_TRUE(runningPlayers().isEmpty());
    EXPECT_EQ(read(), NowPlayingReading{});
}

// D-Bus lets a player put a value of any type under a key, so each one is checked for its type.
// The title decides whether there is a track at all; the other values are left out one by one when
// wrong.
TEST_F(NowPlayingOverMpris, MalformedMetadataGivesNoTrackOrLeavesOutWhatIsWrong) {
    ASSERT_TRUE(bus.isRunning());
    player = &bus.startServices({u"mpris-player"_s});
    ASSERT_TRUE(player->isReady());
    player->control(u"mpris-player"_s, u"SetIdentity"_s, {u"Test Oynatıcı"_s});
    setStatus(u"Playing"_s);

    // The artist is valid here, which shows that it cannot make a track without a title.
    setMetadata({{u"xesam:title"_s, 42}, {u"xesam:artist"_s, QStringList{u"Ada"_s}}});
    EXPECT_EQ(read(), NowPlayingReading{}) << "a title that is no text is no title";
    setMetadata({});
    EXPECT_EQ(read(), NowPlayingReading{}) << "no metadata at all";

    // Artist, length and cover address all have a wrong type while the title is right, so the
    // track remains with an empty artist, no duration and no cover.
    setMetadata({{u"xesam:title"_s, u"Gece"_s},
                 {u"xesam:artist"_s, 7},
                 {u"mpris:length"_s, u"on dakika"_s},
                 {u"mpris:artUrl"_s, true}});
    const NowPlayingReading reading = read();
    ASSERT_TRUE(reading.track);
    EXPECT_EQ(reading.track->title, u"Gece"_s);
    EXPECT_TRUE(reading.track->artist.isEmpty());
    EXPECT_EQ(reading.duration, std::nullopt);
    EXPECT_EQ(reading.track->app.displayName(), u"Test Oynatıcı"_s);
    // The cover is looked up by asking the player again, so this call also goes off the interface
    // thread.
    EXPECT_EQ(testsupport::offInterfaceThread([&] { return bridge.artwork(*reading.track); }),
              std::nullopt);
}

} // namespace
