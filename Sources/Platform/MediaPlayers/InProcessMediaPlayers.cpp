#include "Platform/MediaPlayers/InProcessMediaPlayers.h"

#include <vector>

namespace orvel {

struct InProcessMediaPlayers::Listeners {
    std::mutex mutex;
    std::map<int, std::function<void()>> callbacks;
    int next = 0;
};

class InProcessMediaPlayers::Listener final : public MediaPlayerChangeListener {
public:
    Listener(std::shared_ptr<Listeners> listeners, int id)
        : m_listeners(std::move(listeners))
        , m_id(id) {}
    ~Listener() override {
        const std::lock_guard lock(m_listeners->mutex);
        m_listeners->callbacks.erase(m_id);
    }

private:
    std::shared_ptr<Listeners> m_listeners;
    int m_id;
};

InProcessMediaPlayers::InProcessMediaPlayers()
    : m_listeners(std::make_shared<Listeners>()) {}

InProcessMediaPlayers::~InProcessMediaPlayers() = default;

void InProcessMediaPlayers::setPlayer(const QString& name, MediaPlayerState state,
                                      std::optional<QString> identity) {
    {
        const std::lock_guard lock(m_mutex);
        m_players.insert_or_assign(name, Player{std::move(state), std::move(identity)});
    }
    notify();
}

void InProcessMediaPlayers::setFailing(const QString& name, MediaPlayerError error) {
    {
        const std::lock_guard lock(m_mutex);
        auto& player = m_players[name];
        player.state = std::unexpected(error);
    }
    notify();
}

void InProcessMediaPlayers::removePlayer(const QString& name) {
    {
        const std::lock_guard lock(m_mutex);
        m_players.erase(name);
    }
    notify();
}

int InProcessMediaPlayers::stateReads() const {
    const std::lock_guard lock(m_mutex);
    return m_stateReads;
}

QList<std::pair<QString, MediaPlayerCommand>> InProcessMediaPlayers::commands() const {
    const std::lock_guard lock(m_mutex);
    return m_commands;
}

QStringList InProcessMediaPlayers::playerNames() {
    const std::lock_guard lock(m_mutex);
    QStringList names;
    for (const auto& [name, player] : m_players) {
        names << name;
    }
    return names;
}

std::expected<MediaPlayerState, MediaPlayerError>
InProcessMediaPlayers::state(const QString& player) {
    const std::lock_guard lock(m_mutex);
    ++m_stateReads;
    const auto found = m_players.find(player);
    if (found == m_players.end()) {
        return std::unexpected(MediaPlayerError::unavailable);
    }
    return found->second.state;
}

std::optional<QString> InProcessMediaPlayers::identity(const QString& player) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_players.find(player);
    return found == m_players.end() ? std::nullopt : found->second.identity;
}

bool InProcessMediaPlayers::send(const QString& player, MediaPlayerCommand command) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_players.find(player);
    if (found == m_players.end() || !found->second.state) {
        return false;
    }
    m_commands.append({player, command});
    return true;
}

std::unique_ptr<MediaPlayerChangeListener>
InProcessMediaPlayers::listenForChanges(std::function<void()> onChange) {
    const std::lock_guard lock(m_listeners->mutex);
    const int id = m_listeners->next++;
    m_listeners->callbacks.emplace(id, std::move(onChange));
    return std::make_unique<Listener>(m_listeners, id);
}

void InProcessMediaPlayers::notify() {
    std::vector<std::function<void()>> callbacks;
    {
        const std::lock_guard lock(m_listeners->mutex);
        for (const auto& [id, callback] : m_listeners->callbacks) {
            callbacks.push_back(callback);
        }
    }
    for (const auto& callback : callbacks) {
        callback();
    }
}

} // namespace orvel
