/*
 * Keeps the two default devices and the recording streams in memory and answers the AudioDevices
 * calls from there, with no sound server. A change to a device is made under m_mutex, and the
 * listeners' callbacks then run on the thread that made it. Listeners and readers hold the
 * callback table and the read log through shared pointers, so they may outlive the devices. Where
 * two locks are needed, the read log's is taken before m_mutex.
 */
#include "Platform/AudioDevices/InProcessAudioDevices.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvel {

// Shared with each listener, so that one destroyed after the devices can still remove its entry.
// Keys only count up, so the map runs callbacks in the order they were registered.
struct InProcessAudioDevices::Listeners {
    std::mutex mutex;
    std::map<int, std::function<void()>> callbacks;
    int nextKey = 0;
};

// What the readers share with the devices; `devices` is cleared when the devices go.
struct InProcessAudioDevices::Reads {
    std::mutex mutex;
    InProcessAudioDevices* devices = nullptr;
    // One entry per read, including reads that were answered with nothing.
    std::vector<std::thread::id> threads;
};

class InProcessAudioDevices::Reader final : public AudioDeviceReader {
public:
    explicit Reader(std::shared_ptr<Reads> reads)
        : m_reads(std::move(reads)) {}

    std::optional<AudioDeviceState> defaultDevice(AudioScope scope) override {
        // Held until the device has been copied out, so the devices cannot be destroyed in the
        // middle of a read.
        const std::lock_guard lock(m_reads->mutex);
        m_reads->threads.push_back(std::this_thread::get_id());
        if (m_reads->devices == nullptr || m_listenerGone) {
            return std::nullopt;
        }
        return m_reads->devices->device(scope);
    }

    // Like a closed connection, a reader whose listener is gone answers nothing.
    void listenerGone() {
        const std::lock_guard lock(m_reads->mutex);
        m_listenerGone = true;
    }

private:
    std::shared_ptr<Reads> m_reads;
    bool m_listenerGone = false; // guarded by m_reads->mutex
};

class InProcessAudioDevices::Listener final : public AudioDeviceChangeListener {
public:
    Listener(std::shared_ptr<Listeners> listeners, int key, std::shared_ptr<Reads> reads)
        : m_listeners(std::move(listeners))
        , m_key(key)
        , m_reader(std::make_shared<Reader>(std::move(reads))) {}
    ~Listener() override {
        // Others may still hold the reader, so it is silenced here rather than left to be
        // destroyed with the listener.
        m_reader->listenerGone();
        const std::lock_guard lock(m_listeners->mutex);
        m_listeners->callbacks.erase(m_key);
    }

    std::shared_ptr<AudioDeviceReader> reader() const override { return m_reader; }

private:
    std::shared_ptr<Listeners> m_listeners;
    int m_key;
    std::shared_ptr<Reader> m_reader;
};

InProcessAudioDevices::InProcessAudioDevices()
    : m_listeners(std::make_shared<Listeners>())
    , m_reads(std::make_shared<Reads>()) {
    m_reads->devices = this;
}

InProcessAudioDevices::~InProcessAudioDevices() {
    // Waits for a read in progress; later reads find the null pointer and return nullopt.
    const std::lock_guard lock(m_reads->mutex);
    m_reads->devices = nullptr;
}

int InProcessAudioDevices::listenerReadCount() const {
    const std::lock_guard lock(m_reads->mutex);
    return static_cast<int>(m_reads->threads.size());
}

std::vector<std::thread::id> InProcessAudioDevices::listenerReadThreads() const {
    const std::lock_guard lock(m_reads->mutex);
    return m_reads->threads;
}

void InProcessAudioDevices::setDevice(AudioScope scope, std::optional<AudioDeviceState> device) {
    {
        const std::lock_guard lock(m_mutex);
        auto& current = scope == AudioScope::input ? m_input : m_output;
        // Also covers empty replaced by empty: setting the same state again notifies nobody.
        if (current == device) {
            return;
        }
        current = std::move(device);
    }
    // Called after m_mutex is released, because callbacks are expected to read the state again,
    // which takes that mutex.
    notify();
}

std::optional<AudioDeviceState> InProcessAudioDevices::device(AudioScope scope) const {
    const std::lock_guard lock(m_mutex);
    return scope == AudioScope::input ? m_input : m_output;
}

// Does not notify, as listeners are told about devices, not streams.
void InProcessAudioDevices::setCaptureStreams(std::optional<std::vector<CaptureStream>> streams) {
    const std::lock_guard lock(m_mutex);
    m_streams = std::move(streams);
}

void InProcessAudioDevices::setRefusesWrites(bool refuses) {
    const std::lock_guard lock(m_mutex);
    m_refusesWrites = refuses;
}

int InProcessAudioDevices::writeCount() const {
    const std::lock_guard lock(m_mutex);
    return m_writeCount;
}

std::optional<AudioDeviceState> InProcessAudioDevices::defaultDevice(AudioScope scope) {
    return device(scope);
}

bool InProcessAudioDevices::setDefaultDeviceMuted(AudioScope scope, bool muted) {
    {
        const std::lock_guard lock(m_mutex);
        auto& device = scope == AudioScope::input ? m_input : m_output;
        // Refused writes leave before the counter, so writeCount holds accepted writes only, among
        // them those that change nothing.
        if (!device || m_refusesWrites) {
            return false;
        }
        ++m_writeCount;
        if (device->isMuted == muted) {
            return true;
        }
        device->isMuted = muted;
    }
    notify();
    return true;
}

bool InProcessAudioDevices::setDefaultDeviceVolume(AudioScope scope, double volume) {
    {
        const std::lock_guard lock(m_mutex);
        auto& device = scope == AudioScope::input ? m_input : m_output;
        // The check for channels also guards max_element below, whose result may not be
        // dereferenced for an empty list.
        if (!device || m_refusesWrites || device->channelVolumes.empty()) {
            return false;
        }
        ++m_writeCount;
        // NaN, infinite and negative volumes become 0; there is no upper limit.
        const double target = std::isfinite(volume) ? std::max(volume, 0.0) : 0.0;
        auto& channels = device->channelVolumes;
        const auto before = channels;
        const double loudest = *std::max_element(channels.begin(), channels.end());
        for (double& channel : channels) {
            // Channels 0.8 and 0.4 set to 0.6 become 0.6 and 0.3. When all are at 0 there is no
            // proportion to keep, so each gets the target.
            channel = loudest > 0 ? channel / loudest * target : target;
        }
        if (channels == before) {
            return true;
        }
    }
    notify();
    return true;
}

std::optional<std::vector<CaptureStream>> InProcessAudioDevices::captureStreams() {
    const std::lock_guard lock(m_mutex);
    return m_streams;
}

// The scheduler is not used: `onChange` runs directly on the thread that makes the change, before
// the changing call returns.
std::unique_ptr<AudioDeviceChangeListener>
InProcessAudioDevices::listenForChanges(Scheduler&, std::function<void()> onChange) {
    const std::lock_guard lock(m_listeners->mutex);
    const int key = m_listeners->nextKey++;
    m_listeners->callbacks.emplace(key, std::move(onChange));
    return std::make_unique<Listener>(m_listeners, key, m_reads);
}

// Copies the callbacks under the lock and calls them without it, so a callback may itself add or
// destroy a listener without locking the mutex twice.
void InProcessAudioDevices::notify() {
    std::vector<std::function<void()>> callbacks;
    {
        const std::lock_guard lock(m_listeners->mutex);
        for (const auto& [key, callback] : m_listeners->callbacks) {
            callbacks.push_back(callback);
        }
    }
    for (const auto& callback : callbacks) {
        callback();
    }
}

} // namespace orvel
