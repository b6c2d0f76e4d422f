/*
 * Maps X11 key syms to media keys, and provides a media key source that has no display behind it
 * and is driven by hand. start() keeps the handler, press() calls it and stop() drops it, so the
 * stored handler is itself the listening state.
 */
#include "Platform/HotKeys/MediaKeys.h"

#include "OrvelBase/InterfaceThread.h"

namespace orvel {

std::optional<MediaKey> mediaKeyForKeySym(std::uint32_t keySym) {
    // The XF86 key syms (X11's XF86keysym.h).
    switch (keySym) {
    case 0x1008FF13: // XF86AudioRaiseVolume
        return MediaKey::volumeUp;
    case 0x1008FF11: // XF86AudioLowerVolume
        return MediaKey::volumeDown;
    case 0x1008FF12: // XF86AudioMute
        return MediaKey::mute;
    case 0x1008FF02: // XF86MonBrightnessUp
        return MediaKey::brightnessUp;
    case 0x1008FF03: // XF86MonBrightnessDown
        return MediaKey::brightnessDown;
    case 0x1008FF05: // XF86KbdBrightnessUp
        return MediaKey::keyboardBacklightUp;
    case 0x1008FF06: // XF86KbdBrightnessDown
        return MediaKey::keyboardBacklightDown;
    case 0x1008FF04: // XF86KbdLightOnOff
        return MediaKey::keyboardBacklightToggle;
    default:
        return std::nullopt;
    }
}

std::expected<void, MediaKeyFailure> InProcessMediaKeySource::start(Handler onPress) {
    assertInterfaceThread();
    ++m_startCount;
    // Cleared before the failure check, so a start() that fails also ends an earlier listening.
    // The count rises either way.
    m_handler = {};
    if (m_failure) {
        return std::unexpected(*m_failure);
    }
    m_handler = std::move(onPress);
    return {};
}

void InProcessMediaKeySource::stop() {
    assertInterfaceThread();
    m_handler = {};
}

bool InProcessMediaKeySource::isListening() const {
    assertInterfaceThread();
    return static_cast<bool>(m_handler);
}

bool InProcessMediaKeySource::press(MediaKey key) {
    assertInterfaceThread();
    if (!m_handler) {
        return false;
    }
    // Called through a copy, because the handler may call stop() or start() and so replace
    // m_handler while it runs.
    const Handler handler = m_handler;
    handler(key);
    return true;
}

} // namespace orvel
