/*
 * Translates the stored key and modifier numbers into the forms the hot key services take: X11 key
 * syms and masks, Qt key combinations, GNOME accelerators and portal triggers, plus a label for
 * the modifiers. A stored key is either a code from the table or a flagged key sym; keySym
 * resolves both, and the Qt, GNOME and portal forms start from it. storedKeyCode and
 * storedModifiers go the other way, from a key sym and an X11 state to the stored numbers. The
 * functions keep no state, and a key without a translation comes back as an empty optional.
 */
#include "Platform/HotKeys/KeyCodes.h"

#include <QChar>
#include <Qt>

#include <xkbcommon/xkbcommon.h>

#include <utility>

namespace orvel::keycodes {

namespace {

// Virtual key code of the ANSI layout → X11 key sym.
constexpr std::pair<std::uint32_t, std::uint32_t> table[] = {
    // letters (lower-case key syms: the key, not the character Shift would give)
    {0, 'a'},
    {11, 'b'},
    {8, 'c'},
    {2, 'd'},
    {14, 'e'},
    {3, 'f'},
    {5, 'g'},
    {4, 'h'},
    {34, 'i'},
    {38, 'j'},
    {40, 'k'},
    {37, 'l'},
    {46, 'm'},
    {45, 'n'},
    {31, 'o'},
    {35, 'p'},
    {12, 'q'},
    {15, 'r'},
    {1, 's'},
    {17, 't'},
    {32, 'u'},
    {9, 'v'},
    {13, 'w'},
    {7, 'x'},
    {16, 'y'},
    {6, 'z'},
    // digits
    {29, '0'},
    {18, '1'},
    {19, '2'},
    {20, '3'},
    {21, '4'},
    {23, '5'},
    {22, '6'},
    {26, '7'},
    {28, '8'},
    {25, '9'},
    // space, return, escape, tab, delete, forward delete
    {49, ' '},
    {36, 0xff0d},
    {53, 0xff1b},
    {48, 0xff09},
    {51, 0xff08},
    {117, 0xffff},
    // punctuation
    {27, '-'},
    {24, '='},
    {33, '['},
    {30, ']'},
    {41, ';'},
    {39, '\''},
    {43, ','},
    {47, '.'},
    {44, '/'},
    {42, '\\'},
    {50, '`'},
    // arrows: left, right, down, up
    {123, 0xff51},
    {124, 0xff53},
    {125, 0xff54},
    {126, 0xff52},
    // F1 to F12
    {122, 0xffbe},
    {120, 0xffbf},
    {99, 0xffc0},
    {118, 0xffc1},
    {96, 0xffc2},
    {97, 0xffc3},
    {98, 0xffc4},
    {100, 0xffc5},
    {101, 0xffc6},
    {109, 0xffc7},
    {103, 0xffc8},
    {111, 0xffc9},
};

// Key syms whose Qt key is not the character they type.
constexpr std::pair<std::uint32_t, int> qtSpecialKeys[] = {
    {0xff08, Qt::Key_Backspace}, {0xff09, Qt::Key_Tab},    {0xff0d, Qt::Key_Return},
    {0xff13, Qt::Key_Pause},     {0xff1b, Qt::Key_Escape}, {0xff50, Qt::Key_Home},
    {0xff51, Qt::Key_Left},      {0xff52, Qt::Key_Up},     {0xff53, Qt::Key_Right},
    {0xff54, Qt::Key_Down},      {0xff55, Qt::Key_PageUp}, {0xff56, Qt::Key_PageDown},
    {0xff57, Qt::Key_End},       {0xff61, Qt::Key_Print},  {0xff63, Qt::Key_Insert},
    {0xff67, Qt::Key_Menu},      {0xff8d, Qt::Key_Enter},  {0xffff, Qt::Key_Delete},
};

std::optional<int> qtKey(std::uint32_t sym) {
    // The key syms and Qt's constants both run without gaps here, so an offset is enough: 0xffc2
    // is 4 past 0xffbe and gives Qt::Key_F5.
    if (sym >= 0xffbe && sym <= 0xffe0) { // F1…F35
        return int(Qt::Key_F1) + int(sym - 0xffbe);
    }
    // Searched before the conversion to a character, which would turn Backspace, Tab, Return,
    // Escape and Delete into control characters that the check below refuses.
    for (const auto& [special, key] : qtSpecialKeys) {
        if (special == sym) {
            return key;
        }
    }
    // Everything else is named by the character it types, upper case (Qt::Key_A is 'A').
    const std::uint32_t character = xkb_keysym_to_utf32(sym);
    // A key sym that types nothing converts to 0 and is refused here together with the control
    // characters.
    if (character < 0x20 || character == 0x7f) {
        return std::nullopt;
    }
    return int(QChar::toUpper(char32_t(character)));
}

} // namespace

std::optional<std::uint32_t> keySym(std::uint32_t keyCode) {
    // Holds only when the bits outside the mask are exactly the flag; a number with other high
    // bits goes on to the table and matches nothing there.
    if ((keyCode & ~keySymMask) == keySymKeyCodeFlag) {
        const std::uint32_t sym = keyCode & keySymMask;
        // The flag with no key sym behind it names no key.
        return sym != 0 ? std::optional(sym) : std::nullopt;
    }
    for (const auto& [code, sym] : table) {
        if (code == keyCode) {
            return sym;
        }
    }
    return std::nullopt;
}

// Searches the table backwards, with A to Z folded to the lower case it holds: 'J' (0x4a) becomes
// 'j' (0x6a) and gives 38. Code 0 is a real key, 'a', so test whether the optional holds a value,
// not whether the number is zero.
std::optional<std::uint32_t> keyCode(std::uint32_t keySym) {
    const std::uint32_t lower = keySym >= 'A' && keySym <= 'Z' ? keySym + ('a' - 'A') : keySym;
    for (const auto& [code, sym] : table) {
        if (sym == lower) {
            return code;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> storedKeyCode(std::uint32_t keySym) {
    // The table goes first, so a key it lists has one stored number, whichever case its letter
    // arrives in.
    if (const std::optional<std::uint32_t> code = keyCode(keySym)) {
        return code;
    }
    const bool modifierOrLock = (keySym >= 0xffe1 && keySym <= 0xffee) ||    // Shift_L…Hyper_R
                                (keySym >= 0xfe01 && keySym <= 0xfe0f) ||    // ISO level shifts
                                keySym == 0xff7e ||                          // Mode_switch
                                keySym == numLockKeySym || keySym == 0xff14; // Scroll_Lock
    // A key sym above the mask would run into the bits that keySym compares with the flag, and
    // could not be read back.
    if (keySym == 0 || keySym > keySymMask || modifierOrLock) {
        return std::nullopt;
    }
    return keySymKeyCodeFlag | keySym;
}

std::uint16_t x11Modifiers(std::uint32_t stored) {
    std::uint16_t mask = 0;
    if ((stored & commandModifier) != 0) {
        mask |= x11Super;
    }
    if ((stored & shiftModifier) != 0) {
        mask |= x11Shift;
    }
    if ((stored & optionModifier) != 0) {
        mask |= x11Alt;
    }
    if ((stored & controlModifier) != 0) {
        mask |= x11Control;
    }
    return mask;
}

// Reverses x11Modifiers for the four modifiers. Other bits of the state, such as Caps Lock, are
// dropped, so a press gives the same stored number whether the lock is on or off.
std::uint32_t storedModifiers(std::uint16_t state) {
    std::uint32_t stored = 0;
    if ((state & x11Super) != 0) {
        stored |= commandModifier;
    }
    if ((state & x11Shift) != 0) {
        stored |= shiftModifier;
    }
    if ((state & x11Alt) != 0) {
        stored |= optionModifier;
    }
    if ((state & x11Control) != 0) {
        stored |= controlModifier;
    }
    return stored;
}

// Qt keeps the modifiers in bits above the key, so OR joins them without loss: code 38 with shift
// and command starts as Qt::Key_J (0x4a) and ends as 0x1200004a.
std::optional<int> qtKeyCombination(std::uint32_t keyCode, std::uint32_t modifiers) {
    const std::optional<std::uint32_t> sym = keySym(keyCode);
    const std::optional<int> key = sym ? qtKey(*sym) : std::nullopt;
    if (!key) {
        return std::nullopt;
    }
    int combination = *key;
    if ((modifiers & commandModifier) != 0) {
        combination |= int(Qt::MetaModifier);
    }
    if ((modifiers & shiftModifier) != 0) {
        combination |= int(Qt::ShiftModifier);
    }
    if ((modifiers & optionModifier) != 0) {
        combination |= int(Qt::AltModifier);
    }
    if ((modifiers & controlModifier) != 0) {
        combination |= int(Qt::ControlModifier);
    }
    return combination;
}

std::optional<QString> gnomeAccelerator(std::uint32_t keyCode, std::uint32_t modifiers) {
    const std::optional<std::uint32_t> sym = keySym(keyCode);
    char name[64] = {};
    // The call returns -1 for an invalid key sym. Punctuation comes back as a word, so code 43
    // with control gives "<Control>comma".
    if (!sym || xkb_keysym_get_name(*sym, name, sizeof name) <= 0) {
        return std::nullopt;
    }
    QString text;
    if ((modifiers & shiftModifier) != 0) {
        text += QStringLiteral("<Shift>");
    }
    if ((modifiers & controlModifier) != 0) {
        text += QStringLiteral("<Control>");
    }
    if ((modifiers & optionModifier) != 0) {
        text += QStringLiteral("<Alt>");
    }
    if ((modifiers & commandModifier) != 0) {
        text += QStringLiteral("<Super>");
    }
    return text + QString::fromLatin1(name);
}

// Uses the same key names as gnomeAccelerator but other modifier words in another order: code 38
// with shift and command gives "SHIFT+LOGO+j".
std::optional<QString> portalTrigger(std::uint32_t keyCode, std::uint32_t modifiers) {
    const std::optional<std::uint32_t> sym = keySym(keyCode);
    char name[64] = {};
    if (!sym || xkb_keysym_get_name(*sym, name, sizeof name) <= 0) {
        return std::nullopt;
    }
    QString text;
    if ((modifiers & controlModifier) != 0) {
        text += QStringLiteral("CTRL+");
    }
    if ((modifiers & optionModifier) != 0) {
        text += QStringLiteral("ALT+");
    }
    if ((modifiers & shiftModifier) != 0) {
        text += QStringLiteral("SHIFT+");
    }
    if ((modifiers & commandModifier) != 0) {
        text += QStringLiteral("LOGO+");
    }
    return text + QString::fromLatin1(name);
}

// Ends in a plus sign so that a key's label can follow directly; without any of the four modifiers
// the text is empty.
QString modifierLabel(std::uint32_t stored) {
    QString text;
    if ((stored & shiftModifier) != 0) {
        text += QStringLiteral("Shift+");
    }
    if ((stored & controlModifier) != 0) {
        text += QStringLiteral("Ctrl+");
    }
    if ((stored & optionModifier) != 0) {
        text += QStringLiteral("Alt+");
    }
    if ((stored & commandModifier) != 0) {
        text += QStringLiteral("Super+");
    }
    return text;
}

} // namespace orvel::keycodes
