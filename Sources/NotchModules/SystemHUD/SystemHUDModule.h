#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchModules/CoalescedPasses.h"
#include "NotchModules/SystemHUD/SystemHUDViews.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/Backlight/Backlight.h"
#include "Platform/HotKeys/MediaKeys.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AudioDevices;
class AudioDeviceChangeListener;
class AudioDeviceReader;

// Shows a short indicator in the hint band whenever the output volume, the screen brightness or
// the keyboard illumination changes. The volume is followed through the sound server's change
// notices and needs nothing else; brightness and illumination are seen as media key presses,
// with the level read from the kernel's backlight once the desktop has applied the press (the
// direction alone where no level can be read). When the keys cannot be followed, a notice sits
// in the band row of the expanded notch and the volume keeps working. Off at start.
//
// Nothing is read on the interface thread. The volume is read over the change listener's own
// connection, one read at a time: notices that come while a read is under way cost one more
// read after it, however many they are (dragging a slider sends dozens). Backlight levels are
// read off the thread too; until a press's level arrives, the level last read stands in.
class SystemHUDModule final : public NotchModule {
    Q_OBJECT

public:
    enum class Unavailability { accessibilityDenied, eventTapFailed };
    [[nodiscard]] static QString message(Unavailability reason);

    struct State {
        enum class Kind { unavailable, idle, observing };
        Kind kind = Kind::idle;
        // Meaningful only while unavailable.
        Unavailability reason = Unavailability::eventTapFailed;

        [[nodiscard]] static State idle() { return {}; }
        [[nodiscard]] static State observing() { return {Kind::observing}; }
        [[nodiscard]] static State unavailable(Unavailability why) {
            return {Kind::unavailable, why};
        }
        friend bool operator==(const State& a, const State& b) {
            return a.kind == b.kind && (a.kind != Kind::unavailable || a.reason == b.reason);
        }
    };

    enum class Quantity { volume, brightness, keyboardBacklight };
    [[nodiscard]] static QString title(Quantity quantity);
    // The case name, as event ids carry it.
    [[nodiscard]] static QString caseName(Quantity quantity);
    enum class Trend { up, down, toggled };

    struct Reading {
        Quantity quantity = Quantity::volume;
        // 0 to 1; none when no level was read.
        std::optional<double> level;
        bool isMuted = false;
        // None for volume readings.
        std::optional<Trend> trend;

        friend bool operator==(const Reading&, const Reading&) = default;
    };

    // What the module reads the system through; `audio`, `mediaKeys` and `backlight` are
    // required, and `audio` outlives the module.
    struct Environment {
        // Listened to; its listener's reader reads the volume.
        AudioDevices* audio = nullptr;
        std::shared_ptr<MediaKeySource> mediaKeys;
        std::shared_ptr<Backlight> backlight;
        // Where reads run; the process's pool when empty.
        BackgroundExecutor runDetached;
    };

    static constexpr TimeInterval eventDuration = 1.5;
    // How long after a brightness or illumination key its level is read: the desktop applies the
    // press itself, a moment after the key reaches us.
    static constexpr TimeInterval levelSettleDelay = 0.25;
    static constexpr int order = 70;

    SystemHUDModule(Environment environment, Scheduler& scheduler, QObject* parent = nullptr);
    // Stops listening to the keys and the sound server.
    ~SystemHUDModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override { return QStringLiteral("systemhud"); }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override;
    void deactivate() override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    // What the views show now.
    [[nodiscard]] SystemHUDSnapshot snapshot() const;
    [[nodiscard]] NotchPlacement expandedPlacement() const override;
    [[nodiscard]] int expandedOrder() const override { return order; }

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const std::optional<Reading>& reading() const { return m_reading; }

    // The notice's buttons. On this desktop no permission guards the keys, so asking and the
    // settings do nothing; trying again restarts the key observation.
    void requestAccessibilityPermission() {}
    void openAccessibilitySettings() {}
    void retryMediaKeyObservation();

    // MARK: pure parts
    // None for the volume keys: the volume shows from the sound server.
    [[nodiscard]] static std::optional<Reading> reading(MediaKey key);
    [[nodiscard]] static double clampedLevel(double value);
    [[nodiscard]] static QString symbolName(const Reading& reading);

    // Shows `reading` in the hint band for `eventDuration` after the latest presentation.
    void present(const Reading& reading);
    void present(MediaKey key);

private:
    void startMediaKeyObservation();
    void stopMediaKeyObservation();
    void startAudioObservation();
    void stopAudioObservation();
    using VolumeReading = std::optional<std::pair<QString, Reading>>;

    void handleAudioChange();
    void startVolumeRead();
    void applyVolume(const VolumeReading& current);
    void readBacklightLevels();
    void readSettledLevel(BacklightKind kind, const Reading& shown);
    void setState(const State& state);
    void setReading(const std::optional<Reading>& reading);

    AudioDevices& m_audio;
    std::shared_ptr<MediaKeySource> m_mediaKeys;
    std::shared_ptr<Backlight> m_backlight;
    Scheduler& m_scheduler;
    QString m_displayName;
    State m_state;
    std::optional<Reading> m_reading;
    std::unique_ptr<AudioDeviceChangeListener> m_audioListener;
    std::shared_ptr<AudioDeviceReader> m_audioReader;
    CoalescedPasses m_volumeReads;
    // The output device and volume last seen, to tell a volume change from any other notice.
    VolumeReading m_lastVolume;
    // The levels last read, shown at a press until its own level arrives.
    std::optional<double> m_screenLevel;
    std::optional<double> m_keyboardLevel;
    TaskHandle m_eventClear;
    TaskHandle m_levelRead;
    // Volume reads, and backlight reads (only the latest of which counts), off the thread.
    BackgroundRunner m_volumeRunner;
    BackgroundRunner m_backlightRunner;
};

} // namespace orvel
