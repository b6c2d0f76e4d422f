/*
 * Maps a shortcut action to its localized name. The Turkish text itself is handed to `localized`
 * with the module name, so rewording a string here also changes what is looked up for other
 * languages.
 */
#include "Shortcuts/ShortcutAction.h"

#include "OrvelBase/Localization.h"

namespace orvel {

QString displayName(ShortcutAction action) {
    const char* const module = "Shortcuts";
    // There is no default case, so a compiler with switch warnings on can report an action added
    // to the enum but not named here.
    switch (action) {
    case ShortcutAction::joinNextMeeting:
        return localized(module, QStringLiteral("Sıradaki toplantıya katıl"));
    case ShortcutAction::togglePanel:
        return localized(module, QStringLiteral("Paneli aç/kapat"));
    case ShortcutAction::toggleNotch:
        return localized(module, QStringLiteral("Notch'u aç/kapat"));
    case ShortcutAction::snoozeCurrentAlert:
        return localized(module, QStringLiteral("Uyarıyı ertele"));
    case ShortcutAction::dismissCurrentAlert:
        return localized(module, QStringLiteral("Uyarıyı kapat"));
    case ShortcutAction::toggleAwake:
        return localized(module, QStringLiteral("Uyanık tutmayı aç/kapat"));
    case ShortcutAction::windowLeftHalf:
        return localized(module, QStringLiteral("Pencere: sol yarı"));
    case ShortcutAction::windowRightHalf:
        return localized(module, QStringLiteral("Pencere: sağ yarı"));
    case ShortcutAction::windowTopHalf:
        return localized(module, QStringLiteral("Pencere: üst yarı"));
    case ShortcutAction::windowBottomHalf:
        return localized(module, QStringLiteral("Pencere: alt yarı"));
    case ShortcutAction::windowFullScreen:
        return localized(module, QStringLiteral("Pencere: tam ekran"));
    case ShortcutAction::windowCenter:
        return localized(module, QStringLiteral("Pencere: ortala"));
    }
    // Reached only by a value outside the enumerators, such as a bad cast; the caller then gets a
    // null QString, which also tests as empty.
    return {};
}

} // namespace orvel
