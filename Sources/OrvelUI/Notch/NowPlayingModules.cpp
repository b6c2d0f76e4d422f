/*
 * Wires the now-playing module: the returned closure asks for the system services only when it
 * runs, so requesting the factory touches no player.
 */
#include "OrvelUI/Notch/NowPlayingModules.h"

#include "NotchModules/NowPlayingModule.h"

namespace orvel {

NotchModuleFactory nowPlayingModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        return std::make_unique<NowPlayingModule>(NowPlayingServices::system(), context.scheduler,
                                                  context.now);
    };
}

} // namespace orvel
