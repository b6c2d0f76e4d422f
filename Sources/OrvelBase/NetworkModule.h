#pragma once

#include "OrvelBase/LoadableModule.h"

#include <expected>

namespace orvel {

// Everything that talks to the network (the cloud calendars' HTTP client and their sign-in's
// redirect listener, the weather service, the now-playing cover download) is built into one
// loadable module, so that QtNetwork and what it pulls in (Kerberos, GSSAPI, libproxy, Brotli…)
// are not mapped and relocated at every start: nothing needs them before the first countdown.
// The application holds small stand-ins for them that open the module when something first sends
// a request, listens for a redirect, fetches the weather or downloads a cover.
namespace NetworkModule {

inline constexpr auto name = "orvel-network";

// The module's entries; each makes a new object that the caller owns (the types are in the
// headers of the stand-ins that call them).
inline constexpr auto httpClientEntry = "orvelMakeNetworkHTTPClient";
inline constexpr auto redirectListenerEntry = "orvelMakeLoopbackRedirectListener";
inline constexpr auto weatherServiceEntry = "orvelMakeOpenMeteoWeatherService";
inline constexpr auto artworkDownloaderEntry = "orvelMakeArtworkDownloader";

// The entry `symbol` of the module in `folders`, opening it on first use; why not when the module
// is missing, will not open (a library it needs is not installed) or lacks the entry. The first
// failure of the process is logged; the callers then behave as without a network.
[[nodiscard]] std::expected<void*, QString> entry(const char* symbol, const QStringList& folders);
[[nodiscard]] std::expected<void*, QString> entry(const char* symbol);

} // namespace NetworkModule

} // namespace orvel
