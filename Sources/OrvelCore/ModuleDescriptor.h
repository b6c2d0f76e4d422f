#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace orvel {

// The one list of the notch's modules: their ids, in the order they are registered and listed.
// The only keys that Settings::moduleOverrides can put to use; matched exactly, letter case
// included. A module joins the notch here and with its factory in `standardNotchModules`, in the
// same place of the order; a test fails when the two part.
inline constexpr std::array notchModuleIDs{
    QLatin1StringView("awake"),         QLatin1StringView("battery"),
    QLatin1StringView("systemmonitor"), QLatin1StringView("timer"),
    QLatin1StringView("focus"),         QLatin1StringView("shelf"),
    QLatin1StringView("nowplaying"),    QLatin1StringView("clipboard"),
    QLatin1StringView("weather"),       QLatin1StringView("bluetooth"),
    QLatin1StringView("systemhud"),     QLatin1StringView("capture"),
    QLatin1StringView("window"),        QLatin1StringView("dictation"),
    QLatin1StringView("menubar"),       QLatin1StringView("notifications"),
    QLatin1StringView("forcedelete"),
};

[[nodiscard]] bool isNotchModuleID(QStringView id);

// A notch module as the settings window lists it, with its switch.
struct ModuleDescriptor {
    // Also the module's key in Settings::moduleOverrides.
    QString id;
    QString name;
    bool isEnabledByDefault = false;
    // What the module needs (a permission, say), shown with its switch; absent when nothing.
    std::optional<QString> requirement;

    friend bool operator==(const ModuleDescriptor& lhs, const ModuleDescriptor& rhs);
};

std::size_t qHash(const ModuleDescriptor& descriptor, std::size_t seed = 0);

} // namespace orvel

template <> struct std::hash<orvel::ModuleDescriptor> {
    std::size_t operator()(const orvel::ModuleDescriptor& value) const {
        return orvel::qHash(value);
    }
};
