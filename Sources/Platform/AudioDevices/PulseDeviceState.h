#pragma once

#include "Platform/AudioDevices/AudioDevices.h"

#include <pulse/introspect.h>
#include <pulse/volume.h>

#include <vector>

namespace orvel::pulse {

// A channel volume list on the nominal scale (1.0 is the device's full volume).
inline std::vector<double> channelScalars(const pa_cvolume& volume) {
    std::vector<double> scalars;
    scalars.reserve(volume.channels);
    for (unsigned channel = 0; channel < volume.channels; ++channel) {
        scalars.push_back(static_cast<double>(volume.values[channel]) / PA_VOLUME_NORM);
    }
    return scalars;
}

// One sink's or source's state as the server reports it.
template <typename Info> AudioDeviceState deviceState(const Info& info, bool running) {
    AudioDeviceState state;
    state.name = QString::fromUtf8(info.name);
    state.description =
        info.description != nullptr ? QString::fromUtf8(info.description) : QString();
    state.isMuted = info.mute != 0;
    state.channelVolumes = channelScalars(info.volume);
    state.isRunning = running;
    return state;
}

} // namespace orvel::pulse
