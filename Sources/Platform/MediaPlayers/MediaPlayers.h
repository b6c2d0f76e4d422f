#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// The media players of the desktop: every player that speaks MPRIS on the session bus, reached
// by its bus name ("org.mpris.MediaPlayer2.spotify", possibly with an instance suffix).

enum class MediaPlaybackStatus { playing, paused, stopped };

// What a player tells about itself and its current track at the moment of the call. A value the
// player leaves out, or sends with a type no player should use, is absent.
struct MediaPlayerState {
    std::optional<MediaPlaybackStatus> status;
    std::optional<QString> title;
    // Every artist of the track, in the player's order; empty strings left out.
    QStringList artists;
    std::optional<QString> album;
    std::optional<QString> artUrl;
    // Microseconds, as MPRIS counts them; not yet checked for sense (negative, not finite).
    std::optional<double> lengthMicroseconds;
    std::optional<double> positionMicroseconds;

    friend bool operator==(const MediaPlayerState&, const MediaPlayerState&) = default;
};

// Why a player gave no state.
enum class MediaPlayerError {
    // The bus refused to let this process talk to the player (a sandbox or bus policy).
    refused,
    // No answer: the player is gone, hangs or answered something else.
    unavailable,
};

enum class MediaPlayerCommand { previous, playPause, next };

// Ends change listening when destroyed.
class MediaPlayerChangeListener {
public:
    virtual ~MediaPlayerChangeListener() = default;
};

// Every call but listenForChanges() may block for a bounded while (a round trip to the bus and
// the player), so callers ask from a worker thread; implementations are safe from any thread.
class MediaPlayers {
public:
    static constexpr auto namePrefix = "org.mpris.MediaPlayer2.";

    virtual ~MediaPlayers() = default;

    // The bus names of the players present now, sorted; empty when the bus does not answer.
    [[nodiscard]] virtual QStringList playerNames() = 0;
    // The player's playback state, track and position.
    [[nodiscard]] virtual std::expected<MediaPlayerState, MediaPlayerError>
    state(const QString& player) = 0;
    // The name the player gives itself (MPRIS Identity); absent when it gives none.
    [[nodiscard]] virtual std::optional<QString> identity(const QString& player) = 0;
    // Sends the command; false when the player did not take it.
    virtual bool send(const QString& player, MediaPlayerCommand command) = 0;

    // Calls `onChange` on the thread that created the listener (it must run an event loop)
    // whenever a player appears or vanishes, or a player's playback state, track or position
    // jumps. Read the state again on each call.
    [[nodiscard]] virtual std::unique_ptr<MediaPlayerChangeListener>
    listenForChanges(std::function<void()> onChange) = 0;

    // The desktop's: MPRIS players on the session bus.
    static MediaPlayers& system();
};

// Reads the properties of org.mpris.MediaPlayer2.Player (as GetAll answers them, D-Bus values
// already unwrapped) into a state. Tolerant of what players really send: an artist given as one
// string rather than a list, a length as an unsigned or floating number or as text.
[[nodiscard]] MediaPlayerState mediaPlayerState(const QVariantMap& playerProperties);

// Whether `name` is a player's bus name.
[[nodiscard]] bool isMediaPlayerName(const QString& name);

} // namespace orvel
