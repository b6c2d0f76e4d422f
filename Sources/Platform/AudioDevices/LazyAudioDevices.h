#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/AudioDevices/MicrophoneCapture.h"

#include <functional>
#include <memory>
#include <mutex>

namespace orvel {

// The sound server's devices and microphone made on first use: the implementation that
// `open` gives (the sound-server module's) is asked for at the first call that needs the server,
// once, and every call is then handed to it. When there is none (the module cannot be opened)
// every call answers as the sound server's implementation does with no server running: no
// devices, no streams, writes refused, recordings that fail to start. Safe from any thread.
class LazySoundServer final {
public:
    struct Implementation {
        AudioDevices* devices = nullptr;
        MicrophoneCapture* microphone = nullptr;
    };
    // Called at most once, on the thread of the first call that needs the server; what it gives
    // must live as long as this object.
    using Open = std::function<Implementation()>;

    // Change listeners connect `listenerDelay` seconds after they are asked for (0: at once):
    // the start of the application asks for one, and needs no change to a device in its first
    // moments. Until then, and when there is no implementation, a listener's reader answers
    // nothing; the implementation's listener reports a change once it has connected.
    // `longRunning` runs the failing recordings' callbacks when there is no implementation
    // (none: the program's long-running pool).
    explicit LazySoundServer(Open open, TimeInterval listenerDelay = 0,
                             BackgroundExecutor longRunning = {});
    ~LazySoundServer();
    LazySoundServer(const LazySoundServer&) = delete;
    LazySoundServer& operator=(const LazySoundServer&) = delete;

    [[nodiscard]] AudioDevices& devices();
    [[nodiscard]] MicrophoneCapture& microphone();

    // Whether `open` has been called.
    [[nodiscard]] bool isOpened() const;

private:
    class Devices;
    class Listener;
    class Microphone;

    const Implementation& implementation();

    Open m_open;
    TimeInterval m_listenerDelay;
    BackgroundExecutor m_longRunning;
    mutable std::mutex m_mutex;
    bool m_opened = false; // guarded by m_mutex
    Implementation m_implementation;
    std::unique_ptr<Devices> m_devices;
    std::unique_ptr<Microphone> m_microphone;
};

} // namespace orvel
