#pragma once

#include "Platform/AudioDevices/AudioDevices.h"

#include <QString>

#include <optional>

namespace orvel {

// One-call access to the default input device. Nothing is kept between calls: each looks the
// current default device up again. Failures (no sound server, no device, a refused write) read
// as an absent value or false. Runs on the caller's thread.
namespace SystemMicrophone {

// Absent when there is no default input device or it cannot be read.
[[nodiscard]] std::optional<bool> isMuted(AudioDevices& devices);
// True when the default input device took the new state.
bool setMuted(bool muted, AudioDevices& devices);
// True while something records from the default input device.
[[nodiscard]] bool isInputActive(AudioDevices& devices);

} // namespace SystemMicrophone

// One-call access to the default output device, on the same terms as SystemMicrophone.
namespace SystemVolume {

// The output volume from 0 to 1 (the loudest channel; amplification above full reads as 1).
[[nodiscard]] std::optional<double> current(AudioDevices& devices);
// Sets the volume, clamped to 0...1, keeping the balance between the channels.
bool set(double volume, AudioDevices& devices);
// A non-number gives 0; anything else is limited to 0...1.
[[nodiscard]] double clamped(double volume);
// Whether the default output can be heard: not muted and louder than silence. Absent when there
// is no default output device or it cannot be read (no sound server): then nobody knows.
[[nodiscard]] std::optional<bool> isAudible(AudioDevices& devices);
// True while something plays through the default output device.
[[nodiscard]] bool isOutputActive(AudioDevices& devices);
// The name of the default output device; absent when there is none or it has no name.
[[nodiscard]] std::optional<QString> outputDeviceName(AudioDevices& devices);

} // namespace SystemVolume

} // namespace orvel
