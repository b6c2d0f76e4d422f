#pragma once

#include "Platform/MediaPlayers/MediaPlayers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

namespace orvel {

// The now-playing feature's only contact with the media players: which players there are, what
// the first playing one plays, where its cover comes from, and its playback commands. It keeps
// no state; every call asks the players anew and blocks until they answered, so callers run it
// off the interface thread.

// One media player as the module names it. Two players are known by name and shown with their
// own name and symbol; any other player is a generic one, shown by the name it gives itself.
struct NowPlayingPlayer {
    enum class Kind { music, spotify, generic };

    static constexpr auto musicBusName = "org.mpris.MediaPlayer2.GnomeMusic";
    static constexpr auto spotifyBusName = "org.mpris.MediaPlayer2.spotify";

    // The player's bus name: its identity.
    QString busName;
    Kind kind = Kind::generic;
    // The name a generic player gives itself; not part of its identity.
    std::optional<QString> identity;

    // Known players by their bus name, also with an instance suffix ("…spotify.instance7").
    [[nodiscard]] static NowPlayingPlayer fromBusName(const QString& busName,
                                                      std::optional<QString> identity = {});
    // "Müzik" (looked up), "Spotify" (the same in every language), or the generic player's own
    // name (the end of its bus name when it gives none).
    [[nodiscard]] QString displayName() const;
    // "music.note.list" for Spotify, "music.note" for every other player.
    [[nodiscard]] QString symbolName() const;

    friend bool operator==(const NowPlayingPlayer& lhs, const NowPlayingPlayer& rhs) {
        return lhs.busName == rhs.busName;
    }
};

// The players present, in the order they are asked: the desktop's music player, Spotify, then
// every other player by bus name.
[[nodiscard]] QList<NowPlayingPlayer> nowPlayingPlayerOrder(const QStringList& busNames);

// What plays: the same track only when title, artist and player are all equal.
struct NowPlayingTrack {
    // Never empty.
    QString title;
    // The artists joined by ", "; may be empty.
    QString artist;
    NowPlayingPlayer app;

    friend bool operator==(const NowPlayingTrack&, const NowPlayingTrack&) = default;
};

// One reading pass.
struct NowPlayingReading {
    std::optional<NowPlayingTrack> track;
    // A player that would not let us ask it (the bus refused), and none played.
    bool isBlockedByPermission = false;
    // Seconds; absent when the player gave no usable value.
    std::optional<double> position;
    std::optional<double> duration;
    // The track is held paused: no player plays, and this one holds a track paused. Whether
    // it is shown is the module's call (only a player that was playing stays shown).
    bool isPaused = false;

    friend bool operator==(const NowPlayingReading&, const NowPlayingReading&) = default;
};

// Where a track's cover comes from: an http or https address to download, or the bytes of an
// image file.
struct NowPlayingArtworkURL {
    QUrl url;
    friend bool operator==(const NowPlayingArtworkURL&, const NowPlayingArtworkURL&) = default;
};
struct NowPlayingArtworkData {
    QByteArray bytes;
    friend bool operator==(const NowPlayingArtworkData&, const NowPlayingArtworkData&) = default;
};
using NowPlayingArtworkSource = std::variant<NowPlayingArtworkURL, NowPlayingArtworkData>;

// The largest cover read from a file or downloaded; anything larger is no cover.
inline constexpr qint64 nowPlayingArtworkByteLimit = 8 * 1024 * 1024;

// Microseconds as players report them to seconds: a position must be finite and not negative,
// a length finite and above zero. Each value stands on its own.
struct NowPlayingProgress {
    std::optional<double> position;
    std::optional<double> duration;
    friend bool operator==(const NowPlayingProgress&, const NowPlayingProgress&) = default;
};
[[nodiscard]] NowPlayingProgress nowPlayingProgress(std::optional<double> positionMicroseconds,
                                                    std::optional<double> lengthMicroseconds);

// A player's cover address: trimmed, then an http or https address with a host, or a file
// address with a path; any other text is no address.
[[nodiscard]] std::optional<QUrl> nowPlayingArtworkURL(const std::optional<QString>& text);

// The bridge over one set of players. Every member may be called from any thread, also at once.
class NowPlayingBridge final {
public:
    explicit NowPlayingBridge(MediaPlayers& players);

    // The players present now, in asking order.
    [[nodiscard]] QList<NowPlayingPlayer> runningPlayers() const;
    // Asks `players` in order; the first that plays ends the pass. When none plays, the first
    // player holding a track paused gives that track marked paused, and otherwise the reading
    // is blocked when any of them refused. No player gives the empty reading without a call.
    [[nodiscard]] NowPlayingReading read(const QList<NowPlayingPlayer>& players) const;
    // Asks the track's player for the cover of what it plays now: a file is read here (a regular
    // file of at most the byte limit), an http or https address is handed back for download.
    [[nodiscard]] std::optional<NowPlayingArtworkSource>
    artwork(const NowPlayingTrack& track) const;
    // The command goes to the player; whether it took it is not reported.
    void send(const NowPlayingPlayer& player, MediaPlayerCommand command) const;

private:
    MediaPlayers& m_players;
};

} // namespace orvel
