#pragma once

#include "Platform/MediaPlayers/MediaPlayers.h"

#include <QList>
#include <QMap>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace orvel {

// Players that tests set. Safe to set and ask from different threads; listeners are called on
// the thread that changes a player, at once.
class InProcessMediaPlayers final : public MediaPlayers {
public:
    InProcessMediaPlayers();
    ~InProcessMediaPlayers() override;

    // Adds the player or replaces what it reports.
    void setPlayer(const QString& name, MediaPlayerState state,
                   std::optional<QString> identity = std::nullopt);
    // The player answers every question with this error until it is set again.
    void setFailing(const QString& name, MediaPlayerError error);
    void removePlayer(const QString& name);

    // How many times state() was asked, and every command sent, oldest first.
    [[nodiscard]] int stateReads() const;
    [[nodiscard]] QList<std::pair<QString, MediaPlayerCommand>> commands() const;

    [[nodiscard]] QStringList playerNames() override;
    [[nodiscard]] std::expected<MediaPlayerState, MediaPlayerError>
    state(const QString& player) override;
    [[nodiscard]] std::optional<QString> identity(const QString& player) override;
    bool send(const QString& player, MediaPlayerCommand command) override;
    [[nodiscard]] std::unique_ptr<MediaPlayerChangeListener>
    listenForChanges(std::function<void()> onChange) override;

private:
    struct Player {
        std::expected<MediaPlayerState, MediaPlayerError> state;
        std::optional<QString> identity;
    };
    struct Listeners;
    class Listener;

    void notify();

    mutable std::mutex m_mutex;
    std::map<QString, Player> m_players;
    int m_stateReads = 0;
    QList<std::pair<QString, MediaPlayerCommand>> m_commands;
    std::shared_ptr<Listeners> m_listeners;
};

} // namespace orvel
