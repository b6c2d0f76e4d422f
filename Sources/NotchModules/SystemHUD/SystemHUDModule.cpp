/*
 * Turns volume changes and media key presses into one current reading, which the views draw
 * through `snapshot()`, and a pending event that raises the hint band for a while. Volume runs
 * from the change listener through coalesced background reads to `applyVolume`. Brightness and
 * keyboard light run from a key press to a provisional reading and, after a settling delay, to a
 * backlight read that completes it. Both paths write `m_reading`, so the latest presentation wins
 * and a late backlight answer is compared with it before it shows.
 */
#include "NotchModules/SystemHUD/SystemHUDModule.h"

#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/HotKeys/MediaKeys.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// The default output's name and volume reading; none when it cannot be read. Off the interface
// thread: it waits for the sound server.
std::optional<std::pair<QString, SystemHUDModule::Reading>> readVolume(AudioDeviceReader* reader) {
    // No reader is held before observation starts or after it stops; `applyVolume` ignores the
    // empty answer.
    if (reader == nullptr) {
        return std::nullopt;
    }
    const std::optional<AudioDeviceState> device = reader->defaultDevice(AudioScope::output);
    // With no channels `max_element` would return the end iterator, which must not be
    // dereferenced.
    if (!device || device->channelVolumes.empty()) {
        return std::nullopt;
    }
    // One level stands for all channels: 0.3 on the left and 0.5 on the right read as 0.5.
    const double loudest =
        *std::max_element(device->channelVolumes.begin(), device->channelVolumes.end());
    return std::pair{device->name, SystemHUDModule::Reading{SystemHUDModule::Quantity::volume,
                                                            SystemHUDModule::clampedLevel(loudest),
                                                            device->isMuted,
                                                            {}}};
}

} // namespace

QString SystemHUDModule::message(Unavailability reason) {
    switch (reason) {
    case Unavailability::accessibilityDenied:
        return localized(
            module, QStringLiteral("Masaüstü parlaklık ve klavye aydınlatması tuşlarını Orvel'a "
                                   "göstermiyor; bu tuşlar yalnızca X11 oturumunda izlenebilir. "
                                   "Ses seviyesi bunlar olmadan da çalışır."));
    case Unavailability::eventTapFailed:
        return localized(
            module,
            QStringLiteral("Medya tuşları dinlenemedi. Ses seviyesi çalışmaya devam ediyor."));
    }
    return {};
}

QString SystemHUDModule::title(Quantity quantity) {
    switch (quantity) {
    case Quantity::volume:
        return localized(module, QStringLiteral("Ses"));
    case Quantity::brightness:
        return localized(module, QStringLiteral("Parlaklık"));
    case Quantity::keyboardBacklight:
        return localized(module, QStringLiteral("Klavye ışığı"));
    }
    return {};
}

// Goes into the event id built by `present`, so unlike `title` it must stay the same in every
// language.
QString SystemHUDModule::caseName(Quantity quantity) {
    switch (quantity) {
    case Quantity::volume:
        return QStringLiteral("volume");
    case Quantity::brightness:
        return QStringLiteral("brightness");
    case Quantity::keyboardBacklight:
        return QStringLiteral("keyboardBacklight");
    }
    return {};
}

// Dereferences `audio` at once, so it must not be null. `runDetached` is passed without a move
// because both runners take it. Nothing is observed until `activate()`.
SystemHUDModule::SystemHUDModule(Environment environment, Scheduler& scheduler, QObject* parent)
    : NotchModule(false, parent)
    , m_audio(*environment.audio)
    , m_mediaKeys(std::move(environment.mediaKeys))
    , m_backlight(std::move(environment.backlight))
    , m_scheduler(scheduler)
    , m_displayName(localized(module, QStringLiteral("Sistem göstergesi")))
    , m_volumeReads([this] { startVolumeRead(); })
    , m_volumeRunner(scheduler, environment.runDetached)
    , m_backlightRunner(scheduler, environment.runDetached) {}

// The key source is shared and can outlive the module, so letting go of the pointer alone need not
// end its observation.
SystemHUDModule::~SystemHUDModule() {
    stopMediaKeyObservation();
    stopAudioObservation();
}

// Volume starts first and does not depend on the keys: a failed key start only sets the
// unavailable state. The backlight read fills the remembered levels, so that the first press can
// already show a bar.
void SystemHUDModule::activate() {
    startAudioObservation();
    startMediaKeyObservation();
    readBacklightLevels();
}

void SystemHUDModule::deactivate() {
    stopMediaKeyObservation();
    stopAudioObservation();
    m_eventClear.cancel();
    // Both steps are needed: the cancel drops a read still waiting out its delay, and superseding
    // drops the answer of one already running, which would otherwise refill the levels cleared
    // below.
    m_levelRead.cancel();
    m_backlightRunner.supersede();
    m_screenLevel.reset();
    m_keyboardLevel.reset();
    setState(State::idle());
    setReading(std::nullopt);
    setPendingEvent(std::nullopt);
}

// Only the notice about the keys needs room in the expanded notch; readings appear in the hint
// band alone.
NotchPlacement SystemHUDModule::expandedPlacement() const {
    return m_state.kind == State::Kind::unavailable ? NotchPlacement::band : NotchPlacement::none;
}

// The state is left alone between the two steps, so a retry that fails for the same reason changes
// nothing and notifies nobody.
void SystemHUDModule::retryMediaKeyObservation() {
    stopMediaKeyObservation();
    startMediaKeyObservation();
}

// MARK: keys

void SystemHUDModule::startMediaKeyObservation() {
    // The callback is held by the shared key source; the guarded pointer turns null with the
    // module, so a late key does nothing.
    QPointer<SystemHUDModule> self(this);
    const auto started = m_mediaKeys->start([self](MediaKey key) {
        if (self) {
            self->present(key);
        }
    });
    if (!started) {
        // Any failure other than a refused permission is reported as `eventTapFailed`.
        setState(State::unavailable(started.error() == MediaKeyFailure::notPermitted
                                        ? Unavailability::accessibilityDenied
                                        : Unavailability::eventTapFailed));
        return;
    }
    setState(State::observing());
}

void SystemHUDModule::stopMediaKeyObservation() {
    m_mediaKeys->stop();
}

// Leaves the level empty for `present(MediaKey)` to fill in; the trend is what can be shown if no
// level is known.
std::optional<SystemHUDModule::Reading> SystemHUDModule::reading(MediaKey key) {
    switch (key) {
    case MediaKey::volumeUp:
    case MediaKey::volumeDown:
    case MediaKey::mute:
        return std::nullopt;
    case MediaKey::brightnessUp:
        return Reading{Quantity::brightness, std::nullopt, false, Trend::up};
    case MediaKey::brightnessDown:
        return Reading{Quantity::brightness, std::nullopt, false, Trend::down};
    case MediaKey::keyboardBacklightUp:
        return Reading{Quantity::keyboardBacklight, std::nullopt, false, Trend::up};
    case MediaKey::keyboardBacklightDown:
        return Reading{Quantity::keyboardBacklight, std::nullopt, false, Trend::down};
    case MediaKey::keyboardBacklightToggle:
        return Reading{Quantity::keyboardBacklight, std::nullopt, false, Trend::toggled};
    }
    return std::nullopt;
}

void SystemHUDModule::present(MediaKey key) {
    auto shown = reading(key);
    if (!shown) {
        return;
    }
    // Volume keys have returned by now, so whatever is not brightness is the keyboard light.
    const BacklightKind kind =
        shown->quantity == Quantity::brightness ? BacklightKind::screen : BacklightKind::keyboard;
    // The level last read shows at once (so the band keeps its bar), the level after the press
    // once the desktop has applied it. A held key re-arms the wait: one read when it settles.
    shown->level = kind == BacklightKind::screen ? m_screenLevel : m_keyboardLevel;
    present(*shown);
    // The copy of `shown` identifies this press later. With the screen last read at 0.5, a press
    // up shows 0.5 at once; if the read after the delay gives 0.6 and the reading is still the
    // same, 0.6 replaces it.
    m_levelRead = m_scheduler.after(
        levelSettleDelay, [this, kind, shown = *shown] { readSettledLevel(kind, shown); });
}

void SystemHUDModule::readBacklightLevels() {
    // The job captures its own shared pointer and not `this`, so the backlight stays alive on the
    // worker even if the module goes.
    auto backlight = m_backlight;
    m_backlightRunner.runLatest(
        [backlight] {
            return std::pair{backlight->level(BacklightKind::screen),
                             backlight->level(BacklightKind::keyboard)};
        },
        [this](const std::pair<std::optional<double>, std::optional<double>>& levels) {
            // Keeps "no level" apart from 0: an unreadable backlight must not show as an empty
            // bar.
            const auto clamp = [](std::optional<double> level) {
                return level ? std::optional<double>(clampedLevel(*level)) : std::nullopt;
            };
            m_screenLevel = clamp(levels.first);
            m_keyboardLevel = clamp(levels.second);
        });
}

void SystemHUDModule::readSettledLevel(BacklightKind kind, const Reading& shown) {
    // Only while the band still shows this press; a later reading has replaced it otherwise.
    if (m_reading != shown) {
        return;
    }
    auto backlight = m_backlight;
    m_backlightRunner.runLatest([backlight, kind] { return backlight->level(kind); },
                                [this, kind, shown](std::optional<double> level) {
                                    // The remembered level follows the answer even when the read
                                    // failed; the next press then shows title and direction
                                    // instead of an outdated bar.
                                    if (level) {
                                        level = clampedLevel(*level);
                                    }
                                    (kind == BacklightKind::screen ? m_screenLevel
                                                                   : m_keyboardLevel) = level;
                                    // Checked a second time because another reading may have been
                                    // presented while the read ran.
                                    if (!level || m_reading != shown) {
                                        return;
                                    }
                                    Reading settled = shown;
                                    settled.level = level;
                                    // Sets the reading without `present`, so the bar moves but the
                                    // band's time does not start over.
                                    setReading(settled);
                                });
}

void SystemHUDModule::present(const Reading& reading) {
    setReading(reading);
    // The id carries the quantity and not the direction, so up and down presses of one kind raise
    // equal events.
    const NotchEvent event{QStringLiteral("systemhud.") + caseName(reading.quantity),
                           NotchPriority::system, eventDuration};
    // Every presentation is shown anew, also one equal to the event pending: withdrawn and
    // raised again, so the host restarts the band's time.
    if (pendingEvent() == event) {
        setPendingEvent(std::nullopt);
    }
    setPendingEvent(event);
    // Replaces the clear armed by the previous presentation, so the time counts from the latest
    // one. Only the event is withdrawn; `m_reading` keeps its value.
    m_eventClear =
        m_scheduler.schedule(eventDuration, 0.1, [this] { setPendingEvent(std::nullopt); });
}

// MARK: volume

void SystemHUDModule::startAudioObservation() {
    // A second activation keeps the running listener and does not ask for another first reading.
    if (m_audioListener) {
        return;
    }
    QPointer<SystemHUDModule> self(this);
    m_audioListener = m_audio.listenForChanges(m_scheduler, [self] {
        if (self) {
            self->handleAudioChange();
        }
    });
    // Must be set before the request below, because a read captures the reader at the moment it
    // starts.
    m_audioReader = m_audioListener->reader();
    // The current volume is known from the start, silently: the first reading only sets it.
    m_volumeReads.request();
}

void SystemHUDModule::stopAudioObservation() {
    m_audioListener.reset();
    m_audioReader.reset();
    // A read under way finishes unobserved.
    m_volumeRunner.supersede();
    // A superseded read never reaches `finished()`, so the pass has to be reset here or it would
    // still count as under way at the next activation.
    m_volumeReads.reset();
    // Forgetting the last volume makes the first reading after a restart silent again.
    m_lastVolume.reset();
}

void SystemHUDModule::handleAudioChange() {
    // A notice arriving after observation stopped must not start a read.
    if (m_audioListener) {
        m_volumeReads.request();
    }
}

void SystemHUDModule::startVolumeRead() {
    // The captured shared pointer keeps the reader alive while the job runs, even if observation
    // stops meanwhile.
    m_volumeRunner.run([reader = m_audioReader] { return readVolume(reader.get()); },
                       [this](const VolumeReading& current) {
                           applyVolume(current);
                           // Called after a failed read too, since otherwise notices that came
                           // meanwhile would never get their read.
                           m_volumeReads.finished();
                       });
}

void SystemHUDModule::applyVolume(const VolumeReading& current) {
    // A failed read leaves the last volume in place, so the next good one is compared with the
    // last good one.
    if (!current) {
        return;
    }
    // Stores the new value before any return below, so each good reading becomes the base for the
    // next comparison.
    const auto previous = std::exchange(m_lastVolume, current);
    // The sound server reports every device's changes; only the default output's volume or
    // mute shows. The first reading, and a new default output device, update the reading
    // without a band.
    if (!previous || previous->first != current->first) {
        // A silent update must not replace a brightness or keyboard light reading that may be on
        // show.
        if (!m_reading || m_reading->quantity == Quantity::volume) {
            setReading(current->second);
        }
        return;
    }
    // Compares level and mute: 0.4 becoming muted at 0.4 shows a band, a repeated 0.4 does not.
    // Levels are already clamped, so a change from 1.2 to 1.3 is 1 both times and stays silent.
    if (previous->second != current->second) {
        present(current->second);
    }
}

// MARK: values

double SystemHUDModule::clampedLevel(double value) {
    // Written as a negation so that NaN, for which every comparison is false, also gives 0. So
    // -0.2 becomes 0, and 1.3 becomes 1 below.
    if (!(value > 0)) {
        return 0;
    }
    return std::min(value, 1.0);
}

QString SystemHUDModule::symbolName(const Reading& reading) {
    switch (reading.quantity) {
    case Quantity::volume:
        // Mute is tested before the level, because a muted output keeps its level in the reading.
        if (reading.isMuted) {
            return QStringLiteral("speaker.slash.fill");
        }
        // Each bound belongs to the step above it: 0.33 gives one wave, 0.34 two and 0.67 three. A
        // missing level counts as silent.
        if (!reading.level || *reading.level < 0.01) {
            return QStringLiteral("speaker.fill");
        }
        if (*reading.level < 0.34) {
            return QStringLiteral("speaker.wave.1.fill");
        }
        if (*reading.level < 0.67) {
            return QStringLiteral("speaker.wave.2.fill");
        }
        return QStringLiteral("speaker.wave.3.fill");
    case Quantity::brightness:
        // A toggle or a missing trend takes the same symbol as up.
        return reading.trend == Trend::down ? QStringLiteral("sun.min.fill")
                                            : QStringLiteral("sun.max.fill");
    case Quantity::keyboardBacklight:
        return reading.trend == Trend::down ? QStringLiteral("keyboard")
                                            : QStringLiteral("keyboard.badge.ellipsis");
    }
    return {};
}

void SystemHUDModule::setState(const State& state) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    notifyChanged();
}

// An equal reading notifies nobody; `present` still restarts the band, as it raises the event
// separately.
void SystemHUDModule::setReading(const std::optional<Reading>& reading) {
    if (reading == m_reading) {
        return;
    }
    m_reading = reading;
    notifyChanged();
}

// MARK: views

SystemHUDSnapshot SystemHUDModule::snapshot() const {
    SystemHUDSnapshot snapshot;
    if (m_reading) {
        SystemHUDSnapshot::Reading shown;
        shown.symbolName = symbolName(*m_reading);
        // A known level is shown alone as a bar; title and direction symbol stand in only when
        // there is none.
        if (m_reading->level) {
            // Muting empties the bar only here; the reading keeps the real level, so unmuting at
            // 0.4 shows 0.4 again.
            shown.level = m_reading->isMuted ? 0 : *m_reading->level;
        } else {
            shown.title = title(m_reading->quantity);
            if (m_reading->trend) {
                shown.trendSymbol = *m_reading->trend == Trend::up ? QStringLiteral("arrow.up")
                                    : *m_reading->trend == Trend::down
                                        ? QStringLiteral("arrow.down")
                                        : QStringLiteral("power");
            }
        }
        snapshot.reading = shown;
    }
    if (m_state.kind == State::Kind::unavailable) {
        snapshot.unavailable = message(m_state.reason);
        snapshot.offersPermission = m_state.reason == Unavailability::accessibilityDenied;
    }
    return snapshot;
}

QWidget* SystemHUDModule::eventView(QWidget* parent) {
    return following(new SystemHUDEventView(snapshot(), parent), [this] { return snapshot(); });
}

QWidget* SystemHUDModule::expandedView(QWidget* parent) {
    // Wraps a member function as a button callback that does nothing once the module is gone, as
    // the view may outlive it.
    const auto act = [self = QPointer(this)](void (SystemHUDModule::*action)()) {
        return [self, action] {
            if (self) {
                (self.data()->*action)();
            }
        };
    };
    // The three actions are matched by position, so their order must stay that of the view's
    // action struct.
    auto* view = new SystemHUDExpandedView(snapshot(),
                                           {act(&SystemHUDModule::requestAccessibilityPermission),
                                            act(&SystemHUDModule::openAccessibilitySettings),
                                            act(&SystemHUDModule::retryMediaKeyObservation)},
                                           parent);
    return following(view, [this] { return snapshot(); });
}

} // namespace orvel
