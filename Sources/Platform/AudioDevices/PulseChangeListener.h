#pragma once

#include "OrvelBase/Scheduler.h"
#include "Platform/AudioDevices/AudioDevices.h"

#include <chrono>
#include <memory>

namespace orvel::pulse {

// Listens for device, default-device, volume and mute changes on the sound server. libpulse runs
// its own thread; every change is handed to the scheduler's thread. When the server is missing
// or goes away the listener tries again later with growing pauses, and reports a change once it
// is back, since anything may have changed meanwhile. Its reader asks over the same connection,
// so reading what a change did costs no connection of its own.
class ChangeListener final : public AudioDeviceChangeListener {
public:
    static constexpr TimeInterval firstRetryDelay = 2;
    static constexpr TimeInterval longestRetryDelay = 60;
    // How long a read waits for the server before it gives up.
    static constexpr std::chrono::milliseconds readBudget{1000};

    ChangeListener(Scheduler& scheduler, std::function<void()> onChange);
    ~ChangeListener() override;

    [[nodiscard]] std::shared_ptr<AudioDeviceReader> reader() const override;

    struct Connection;
    struct Link;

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
    // The current connection, also handed to the reader through the link; a read under way keeps
    // its connection alive until it ends.
    std::shared_ptr<Connection> m_connection;
    std::shared_ptr<Link> m_link;
    std::shared_ptr<AudioDeviceReader> m_reader;
    int m_attemptNumber = 0;
    TaskHandle m_retry;
    TimeInterval m_retryDelay = firstRetryDelay;
};

} // namespace orvel::pulse
