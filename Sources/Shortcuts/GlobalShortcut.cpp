/*
 * Turns a stored key combination into what the rest of the program needs: a label to show, a
 * validity check, a hash, and a JSON form and back. Qt's modifier flags are translated once into
 * the stored mask, and the other functions work on that mask and the key code.
 */
#include "Shortcuts/GlobalShortcut.h"

#include "Platform/HotKeys/KeyCodes.h"

#include <QHashFunctions>

#include <utility>

namespace orvel {

using namespace Qt::StringLiterals;

namespace {

// The names shown for keys: the letters, digits, space, return, escape and tab of the layout.
QString keyName(std::uint32_t keyCode) {
    // Code 0 is the letter A, so a zero key code can't stand for "no key".
    static const std::pair<std::uint32_t, const char*> names[] = {
        {0, "A"},  {11, "B"}, {8, "C"},  {2, "D"},  {14, "E"},     {3, "F"},  {5, "G"},  {4, "H"},
        {34, "I"}, {38, "J"}, {40, "K"}, {37, "L"}, {46, "M"},     {45, "N"}, {31, "O"}, {35, "P"},
        {12, "Q"}, {15, "R"}, {1, "S"},  {17, "T"}, {32, "U"},     {9, "V"},  {13, "W"}, {7, "X"},
        {16, "Y"}, {6, "Z"},  {29, "0"}, {18, "1"}, {19, "2"},     {20, "3"}, {21, "4"}, {23, "5"},
        {22, "6"}, {26, "7"}, {28, "8"}, {25, "9"}, {49, "Space"},
    };
    for (const auto& [code, name] : names) {
        if (code == keyCode) {
            return QString::fromLatin1(name);
        }
    }
    switch (keyCode) {
    case 36:
        return u"Return"_s;
    case 53:
        return u"Escape"_s;
    case 48:
        return u"Tab"_s;
    default:
        return u"?"_s;
    }
}

} // namespace

QString GlobalShortcut::displayString() const {
    return keycodes::modifierLabel(modifiers) + keyName(keyCode);
}

bool GlobalShortcut::isValid() const {
    // Judges the modifiers alone: 0x400 (Caps Lock) gives false, 0x500 gives true because Command
    // is in it. The key code isn't looked at.
    return (modifiers & keycodes::shortcutModifiers) != 0;
}

std::uint32_t GlobalShortcut::carbonModifiers(Qt::KeyboardModifiers modifiers) {
    // Meta and Shift together give 0x100 | 0x200 = 0x300; flags not tested here leave no trace in
    // the mask.
    std::uint32_t mask = 0;
    if (modifiers.testFlag(Qt::MetaModifier)) {
        mask |= keycodes::commandModifier;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        mask |= keycodes::shiftModifier;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        mask |= keycodes::optionModifier;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        mask |= keycodes::controlModifier;
    }
    return mask;
}

std::size_t qHash(const GlobalShortcut& shortcut, std::size_t seed) {
    // Hashes the same two fields that equality compares; a field added to one must be added to the
    // other.
    return qHashMulti(seed, shortcut.keyCode, shortcut.modifiers);
}

std::optional<GlobalShortcut> suggestedShortcut(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::joinNextMeeting:
        // Key code 38 is J in the table above, and 9 below is V.
        return GlobalShortcut(38, keycodes::commandModifier | keycodes::shiftModifier);
    case ShortcutAction::togglePanel:
        return GlobalShortcut(9, keycodes::commandModifier | keycodes::shiftModifier);
    default:
        return std::nullopt;
    }
}

QJsonValue Codable<GlobalShortcut>::encode(const GlobalShortcut& shortcut,
                                           coding::Encoder& encoder) {
    coding::ObjectWriter out(encoder);
    // These key names must match those in `decode`, or stored shortcuts can't be read back.
    out.put("keyCode"_L1, shortcut.keyCode);
    out.put("modifiers"_L1, shortcut.modifiers);
    return out.take();
}

coding::Decoded<GlobalShortcut> Codable<GlobalShortcut>::decode(const QJsonValue& json,
                                                                const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    GlobalShortcut shortcut;
    // Both fields are required; the numbers are taken as stored, without consulting `isValid`.
    in.required("keyCode"_L1, shortcut.keyCode);
    in.required("modifiers"_L1, shortcut.modifiers);
    return in.finish(shortcut);
}

} // namespace orvel
