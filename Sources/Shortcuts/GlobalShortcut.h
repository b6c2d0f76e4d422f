#pragma once

#include "OrvelCore/AutomationDefinitions.h"
#include "OrvelCore/Coding.h"
#include "Shortcuts/ShortcutAction.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace orvel {

// One key combination: a stored key code (the ANSI layout's virtual key code) and the stored
// modifier mask (Command 0x100, Shift 0x200, Option 0x800, Control 0x1000; Caps Lock 0x400 is
// not a modifier here). On X11 Command is Super and Option is Alt (Platform/HotKeys/KeyCodes.h).
struct GlobalShortcut {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;

    GlobalShortcut() = default;
    GlobalShortcut(std::uint32_t keyCode, std::uint32_t modifiers)
        : keyCode(keyCode)
        , modifiers(modifiers) {}
    explicit GlobalShortcut(const ShortcutBinding& binding)
        : keyCode(binding.keyCode)
        , modifiers(binding.modifiers) {}

    [[nodiscard]] ShortcutBinding binding() const { return {keyCode, modifiers}; }
    // The modifiers held as the desktop writes them, then the key's name ("?" for a key without
    // one), e.g. "Shift+Super+J".
    [[nodiscard]] QString displayString() const;
    // At least one of Command, Shift, Option and Control.
    [[nodiscard]] bool isValid() const;

    // The stored mask of a key event's modifiers: Meta (Super) is Command, Alt is Option;
    // keypad and group-switch flags are dropped.
    [[nodiscard]] static std::uint32_t carbonModifiers(Qt::KeyboardModifiers modifiers);

    friend bool operator==(const GlobalShortcut&, const GlobalShortcut&) = default;
};

std::size_t qHash(const GlobalShortcut& shortcut, std::size_t seed = 0);

// The combination proposed for an action (none for most).
[[nodiscard]] std::optional<GlobalShortcut> suggestedShortcut(ShortcutAction action);

template <> struct Codable<GlobalShortcut> {
    static QJsonValue encode(const GlobalShortcut& shortcut, coding::Encoder& encoder);
    static coding::Decoded<GlobalShortcut> decode(const QJsonValue& json,
                                                  const coding::CodingPath& path);
};

} // namespace orvel
