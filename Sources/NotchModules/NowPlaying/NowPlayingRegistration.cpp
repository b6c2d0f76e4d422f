#include "NotchModules/NowPlaying/NowPlayingRegistration.h"

namespace orvel {

NotchModuleFactory nowPlayingModuleFactory(NowPlayingServices services) {
    return [services](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        // Players are read over the session bus, which asks for no permission.
        return registration(
            std::make_unique<NowPlayingModule>(services, context.scheduler, context.now));
    };
}

} // namespace orvel
