#pragma once

#include <QString>

#include <cstddef>
#include <optional>

namespace orvel {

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
