/*
 * Reads and changes the default devices by sending libpulse requests over a Session and waiting
 * for each answer. The callbacks write into a structure on the waiting function's stack, handed
 * over as userdata, and the function uses it after await() reports success. Device calls connect
 * anew, look up the default device's name, read that device and, for a write, send the change to
 * it by name. captureStreams() instead keeps its Session between calls under a mutex, with
 * m_capturePause deciding when a new connection may be tried.
 */
#include "Platform/AudioDevices/PulseAudioDevices.h"

#include "Platform/AudioDevices/PulseChangeListener.h"
#include "Platform/AudioDevices/PulseDeviceState.h"
#include "Platform/AudioDevices/PulseSession.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace orvel {

namespace {

// What the server says about one device, whichever kind it is.
struct DeviceReading {
    AudioDeviceState state;
    // Kept per channel, next to the state that callers get, because a volume change has to start
    // from the channels' current values.
    pa_cvolume volume{};
    bool found = false;
};

// A template because libpulse describes sinks and sources with two unrelated structs that share
// these field names. Only the running test differs, so the caller makes it.
template <typename Info> void fill(DeviceReading& reading, const Info* info, bool running) {
    reading.found = true;
    reading.volume = info->volume;
    reading.state = pulse::deviceState(*info, running);
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    // libpulse calls once per device with `eol` 0, then once more with a nonzero `eol` and no
    // device at the end or on an error. That last call is skipped, so `found` stays false when no
    // device was reported.
    if (eol == 0 && info != nullptr) {
        fill(*static_cast<DeviceReading*>(userdata), info, info->state == PA_SINK_RUNNING);
    }
}

void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    if (eol == 0 && info != nullptr) {
        fill(*static_cast<DeviceReading*>(userdata), info, info->state == PA_SOURCE_RUNNING);
    }
}

// Copies of the names, as libpulse's own strings are valid only during the callback.
struct DefaultNames {
    QByteArray sink;
    QByteArray source;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* names = static_cast<DefaultNames*>(userdata);
    if (info != nullptr) {
        names->sink = QByteArray(info->default_sink_name != nullptr ? info->default_sink_name : "");
        names->source =
            QByteArray(info->default_source_name != nullptr ? info->default_source_name : "");
    }
}

void onSuccess(pa_context*, int success, void* userdata) {
    *static_cast<bool*>(userdata) = success != 0;
}

// Reads the scope's default device within the session's deadline.
std::optional<DeviceReading> readDefault(pulse::Session& session, AudioScope scope) {
    // Two requests in turn: the second needs the name that the first one brings. An empty name
    // means that the server has no default for this scope.
    DefaultNames names;
    if (!session.await(pa_context_get_server_info(session.context(), onServerInfo, &names))) {
        return std::nullopt;
    }
    const QByteArray& name = scope == AudioScope::output ? names.sink : names.source;
    if (name.isEmpty()) {
        return std::nullopt;
    }
    DeviceReading reading;
    pa_operation* operation =
        scope == AudioScope::output
            ? pa_context_get_sink_info_by_name(session.context(), name.constData(), onSinkInfo,
                                               &reading)
            : pa_context_get_source_info_by_name(session.context(), name.constData(), onSourceInfo,
                                                 &reading);
    // An answered request may still have brought no device, for instance when it disappeared
    // between the two requests, so `found` is tested too.
    if (!session.await(operation) || !reading.found) {
        return std::nullopt;
    }
    return reading;
}

// Maps 1.0 to PA_VOLUME_NORM (65536), so 0.5 becomes 32768 and 1.5 becomes 98304. Zero, negative,
// infinite and NaN values all give PA_VOLUME_MUTED.
pa_volume_t toPulseVolume(double scalar) {
    if (!std::isfinite(scalar) || scalar <= 0) {
        return PA_VOLUME_MUTED;
    }
    const double raw = std::round(scalar * PA_VOLUME_NORM);
    // Limited while still a double, since converting a value too large for the integer type would
    // be undefined.
    return static_cast<pa_volume_t>(std::min(raw, static_cast<double>(PA_VOLUME_MAX)));
}

struct CaptureListing {
    std::vector<CaptureStream> streams;
    std::vector<std::uint32_t> sourceIndices; // of each stream, parallel to `streams`
    std::set<std::uint32_t> monitorSources;
};

// The process ID travels as text in the stream's properties. A missing property or one that is not
// a whole number gives nullopt, and the stream is still listed.
std::optional<qint64> processIDIn(const pa_proplist* properties) {
    const char* text = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    if (text == nullptr) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = QByteArray(text).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
    if (eol != 0 || info == nullptr) {
        return;
    }
    auto* listing = static_cast<CaptureListing*>(userdata);
    // `readsMonitor` starts as false; listCaptureStreams() fills it in once the sources are known.
    // Both lists must grow together here, as they are matched by position.
    listing->streams.push_back(
        CaptureStream{processIDIn(info->proplist), info->corked != 0, false});
    listing->sourceIndices.push_back(info->source);
}

void onSourceForMonitor(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    // Only a monitor source, which carries what a sink is playing, names a sink here; a microphone
    // has PA_INVALID_INDEX.
    if (eol == 0 && info != nullptr && info->monitor_of_sink != PA_INVALID_INDEX) {
        static_cast<CaptureListing*>(userdata)->monitorSources.insert(info->index);
    }
}

std::optional<std::vector<CaptureStream>> listCaptureStreams(pulse::Session& session) {
    CaptureListing listing;
    // A stream gives only the index of its source, so the sources are listed as well to learn
    // which are monitors. If either listing fails there is no result, rather than streams with an
    // unsettled `readsMonitor`.
    if (!session.await(
            pa_context_get_source_output_info_list(session.context(), onSourceOutput, &listing)) ||
        !session.await(
            pa_context_get_source_info_list(session.context(), onSourceForMonitor, &listing))) {
        return std::nullopt;
    }
    // With streams on sources 3 and 5 and 5 as the only monitor, the second stream alone is
    // marked.
    for (std::size_t index = 0; index < listing.streams.size(); ++index) {
        listing.streams[index].readsMonitor =
            listing.monitorSources.contains(listing.sourceIndices[index]);
    }
    return listing.streams;
}

} // namespace

PulseAudioDevices::PulseAudioDevices(std::chrono::milliseconds budget)
    : m_budget(budget) {}

std::optional<AudioDeviceState> PulseAudioDevices::defaultDevice(AudioScope scope) {
    auto session = pulse::Session::connect(m_budget);
    if (!session) {
        return std::nullopt;
    }
    auto reading = readDefault(*session, scope);
    if (!reading) {
        return std::nullopt;
    }
    return reading->state;
}

bool PulseAudioDevices::setDefaultDeviceMuted(AudioScope scope, bool muted) {
    auto session = pulse::Session::connect(m_budget);
    if (!session) {
        return false;
    }
    const auto reading = readDefault(*session, scope);
    if (!reading) {
        return false;
    }
    // The change goes to the device just read, by name, so it does not move to another one if the
    // default changes in between.
    const QByteArray name = reading->state.name.toUtf8();
    bool succeeded = false;
    pa_operation* operation =
        scope == AudioScope::output
            ? pa_context_set_sink_mute_by_name(session->context(), name.constData(), muted,
                                               onSuccess, &succeeded)
            : pa_context_set_source_mute_by_name(session->context(), name.constData(), muted,
                                                 onSuccess, &succeeded);
    // Both are needed: the request must be answered in time, and the server's answer must be that
    // it made the change.
    return session->await(operation) && succeeded;
}

bool PulseAudioDevices::setDefaultDeviceVolume(AudioScope scope, double volume) {
    auto session = pulse::Session::connect(m_budget);
    if (!session) {
        return false;
    }
    const auto reading = readDefault(*session, scope);
    // Without channels there is no volume to set.
    if (!reading || reading->volume.channels == 0) {
        return false;
    }
    pa_cvolume target = reading->volume;
    // Scaling keeps the ratio between the channels; a silent device gets every channel set.
    if (pa_cvolume_max(&target) == PA_VOLUME_MUTED) {
        pa_cvolume_set(&target, target.channels, toPulseVolume(volume));
    } else {
        // Brings the loudest channel to the wanted volume and the others along with it: channels
        // at 65536 and 32768 with a `volume` of 0.5 become 32768 and 16384.
        pa_cvolume_scale(&target, toPulseVolume(volume));
    }
    const QByteArray name = reading->state.name.toUtf8();
    bool succeeded = false;
    pa_operation* operation =
        scope == AudioScope::output
            ? pa_context_set_sink_volume_by_name(session->context(), name.constData(), &target,
                                                 onSuccess, &succeeded)
            : pa_context_set_source_volume_by_name(session->context(), name.constData(), &target,
                                                   onSuccess, &succeeded);
    return session->await(operation) && succeeded;
}

std::optional<std::vector<CaptureStream>> PulseAudioDevices::captureStreams() {
    // Held for the whole call, waiting included, so concurrent callers take turns on the one kept
    // connection. The device calls use their own connections and do not take it.
    const std::scoped_lock lock(m_captureMutex);
    // A kept connection may have been dropped by the server since the last call; that shows only
    // when it is used, and then one fresh connection is tried at once.
    for (;;) {
        // Decides whether a failed listing gets a second pass. A kept connection that fails is
        // dropped and the loop runs once more with a new one; a failure on that new one ends the
        // call, so there are at most two passes.
        const bool reused = m_captureSession != nullptr;
        if (reused) {
            // The kept session's deadline dates from an earlier call, so this call needs a new
            // one.
            m_captureSession->renewDeadline(m_budget);
        } else {
            const auto now = pulse::ReconnectPause::Clock::now();
            // During the pause after a failed attempt the call returns at once without trying to
            // connect.
            if (!m_capturePause.mayAttempt(now)) {
                return std::nullopt;
            }
            m_captureSession = pulse::Session::connect(m_budget);
            if (!m_captureSession) {
                m_capturePause.attemptFailed(now);
                return std::nullopt;
            }
            m_capturePause.attemptSucceeded();
        }
        if (auto streams = listCaptureStreams(*m_captureSession)) {
            return streams;
        }
        // Dropped after any failed listing, so a broken connection is not kept for the next call.
        m_captureSession.reset();
        if (!reused) {
            return std::nullopt;
        }
    }
}

std::unique_ptr<AudioDeviceChangeListener>
PulseAudioDevices::listenForChanges(Scheduler& scheduler, std::function<void()> onChange) {
    // The listener opens a connection of its own and retries by itself, so neither m_budget nor
    // the capture session plays a part in it.
    return std::make_unique<pulse::ChangeListener>(scheduler, std::move(onChange));
}

} // namespace orvel
