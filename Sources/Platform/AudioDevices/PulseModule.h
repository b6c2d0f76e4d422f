#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/AudioDevices/MicrophoneCapture.h"

#include <QStringList>

#include <optional>

namespace orvel {

// The sound server's client (libpulse, with libpulsecommon, libsndfile and its codecs) is built
// as a loadable module of its own, so that the program does not map and relocate those libraries
// at every start: the module is opened at the first call that needs the server.
namespace PulseModule {

// What the module makes, once per process and kept for its life.
struct Services {
    AudioDevices* devices = nullptr;
    MicrophoneCapture* microphone = nullptr;
};

// The module's name and its entry: `Services orvelOpenPulseAudio(BackgroundExecutor)`, the
// module's devices and microphone; the recordings' threads run on the executor given (the
// program's long-running pool, whose end the application waits for).
inline constexpr auto name = "orvel-pulse";
inline constexpr auto entry = "orvelOpenPulseAudio";
using Entry = Services (*)(BackgroundExecutor longRunning);

// The module's services from `folders`; none, with one log line, when the module cannot be
// opened (missing, or a library it needs is not installed).
[[nodiscard]] std::optional<Services> open(const QStringList& folders);

} // namespace PulseModule

} // namespace orvel
