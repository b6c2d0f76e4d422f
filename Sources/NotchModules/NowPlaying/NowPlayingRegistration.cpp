#include "NotchModules/NowPlaying/NowPlayingRegistration.h"

#include "NotchModules/NowPlaying/NowPlayingModule.h"

namespace orvel {

NotchModuleFactory nowPlayingModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        // Players are read over the session bus, which asks for no permission.
        return registration(std::make_unique<NowPlayingModule>(NowPlayingServices::system(),
                                                               context.scheduler, context.now));
    };
}

} // namespace orvel
