#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

// Who a notch module of this library is: the id the registry, the per-module switches, focusing
// and the settings' module list address it by, the Turkish key of its display name in the
// library's string table, and whether it is switched on when constructed.
struct NotchModuleIdentity {
    QString id;
    QString displayNameKey;
    bool isEnabledAtConstruction = true;
    // False for a name that is the same word in every language.
    bool isLookedUp = true;

    friend bool operator==(const NotchModuleIdentity&, const NotchModuleIdentity&) = default;
};

// Every module of the library, in the order the notch coordinator registers them.
[[nodiscard]] const QList<NotchModuleIdentity>& notchModuleIdentities();
[[nodiscard]] std::optional<NotchModuleIdentity> notchModuleIdentity(const QString& id);

// The display name in the current language: a module takes it once, when it is constructed,
// so a change of language shows after the next launch.
// A name that is not looked up is the key itself; an unknown id has none.
[[nodiscard]] QString notchModuleDisplayName(const QString& id);

// The event ids of the library's modules are dotted and lower case ("awake.started"); a module
// takes its own event back after the event's delay.
inline constexpr double notchModuleEventDelay = 2;

} // namespace orvel
