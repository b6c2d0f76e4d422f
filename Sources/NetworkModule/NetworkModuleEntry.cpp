// The entries of the network module (OrvelBase/NetworkModule.h): the only symbols it exports. Each
// makes one object, owned by the caller, which uses it only through its interface: the module
// is built with hidden visibility, so no type of it is to be cast to across the boundary.

#include "CalendarProviders/LoopbackRedirectListener.h"
#include "CalendarProviders/NetworkHTTPClient.h"
#include "NotchModules/NowPlaying/NowPlayingArtworkDownload.h"
#include "Platform/Weather/OpenMeteoWeatherService.h"

#define ORVEL_NETWORK_ENTRY extern "C" __attribute__((visibility("default")))

ORVEL_NETWORK_ENTRY orvel::HTTPClient*
orvelMakeNetworkHTTPClient(orvel::Scheduler& scheduler,
                           const orvel::HTTPClientConfiguration& configuration) {
    return new orvel::NetworkHTTPClient(scheduler, configuration);
}

ORVEL_NETWORK_ENTRY orvel::RedirectListener*
orvelMakeLoopbackRedirectListener(const QString& expectedPath, orvel::Scheduler& scheduler) {
    return new orvel::LoopbackRedirectListener(expectedPath, scheduler);
}

ORVEL_NETWORK_ENTRY orvel::WeatherService*
orvelMakeOpenMeteoWeatherService(const orvel::OpenMeteoOptions& options) {
    return new orvel::OpenMeteoWeatherService(options);
}

ORVEL_NETWORK_ENTRY orvel::NowPlayingArtworkDownloader*
orvelMakeArtworkDownloader(orvel::Scheduler& scheduler) {
    return new orvel::NetworkArtworkDownloader(scheduler);
}
