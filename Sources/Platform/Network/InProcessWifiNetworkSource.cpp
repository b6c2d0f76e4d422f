/*
 * Keeps one optional network name behind a mutex; a reader gets its own copy, which a later set
 * does not touch.
 */
#include "Platform/Network/InProcessWifiNetworkSource.h"

namespace orvel {

void InProcessWifiNetworkSource::setNetwork(std::optional<QString> network) {
    const std::lock_guard lock(m_mutex);
    m_network = std::move(network);
}

std::optional<QString> InProcessWifiNetworkSource::currentNetwork() {
    const std::lock_guard lock(m_mutex);
    return m_network;
}

} // namespace orvel
