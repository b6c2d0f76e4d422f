#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class Scheduler;

// Which of the two default devices an operation is about.
enum class AudioScope { input, output };

// One device as the sound server reports it at the moment of the call.
struct AudioDeviceState {
    QString name;        // the server's identifier of the device
    QString description; // the name shown to people; may be empty
    bool isMuted = false;
    // Volume per channel; 1.0 is the device's nominal full volume (servers allow a little more).
    std::vector<double> channelVolumes;
    // True while a stream plays to (output) or records from (input) the device.
    bool isRunning = false;

    friend bool operator==(const AudioDeviceState&, const AudioDeviceState&) = default;
};

// A recording stream on the sound server.
struct CaptureStream {
    std::optional<qint64> processID; // the recording process, when the server knows it
    bool isCorked = false;           // paused: holds the device but records nothing
    bool readsMonitor = false;       // records what a sink plays, not a microphone

    friend bool operator==(const CaptureStream&, const CaptureStream&) = default;
};

// Reads the default devices over a connection that is already open (a change listener's), so a
// read costs the server's answer and nothing more: no connection of its own.
class AudioDeviceReader {
public:
    virtual ~AudioDeviceReader() = default;

    // The scope's default device. Blocks until the server answers (bounded; a hung server gives
    // nullopt), so it is called off the interface thread, from any other thread. nullopt too
    // while the connection is not open (not yet, or no more) or there is no such default device.
    [[nodiscard]] virtual std::optional<AudioDeviceState> defaultDevice(AudioScope scope) = 0;
};

// Ends change listening when destroyed.
class AudioDeviceChangeListener {
public:
    virtual ~AudioDeviceChangeListener() = default;

    // Reads over the listener's own connection, following it across reconnections. The reader
    // may outlive the listener: it then answers nothing.
    [[nodiscard]] virtual std::shared_ptr<AudioDeviceReader> reader() const = 0;
};

// The default audio devices. Every call looks the current default device up again, so a headset
// plugged in between two calls is followed at once; nothing is cached. Calls run on the caller's
// thread and are safe from any thread; the sound-server implementation bounds each call so that
// it never blocks its caller for long when the server hangs.
class AudioDevices {
public:
    virtual ~AudioDevices() = default;

    // The scope's default device; nullopt when no sound server answers or it has no default
    // device of that kind.
    [[nodiscard]] virtual std::optional<AudioDeviceState> defaultDevice(AudioScope scope) = 0;
    // Mutes or unmutes the scope's default device. False when there is none or the server refuses.
    virtual bool setDefaultDeviceMuted(AudioScope scope, bool muted) = 0;
    // Sets the loudest channel of the scope's default device to `volume` (nominal scale, not
    // clamped here) and the others in proportion, so the balance stays as the user set it.
    virtual bool setDefaultDeviceVolume(AudioScope scope, double volume) = 0;
    // Every recording stream; nullopt when no sound server answers.
    [[nodiscard]] virtual std::optional<std::vector<CaptureStream>> captureStreams() = 0;

    // Calls `onChange` on `scheduler` (the listener's owner's, whose thread runs an event loop)
    // whenever a device, the default device or a device's volume or mute changes; a write that
    // changes nothing is not a change. It may also be called once the listener has (re)connected
    // to the server, as anything may have changed meanwhile: read the state again on each call.
    // Attempts to reconnect wait on `scheduler` too.
    [[nodiscard]] virtual std::unique_ptr<AudioDeviceChangeListener>
    listenForChanges(Scheduler& scheduler, std::function<void()> onChange) = 0;

    // The process-wide sound-server implementation.
    static AudioDevices& system();
};

} // namespace orvel
