#include "Platform/AudioDevices/InProcessAudioDevices.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvel {

struct InProcessAudioDevices::Listeners {
    std::mutex mutex;
    std::map<int, std::function<void()>> callbacks;
    int nextKey = 0;
};

class InProcessAudioDevices::Listener final : public AudioDeviceChangeListener {
public:
    Listener(std::shared_ptr<Listeners> listeners, int key)
        : m_listeners(std::move(listeners))
        , m_key(key) {}
    ~Listener() override {
        const std::lock_guard lock(m_listeners->mutex);
        m_listeners->callbacks.erase(m_key);
    }

private:
    std::shared_ptr<Listeners> m_listeners;
    int m_key;
};

InProcessAudioDevices::InProcessAudioDevices()
    : m_listeners(std::make_shared<Listeners>()) {}

InProcessAudioDevices::~InProcessAudioDevices() = default;

void InProcessAudioDevices::setDevice(AudioScope scope, std::optional<AudioDeviceState> device) {
    {
        const std::lock_guard lock(m_mutex);
        auto& current = scope == AudioScope::input ? m_input : m_output;
        if (current == device) {
            return;
        }
        current = std::move(device);
    }
    notify();
}

std::optional<AudioDeviceState> InProcessAudioDevices::device(AudioScope scope) const {
    const std::lock_guard lock(m_mutex);
    return scope == AudioScope::input ? m_input : m_output;
}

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
        if (!device || m_refusesWrites || device->channelVolumes.empty()) {
            return false;
        }
        ++m_writeCount;
        const double target = std::isfinite(volume) ? std::max(volume, 0.0) : 0.0;
        auto& channels = device->channelVolumes;
        const auto before = channels;
        const double loudest = *std::max_element(channels.begin(), channels.end());
        for (double& channel : channels) {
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

std::unique_ptr<AudioDeviceChangeListener>
InProcessAudioDevices::listenForChanges(Scheduler&, std::function<void()> onChange) {
    const std::lock_guard lock(m_listeners->mutex);
    const int key = m_listeners->nextKey++;
    m_listeners->callbacks.emplace(key, std::move(onChange));
    return std::make_unique<Listener>(m_listeners, key);
}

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
