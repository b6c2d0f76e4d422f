#include "Platform/AudioDevices/LazyAudioDevices.h"

#include "OrvelBase/Localization.h"

namespace orvel {

namespace {

// Reads through the listener's current reader; nothing before it has one or after it has gone.
struct ReaderLink {
    std::mutex mutex;
    std::shared_ptr<AudioDeviceReader> reader; // guarded by mutex
};

class LinkedReader final : public AudioDeviceReader {
public:
    explicit LinkedReader(std::shared_ptr<ReaderLink> link)
        : m_link(std::move(link)) {}

    // The pointer is copied under the lock and used after it is released. A slow read thus does
    // not hold up the listener's start or destruction, and the copy keeps the reader alive if the
    // link is cleared meanwhile.
    std::optional<AudioDeviceState> defaultDevice(AudioScope scope) override {
        std::shared_ptr<AudioDeviceReader> reader;
        {
            const std::lock_guard lock(m_link->mutex);
            reader = m_link->reader;
        }
        return reader ? reader->defaultDevice(scope) : std::nullopt;
    }

private:
    std::shared_ptr<ReaderLink> m_link;
};

// A recording that could not start: `started` tells so once, on a thread of the executor, unless
// the recording has ended first. As the sound server's recordings, it runs no callback once its
// destructor has returned.
class FailedRecording final : public MicrophoneRecording {
public:
    FailedRecording(MicrophoneCapture::Callbacks callbacks, const BackgroundExecutor& executor)
        : m_state(std::make_shared<State>()) {
        m_state->callbacks = std::move(callbacks);
        // The task holds the state rather than `this`, because it may run after the recording has
        // been destroyed.
        executor([state = m_state] {
            // Held through the callback as well, so a destructor on another thread waits until the
            // callback has returned.
            const std::lock_guard lock(state->mutex);
            if (!state->ended && state->callbacks.started) {
                state->callbacks.started(
                    localized("AudioDevices", QStringLiteral("Ses sunucusuna bağlanılamadı.")));
            }
        });
    }

    ~FailedRecording() override {
        const std::lock_guard lock(m_state->mutex);
        m_state->ended = true;
    }

private:
    struct State {
        std::mutex mutex;
        bool ended = false; // guarded by mutex
        MicrophoneCapture::Callbacks callbacks;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

class LazySoundServer::Listener final : public AudioDeviceChangeListener {
public:
    Listener(LazySoundServer& server, Scheduler& scheduler, std::function<void()> onChange)
        : m_server(server)
        , m_scheduler(scheduler)
        , m_onChange(std::move(onChange))
        , m_link(std::make_shared<ReaderLink>())
        , m_reader(std::make_shared<LinkedReader>(m_link)) {
        // Even at zero delay start() runs from the constructor's body, once the members it fills
        // have been initialized.
        if (server.m_listenerDelay > 0) {
            m_start = scheduler.after(server.m_listenerDelay, [this] { start(); });
        } else {
            start();
        }
    }

    ~Listener() override {
        // First, because the pending task captures `this` and would otherwise start a listener on
        // an object being destroyed.
        m_start.cancel();
        {
            const std::lock_guard lock(m_link->mutex);
            // Whoever still holds the LinkedReader gets nothing from now on; only then does the
            // real listener go.
            m_link->reader.reset();
        }
        m_listener.reset();
    }

    std::shared_ptr<AudioDeviceReader> reader() const override { return m_reader; }

private:
    void start() {
        // This may be the call that opens the implementation, so a delayed listener puts the
        // opening off as well.
        AudioDevices* devices = m_server.implementation().devices;
        if (devices == nullptr) {
            return;
        }
        m_listener = devices->listenForChanges(m_scheduler, m_onChange);
        // Taken only after the listener has been made, so reads in the meantime answer nothing
        // instead of waiting for the connection.
        const std::lock_guard lock(m_link->mutex);
        m_link->reader = m_listener->reader();
    }

    LazySoundServer& m_server;
    Scheduler& m_scheduler;
    std::function<void()> m_onChange;
    std::shared_ptr<ReaderLink> m_link;
    std::shared_ptr<AudioDeviceReader> m_reader;
    std::unique_ptr<AudioDeviceChangeListener> m_listener;
    TaskHandle m_start;
};

class LazySoundServer::Devices final : public AudioDevices {
public:
    explicit Devices(LazySoundServer& server)
        : m_server(server) {}

    std::optional<AudioDeviceState> defaultDevice(AudioScope scope) override {
        AudioDevices* devices = m_server.implementation().devices;
        return devices != nullptr ? devices->defaultDevice(scope) : std::nullopt;
    }
    bool setDefaultDeviceMuted(AudioScope scope, bool muted) override {
        AudioDevices* devices = m_server.implementation().devices;
        return devices != nullptr && devices->setDefaultDeviceMuted(scope, muted);
    }
    bool setDefaultDeviceVolume(AudioScope scope, double volume) override {
        AudioDevices* devices = m_server.implementation().devices;
        return devices != nullptr && devices->setDefaultDeviceVolume(scope, volume);
    }
    std::optional<std::vector<CaptureStream>> captureStreams() override {
        AudioDevices* devices = m_server.implementation().devices;
        return devices != nullptr ? devices->captureStreams() : std::nullopt;
    }
    std::unique_ptr<AudioDeviceChangeListener>
    listenForChanges(Scheduler& scheduler, std::function<void()> onChange) override {
        // Does not ask for the implementation itself; the listener does that when it starts.
        return std::make_unique<Listener>(m_server, scheduler, std::move(onChange));
    }

private:
    LazySoundServer& m_server;
};

class LazySoundServer::Microphone final : public MicrophoneCapture {
public:
    explicit Microphone(LazySoundServer& server)
        : m_server(server) {}

    std::unique_ptr<MicrophoneRecording> record(const MicrophoneFormat& format,
                                                Callbacks callbacks) override {
        MicrophoneCapture* microphone = m_server.implementation().microphone;
        if (microphone == nullptr) {
            // The failure is reported through the executor and not from here, so record() does not
            // itself call `started`.
            return std::make_unique<FailedRecording>(std::move(callbacks), m_server.m_longRunning);
        }
        return microphone->record(format, std::move(callbacks));
    }

private:
    LazySoundServer& m_server;
};

// Devices and Microphone only store the reference to this object here, so constructing them opens
// nothing.
LazySoundServer::LazySoundServer(Open open, TimeInterval listenerDelay,
                                 BackgroundExecutor longRunning)
    : m_open(std::move(open))
    , m_listenerDelay(listenerDelay)
    , m_longRunning(longRunning ? std::move(longRunning) : longRunningPool())
    , m_devices(std::make_unique<Devices>(*this))
    , m_microphone(std::make_unique<Microphone>(*this)) {}

LazySoundServer::~LazySoundServer() = default;

AudioDevices& LazySoundServer::devices() {
    return *m_devices;
}

MicrophoneCapture& LazySoundServer::microphone() {
    return *m_microphone;
}

bool LazySoundServer::isOpened() const {
    // While another thread is opening, this waits for it to finish, so the answer is not given
    // halfway through.
    const std::lock_guard lock(m_mutex);
    return m_opened;
}

const LazySoundServer::Implementation& LazySoundServer::implementation() {
    // Held while opening: a second caller waits for the first's implementation instead of
    // opening another.
    const std::lock_guard lock(m_mutex);
    if (!m_opened) {
        // Set before the call, so `open` is not tried again even if it throws or gives null
        // pointers. As the mutex is held, `open` must not call back into anything here that takes
        // it.
        m_opened = true;
        m_implementation = m_open();
    }
    // The reference is used after the lock is released; that works because m_implementation is not
    // written again once the opening is over.
    return m_implementation;
}

} // namespace orvel
