/*
 * Turns a meeting action into the key that the desktop client binds to it, with Alt held, as a
 * fixed lookup without state.
 */
#include "MeetingControl/MeetingKeystrokes.h"

namespace orvel {

namespace {

// ANSI virtual key codes (Platform/HotKeys/KeyCodes.h).
constexpr std::uint16_t keyA = 0x00;
constexpr std::uint16_t keyV = 0x09;
constexpr std::uint16_t keyQ = 0x0C;

} // namespace

Keystroke zoomKeystroke(MeetingKeyAction action) {
    switch (action) {
    case MeetingKeyAction::toggleMute:
        return {keyA, Keystroke::optionFlag};
    case MeetingKeyAction::toggleVideo:
        return {keyV, Keystroke::optionFlag};
    case MeetingKeyAction::leave:
        return {keyQ, Keystroke::optionFlag};
    }
    // Reached only by a value outside the three enumerators, which yields a default-constructed
    // keystroke.
    return {};
}

} // namespace orvel
