#pragma once

#include "Platform/MediaPlayers/MediaPlayers.h"

#include <QDBusConnection>

namespace orvel {

// The players on a bus through MPRIS: the object /org/mpris/MediaPlayer2 of every name under
// org.mpris.MediaPlayer2, its player interface's properties read in one GetAll, its commands
// PlayPause, Next and Previous. Each call is one blocking round trip of at most
// `timeoutMilliseconds`; a player that is gone answers at once with an error.
class MprisMediaPlayers final : public MediaPlayers {
public:
    explicit MprisMediaPlayers(QDBusConnection bus, int timeoutMilliseconds = 1000);

    [[nodiscard]] QStringList playerNames() override;
    [[nodiscard]] std::expected<MediaPlayerState, MediaPlayerError>
    state(const QString& player) override;
    [[nodiscard]] std::optional<QString> identity(const QString& player) override;
    bool send(const QString& player, MediaPlayerCommand command) override;
    // Follows NameOwnerChanged of player names, PropertiesChanged of the player interface and
    // Seeked, from any player.
    [[nodiscard]] std::unique_ptr<MediaPlayerChangeListener>
    listenForChanges(std::function<void()> onChange) override;

private:
    QDBusConnection m_bus;
    int m_timeout;
};

} // namespace orvel
