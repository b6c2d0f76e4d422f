#pragma once

#include "OrvelBase/Scheduler.h"
#include "Platform/AudioDevices/AudioDevices.h"

#include <memory>

struct pa_context;
struct pa_threaded_mainloop;

namespace orvel::pulse {

// Listens for device, default-device, volume and mute changes on the sound server. libpulse runs
// its own thread; every change is handed to the scheduler's thread. When the server is missing
// or goes away the listener tries again later with growing pauses, and reports a change once it
// is back, since anything may have changed meanwhile.
class ChangeListener final : public AudioDeviceChangeListener {
public:
    static constexpr TimeInterval firstRetryDelay = 2;
    static constexpr TimeInterval longestRetryDelay = 60;

    ChangeListener(Scheduler& scheduler, std::function<void()> onChange);
    ~ChangeListener() override;

private:
    struct Shared;
    struct Attempt;

    void connect();
    void disconnect();
    void connectionReady(int attempt);
    void connectionLost(int attempt);

    Scheduler& m_scheduler;
    std::function<void()> m_onChange;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Attempt> m_attempt; // libpulse's callback userdata for the current connection
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    int m_attemptNumber = 0;
    TaskHandle m_retry;
    TimeInterval m_retryDelay = firstRetryDelay;
};

} // namespace orvel::pulse
