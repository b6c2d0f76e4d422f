#pragma once

#include "OrvelCore/Coding.h"

#include <QLatin1StringView>

#include <cstddef>

namespace orvel {

struct Settings;
class UserDefaults;

// Which interruptions a Focus mode still allows. Laid over the settings in use; the stored
// settings never change through it.
struct FocusFilterState {
    bool allowsTakeover = true;
    bool allowsNotifications = true;
    bool allowsNotch = true;

    // The key of the stored state in the user defaults (a data value holding its JSON).
    static constexpr QLatin1StringView key{"orvel.focusFilter"};

    // In force while nothing usable is stored.
    static constexpr FocusFilterState unrestricted() { return {true, true, true}; }

    [[nodiscard]] bool restrictsAnything() const {
        return !allowsTakeover || !allowsNotifications || !allowsNotch;
    }

    // A copy of `settings` with the takeover, the notices or the notch switched off where this
    // state forbids them; an allowing flag never switches anything on.
    [[nodiscard]] Settings applied(const Settings& settings) const;

    static void write(const FocusFilterState& state, UserDefaults& defaults);
    // The stored state, or `unrestricted()` when none is stored or it cannot be read.
    [[nodiscard]] static FocusFilterState read(const UserDefaults& defaults);
    static void clear(UserDefaults& defaults);

    friend constexpr bool operator==(const FocusFilterState&, const FocusFilterState&) = default;
};

std::size_t qHash(const FocusFilterState& state, std::size_t seed = 0);

template <> struct Codable<FocusFilterState> {
    static QJsonValue encode(const FocusFilterState& state, coding::Encoder& encoder);
    static coding::Decoded<FocusFilterState> decode(const QJsonValue& json,
                                                    const coding::CodingPath& path);
};

} // namespace orvel
