#pragma once

#include "Platform/AudioDevices/AudioDevices.h"

#include <mutex>
#include <thread>
#include <vector>

namespace orvel {

// Default devices held in memory, for tests: a test sets the devices and streams it wants,
// reads back what was written, and can make the "server" refuse writes or vanish. Safe to use
// from several threads.
class InProcessAudioDevices final : public AudioDevices {
public:
    InProcessAudioDevices();
    ~InProcessAudioDevices() override;

    // nullopt: no such default device. Like a sound server, the listeners hear of a device, a
    // mute or a volume only when it actually changes.
    void setDevice(AudioScope scope, std::optional<AudioDeviceState> device);
    [[nodiscard]] std::optional<AudioDeviceState> device(AudioScope scope) const;
    // nullopt: the server does not answer.
    void setCaptureStreams(std::optional<std::vector<CaptureStream>> streams);
    // While set, every write fails and changes nothing.
    void setRefusesWrites(bool refuses);
    [[nodiscard]] int writeCount() const;

    [[nodiscard]] std::optional<AudioDeviceState> defaultDevice(AudioScope scope) override;
    bool setDefaultDeviceMuted(AudioScope scope, bool muted) override;
    bool setDefaultDeviceVolume(AudioScope scope, double volume) override;
    [[nodiscard]] std::optional<std::vector<CaptureStream>> captureStreams() override;
    // Unlike the sound server's, listeners are called synchronously, on the thread that changed a
    // device, and hear nothing when they start listening. Their readers answer with the devices
    // set here (nothing once this object is gone) and record every read.
    [[nodiscard]] std::unique_ptr<AudioDeviceChangeListener>
    listenForChanges(Scheduler& scheduler, std::function<void()> onChange) override;

    // The reads made through the listeners' readers so far, and the thread each ran on.
    [[nodiscard]] int listenerReadCount() const;
    [[nodiscard]] std::vector<std::thread::id> listenerReadThreads() const;

private:
    struct Listeners;
    struct Reads;
    class Listener;
    class Reader;

    void notify();

    mutable std::mutex m_mutex;
    std::optional<AudioDeviceState> m_input;
    std::optional<AudioDeviceState> m_output;
    std::optional<std::vector<CaptureStream>> m_streams;
    bool m_refusesWrites = false;
    int m_writeCount = 0;
    std::shared_ptr<Listeners> m_listeners;
    std::shared_ptr<Reads> m_reads;
};

} // namespace orvel
