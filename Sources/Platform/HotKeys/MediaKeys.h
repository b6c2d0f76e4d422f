#pragma once

#include <QObject>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace orvel {

// The keyboard's media keys that change what the system shows: volume, screen brightness and
// keyboard illumination.
enum class MediaKey {
    volumeUp,
    volumeDown,
    mute,
    brightnessUp,
    brightnessDown,
    keyboardBacklightUp,
    keyboardBacklightDown,
    keyboardBacklightToggle,
};

// The media key an X11 key sym stands for (XF86AudioRaiseVolume and friends); none for any other.
[[nodiscard]] std::optional<MediaKey> mediaKeyForKeySym(std::uint32_t keySym);

// Why media keys cannot be followed.
enum class MediaKeyFailure {
    // The desktop does not let this process see other applications' keys.
    notPermitted,
    // No display connection, or the display server cannot report raw key presses.
    unavailable,
};

// Presses of the media keys anywhere on the desktop, seen without taking them from whoever
// handles them (the desktop still changes the volume or the brightness). Interface thread only;
// presses (auto-repeated ones too) are delivered there. An object that is destroyed stops first.
class MediaKeySource {
public:
    using Handler = std::function<void(MediaKey)>;

    virtual ~MediaKeySource() = default;

    // Begins delivering presses to `onPress`, replacing an earlier listening.
    virtual std::expected<void, MediaKeyFailure> start(Handler onPress) = 0;
    // Nothing arrives after this; nothing happens when not listening.
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isListening() const = 0;
};

// The fake tests drive: a chosen failure, and presses made by hand.
class InProcessMediaKeySource final : public MediaKeySource {
public:
    std::expected<void, MediaKeyFailure> start(Handler onPress) override;
    void stop() override;
    [[nodiscard]] bool isListening() const override;

    // The failure the next start() answers with; none lets it succeed.
    void setFailure(std::optional<MediaKeyFailure> failure) { m_failure = failure; }
    [[nodiscard]] int startCount() const { return m_startCount; }
    // Delivers a press when listening; false otherwise.
    bool press(MediaKey key);

private:
    Handler m_handler;
    std::optional<MediaKeyFailure> m_failure;
    int m_startCount = 0;
};

} // namespace orvel
