#pragma once

#include "Platform/Network/WifiNetworkSource.h"

#include <QByteArray>
#include <QDBusConnection>

namespace orvel {

// An SSID as text: the bytes read as UTF-8 (invalid sequences replaced); nothing for an empty
// one (a hidden network before it is joined).
[[nodiscard]] std::optional<QString> ssidText(const QByteArray& ssid);

// NetworkManager's view: its devices in its order, the first Wi-Fi device (type 2) with an
// active access point gives that access point's SSID. Every call is a blocking round trip of at
// most `timeoutMilliseconds`; a service that is missing or vanishes answers at once with an
// error, which reads as no network.
class FreedesktopWifiNetworkSource final : public WifiNetworkSource {
public:
    explicit FreedesktopWifiNetworkSource(QDBusConnection bus, int timeoutMilliseconds = 1000);

    [[nodiscard]] std::optional<QString> currentNetwork() override;

private:
    QDBusConnection m_bus;
    int m_timeout;
};

} // namespace orvel
