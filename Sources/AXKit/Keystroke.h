#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

// One key press with its modifier flags: a stored key code (the ANSI layout's virtual key code,
// Platform/HotKeys/KeyCodes.h) and the event-flag mask of the modifiers held.
struct Keystroke {
    // The modifier flags.
    static constexpr std::uint64_t commandFlag = 0x100000;
    static constexpr std::uint64_t shiftFlag = 0x20000;
    static constexpr std::uint64_t controlFlag = 0x40000;
    static constexpr std::uint64_t optionFlag = 0x80000;

    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlags = 0;

    // The shortcuts sent to other applications.
    static const Keystroke zoomToggleMute;   // Command+Shift+A
    static const Keystroke zoomToggleVideo;  // Command+Shift+V
    static const Keystroke closeWindow;      // Command+W
    static const Keystroke paste;            // Command+V
    static const Keystroke meetToggleVideo;  // Command+E
    static const Keystroke teamsToggleVideo; // Command+Shift+O

    friend constexpr bool operator==(const Keystroke&, const Keystroke&) = default;
};

std::size_t qHash(const Keystroke& keystroke, std::size_t seed = 0);

} // namespace orvel
