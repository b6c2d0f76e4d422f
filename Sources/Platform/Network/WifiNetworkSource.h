#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace orvel {

// The Wi-Fi network the machine has joined. The question is answered at once and may block for
// a short while (a round trip to the network service), so callers ask from a worker thread; an
// implementation may be asked from any thread.
class WifiNetworkSource {
public:
    virtual ~WifiNetworkSource() = default;

    // The network name (SSID) of the first Wi-Fi interface that has joined one; nothing when no
    // interface has, there is no Wi-Fi interface, or the network service does not answer.
    [[nodiscard]] virtual std::optional<QString> currentNetwork() = 0;

    // The desktop's: NetworkManager on the system bus.
    static std::shared_ptr<WifiNetworkSource> system();
};

} // namespace orvel
