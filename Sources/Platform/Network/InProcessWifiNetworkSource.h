#pragma once

#include "Platform/Network/WifiNetworkSource.h"

#include <mutex>

namespace orvel {

// A Wi-Fi network that tests set; safe to set and ask from different threads.
class InProcessWifiNetworkSource final : public WifiNetworkSource {
public:
    void setNetwork(std::optional<QString> network);
    [[nodiscard]] std::optional<QString> currentNetwork() override;

private:
    std::mutex m_mutex;
    std::optional<QString> m_network;
};

} // namespace orvel
