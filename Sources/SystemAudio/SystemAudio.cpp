/*
 * Answers questions about the default microphone and the default output device, and changes their
 * mute state or volume. Each function asks `AudioDevices` for the device afresh and keeps nothing
 * between calls. Where a missing device must differ from a real answer the result is an empty
 * optional; the activity checks simply report false.
 */
#include "SystemAudio/SystemAudio.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace SystemMicrophone {

std::optional<bool> isMuted(AudioDevices& devices) {
    const auto device = devices.defaultDevice(AudioScope::input);
    if (!device) {
        return std::nullopt;
    }
    return device->isMuted;
}

bool setMuted(bool muted, AudioDevices& devices) {
    return devices.setDefaultDeviceMuted(AudioScope::input, muted);
}

bool isInputActive(AudioDevices& devices) {
    const auto device = devices.defaultDevice(AudioScope::input);
    return device && device->isRunning;
}

} // namespace SystemMicrophone

namespace SystemVolume {

std::optional<double> current(AudioDevices& devices) {
    const auto device = devices.defaultDevice(AudioScope::output);
    if (!device || device->channelVolumes.empty()) {
        return std::nullopt;
    }
    // The loudest channel stands for the whole device: channels at 0.4 and 0.7 give 0.7, and one
    // at 1.2 is reported as 1.0.
    const double loudest =
        *std::max_element(device->channelVolumes.begin(), device->channelVolumes.end());
    return clamped(loudest);
}

bool set(double volume, AudioDevices& devices) {
    return devices.setDefaultDeviceVolume(AudioScope::output, clamped(volume));
}

double clamped(double volume) {
    // NaN needs its own check because it compares false with both bounds and std::clamp would hand
    // it back unchanged.
    if (std::isnan(volume)) {
        return 0;
    }
    return std::clamp(volume, 0.0, 1.0);
}

std::optional<bool> isAudible(AudioDevices& devices) {
    const auto device = devices.defaultDevice(AudioScope::output);
    if (!device) {
        return std::nullopt;
    }
    // One channel above zero is enough: 0 and 0.3 unmuted count as audible. A device that lists no
    // channels gives false, not an empty result.
    return !device->isMuted &&
           std::any_of(device->channelVolumes.begin(), device->channelVolumes.end(),
                       [](double volume) { return volume > 0; });
}

bool isOutputActive(AudioDevices& devices) {
    const auto device = devices.defaultDevice(AudioScope::output);
    return device && device->isRunning;
}

std::optional<QString> outputDeviceName(AudioDevices& devices) {
    const auto device = devices.defaultDevice(AudioScope::output);
    if (!device || device->description.isEmpty()) {
        return std::nullopt;
    }
    return device->description;
}

} // namespace SystemVolume

} // namespace orvel
