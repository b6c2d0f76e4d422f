/*
 * Turns bus names and the players' answers into values the rest of the feature can show. Names are
 * filtered and ranked into players, a pass over them in that order yields one reading, and a
 * second question to the track's player yields its cover. Times and cover addresses go through
 * small free functions that drop unusable values, so one bad value does not spoil a reading. The
 * bridge holds only a reference to the players, which must outlive it.
 */
#include "NotchModules/NowPlaying/NowPlayingBridge.h"

#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// The bus name without the player prefix and without an instance suffix.
QString playerStem(const QString& busName) {
    // The prefix is cut by its length alone, without a check that it is there, so the name must
    // already carry it. A rest of "spotify.instance7" is then cut at ".instance" and leaves
    // "spotify".
    QString stem = busName.mid(qstrlen(MediaPlayers::namePrefix));
    const qsizetype instance = stem.indexOf(QLatin1String(".instance"));
    return instance < 0 ? stem : stem.left(instance);
}

int askingRank(NowPlayingPlayer::Kind kind) {
    switch (kind) {
    case NowPlayingPlayer::Kind::music:
        return 0;
    case NowPlayingPlayer::Kind::spotify:
        return 1;
    case NowPlayingPlayer::Kind::generic:
        return 2;
    }
    return 2;
}

std::optional<QByteArray> readArtworkFile(const QString& path) {
    const QFileInfo info(path);
    // Only a regular file: a pipe or device would block or never end.
    if (!info.isFile() || info.size() > nowPlayingArtworkByteLimit) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so a file that grew after the size check gives
    // itself away: it yields limit + 1 bytes and is turned down below, while the memory used stays
    // bounded.
    QByteArray bytes = file.read(nowPlayingArtworkByteLimit + 1);
    // An empty result stands for an empty file as well as a failed read; neither is a cover.
    if (bytes.isEmpty() || bytes.size() > nowPlayingArtworkByteLimit) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

NowPlayingPlayer NowPlayingPlayer::fromBusName(const QString& busName,
                                               std::optional<QString> identity) {
    NowPlayingPlayer player{busName, Kind::generic, std::move(identity)};
    const QString stem = playerStem(busName);
    // Both sides are compared without the prefix, and the name also without its instance suffix.
    // The full name stays in busName, so questions and commands still reach that very instance.
    if (stem == QLatin1String(musicBusName).mid(qstrlen(MediaPlayers::namePrefix))) {
        player.kind = Kind::music;
    } else if (stem == QLatin1String(spotifyBusName).mid(qstrlen(MediaPlayers::namePrefix))) {
        player.kind = Kind::spotify;
    }
    return player;
}

QString NowPlayingPlayer::displayName() const {
    switch (kind) {
    case Kind::music:
        return localized(module, QStringLiteral("Müzik"));
    case Kind::spotify:
        return QStringLiteral("Spotify");
    case Kind::generic:
        break;
    }
    // A name of nothing but spaces counts as none, and the end of the bus name is shown instead.
    if (identity && !identity->trimmed().isEmpty()) {
        return identity->trimmed();
    }
    return playerStem(busName);
}

QString NowPlayingPlayer::symbolName() const {
    return kind == Kind::spotify ? QStringLiteral("music.note.list") : QStringLiteral("music.note");
}

QList<NowPlayingPlayer> nowPlayingPlayerOrder(const QStringList& busNames) {
    QList<NowPlayingPlayer> players;
    for (const QString& name : busNames) {
        if (isMediaPlayerName(name)) {
            players << NowPlayingPlayer::fromBusName(name);
        }
    }
    // The order does not depend on how the bus listed the names. Given a generic player, Spotify
    // and the music player, the ranks 2, 1 and 0 put them in reverse.
    std::stable_sort(players.begin(), players.end(),
                     [](const NowPlayingPlayer& a, const NowPlayingPlayer& b) {
                         const int rankA = askingRank(a.kind);
                         const int rankB = askingRank(b.kind);
                         return rankA != rankB ? rankA < rankB : a.busName < b.busName;
                     });
    return players;
}

NowPlayingProgress nowPlayingProgress(std::optional<double> positionMicroseconds,
                                      std::optional<double> lengthMicroseconds) {
    NowPlayingProgress progress;
    // Zero is kept, as a track may stand at its start; 90500000 microseconds become 90.5 seconds.
    if (positionMicroseconds && std::isfinite(*positionMicroseconds) &&
        *positionMicroseconds >= 0) {
        progress.position = *positionMicroseconds / 1e6;
    }
    if (lengthMicroseconds && std::isfinite(*lengthMicroseconds) && *lengthMicroseconds > 0) {
        const double seconds = *lengthMicroseconds / 1e6;
        // Dividing a vanishingly small length can give zero, which would break the rule that a
        // duration is above zero.
        if (seconds > 0) {
            progress.duration = seconds;
        }
    }
    return progress;
}

std::optional<QUrl> nowPlayingArtworkURL(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Strict mode refuses malformed text, where the default mode would try to repair it.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    }
    if (scheme == QLatin1String("file")) {
        return url.toLocalFile().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    }
    // A bare path such as "/tmp/cover.png" has no scheme and ends here too.
    return std::nullopt;
}

NowPlayingBridge::NowPlayingBridge(MediaPlayers& players)
    : m_players(players) {}

QList<NowPlayingPlayer> NowPlayingBridge::runningPlayers() const {
    return nowPlayingPlayerOrder(m_players.playerNames());
}

NowPlayingReading NowPlayingBridge::read(const QList<NowPlayingPlayer>& players) const {
    NowPlayingReading reading;
    // Holds the first paused track while the loop goes on looking for a player that plays.
    std::optional<NowPlayingReading> paused;
    for (const NowPlayingPlayer& player : players) {
        const auto state = m_players.state(player.busName);
        if (!state) {
            // The pass goes on after a refusal. The flag matters only when no track is found,
            // because a playing or paused result is returned in place of this reading and carries
            // false.
            reading.isBlockedByPermission =
                reading.isBlockedByPermission || state.error() == MediaPlayerError::refused;
            continue;
        }
        // A stopped player (or one that does not say) has nothing to show, and a track needs a
        // title.
        if ((state->status != MediaPlaybackStatus::playing &&
             state->status != MediaPlaybackStatus::paused) ||
            !state->title || state->title->trimmed().isEmpty()) {
            continue;
        }
        const bool isPlaying = state->status == MediaPlaybackStatus::playing;
        if (!isPlaying && paused) {
            continue;
        }
        NowPlayingPlayer app = player;
        // The identity costs another call, so it is asked only once a generic player has a track
        // worth reporting. It takes no part in comparisons, so getting it or not never makes a
        // track look new.
        if (app.kind == NowPlayingPlayer::Kind::generic && !app.identity) {
            app.identity = m_players.identity(app.busName);
        }
        const NowPlayingProgress progress =
            nowPlayingProgress(state->positionMicroseconds, state->lengthMicroseconds);
        // The title is stored as reported, untrimmed, so that artwork() can compare it with the
        // player's later answer.
        NowPlayingReading found{
            NowPlayingTrack{*state->title, state->artists.join(QStringLiteral(", ")), app}, false,
            progress.position, progress.duration, !isPlaying};
        if (isPlaying) {
            return found;
        }
        paused = found;
    }
    return paused ? *paused : reading;
}

std::optional<NowPlayingArtworkSource>
NowPlayingBridge::artwork(const NowPlayingTrack& track) const {
    // A reading carries no cover address, so the player is asked again. A missing title compares
    // unequal to the track's and ends the call just as a changed one does.
    const auto state = m_players.state(track.app.busName);
    // The player may have moved on since the track was read: its cover belongs to another track.
    if (!state || state->title != track.title) {
        return std::nullopt;
    }
    const auto url = nowPlayingArtworkURL(state->artUrl);
    if (!url) {
        return std::nullopt;
    }
    if (url->scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        const auto bytes = readArtworkFile(url->toLocalFile());
        return bytes ? std::optional<NowPlayingArtworkSource>(NowPlayingArtworkData{*bytes})
                     : std::nullopt;
    }
    // Only http and https are left at this point, since nowPlayingArtworkURL() lets no other
    // scheme but file through.
    return NowPlayingArtworkURL{*url};
}

void NowPlayingBridge::send(const NowPlayingPlayer& player, MediaPlayerCommand command) const {
    (void)m_players.send(player.busName, command);
}

} // namespace orvel
