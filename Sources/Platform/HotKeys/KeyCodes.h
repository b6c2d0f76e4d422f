#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The one table between the stored key numbers and X11. Stored bindings keep the virtual key
// codes of the ANSI keyboard layout and the Carbon modifier mask that the settings have always
// held, so exported settings stay valid; global hot keys, synthetic keystrokes and the key
// recorder translate through here.
namespace orvel::keycodes {

// The stored modifier mask.
inline constexpr std::uint32_t commandModifier = 0x100;
inline constexpr std::uint32_t shiftModifier = 0x200;
inline constexpr std::uint32_t capsLockModifier = 0x400;
inline constexpr std::uint32_t optionModifier = 0x800;
inline constexpr std::uint32_t controlModifier = 0x1000;
// Command, Shift, Option and Control: the modifiers a shortcut needs at least one of.
inline constexpr std::uint32_t shortcutModifiers =
    commandModifier | shiftModifier | optionModifier | controlModifier;

// The X11 modifier masks (core protocol): Command is Super (Mod4), Option is Alt (Mod1).
inline constexpr std::uint16_t x11Shift = 0x0001;
inline constexpr std::uint16_t x11Lock = 0x0002;
inline constexpr std::uint16_t x11Control = 0x0004;
inline constexpr std::uint16_t x11Alt = 0x0008;   // Mod1
inline constexpr std::uint16_t x11Super = 0x0040; // Mod4

// The key syms of the modifier keys pressed for a synthetic keystroke.
inline constexpr std::uint32_t shiftKeySym = 0xffe1;   // Shift_L
inline constexpr std::uint32_t controlKeySym = 0xffe3; // Control_L
inline constexpr std::uint32_t altKeySym = 0xffe9;     // Alt_L
inline constexpr std::uint32_t superKeySym = 0xffeb;   // Super_L
inline constexpr std::uint32_t numLockKeySym = 0xff7f; // Num_Lock

// A key the table does not hold (ş, ğ, ı on a Turkish keyboard, Home, F13…) is stored as its X
// key sym with this bit set: key syms use at most 29 bits, and the table's codes stay as they
// were, so earlier bindings keep their meaning.
inline constexpr std::uint32_t keySymKeyCodeFlag = 0x40000000;
inline constexpr std::uint32_t keySymMask = 0x1fffffff;

// The X11 key sym of a stored key code: the table's, or the one a key sym code carries; none
// for a code that is neither.
[[nodiscard]] std::optional<std::uint32_t> keySym(std::uint32_t keyCode);
// The stored key code of an X11 key sym (letters in either case); none when the table has none.
[[nodiscard]] std::optional<std::uint32_t> keyCode(std::uint32_t keySym);
// The code a recorded key is stored as: the table's code where it has one (letters in either
// case), else the key sym with keySymKeyCodeFlag; none for no key sym and for modifier and lock
// keys, which are never a shortcut's key.
[[nodiscard]] std::optional<std::uint32_t> storedKeyCode(std::uint32_t keySym);
// The X11 modifier mask of a stored mask; Caps Lock and unknown bits are dropped.
[[nodiscard]] std::uint16_t x11Modifiers(std::uint32_t storedModifiers);
// The stored mask of an X11 modifier state; Lock, NumLock and the other Mod bits are dropped.
[[nodiscard]] std::uint32_t storedModifiers(std::uint16_t x11State);
// The key and modifiers as one Qt key combination (Qt::Key | Qt::KeyboardModifier, as
// QKeySequence holds it), the form KDE's shortcut service takes: Command is Meta, Option Alt.
// Letters are named upper case, as Qt names keys; none for a code without a key sym.
[[nodiscard]] std::optional<int> qtKeyCombination(std::uint32_t keyCode, std::uint32_t modifiers);
// The combination as GNOME writes accelerators: "<Shift><Control><Alt><Super>" (those held) and
// the key sym's name, e.g. "<Shift><Super>j"; none for a code without a key sym.
[[nodiscard]] std::optional<QString> gnomeAccelerator(std::uint32_t keyCode,
                                                      std::uint32_t modifiers);
// The combination as the desktop portal's global shortcuts take a preferred trigger: the
// modifiers held as "CTRL+ALT+SHIFT+LOGO+" and the key sym's name, e.g. "SHIFT+LOGO+j"; none for a
// code without a key sym.
[[nodiscard]] std::optional<QString> portalTrigger(std::uint32_t keyCode, std::uint32_t modifiers);
// The modifiers of a stored mask as Linux desktops write them before a key's name, in their
// order: "Shift+Ctrl+Alt+Super+" (those held), empty for none. Command is the logo key, Super.
[[nodiscard]] QString modifierLabel(std::uint32_t storedModifiers);

} // namespace orvel::keycodes
