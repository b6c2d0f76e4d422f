#pragma once

#include "OrvelCore/Enumeration.h"

#include <QString>

#include <array>
#include <cstddef>
#include <string_view>

namespace orvel {

// The one notification category of the application.
enum class AlertCategory { meeting };

template <> struct EnumCases<AlertCategory> {
    static constexpr std::array all{AlertCategory::meeting};
    static constexpr std::string_view raw(AlertCategory) { return "orvel.category.meeting"; }
};

// The buttons of a meeting notification, in the order they are shown.
enum class AlertAction { join, snooze5, dismiss };

template <> struct EnumCases<AlertAction> {
    static constexpr std::array all{AlertAction::join, AlertAction::snooze5, AlertAction::dismiss};
    static constexpr std::string_view raw(AlertAction value) {
        switch (value) {
        case AlertAction::join:
            return "orvel.action.join";
        case AlertAction::snooze5:
            return "orvel.action.snooze5";
        case AlertAction::dismiss:
            return "orvel.action.dismiss";
        }
        return "orvel.action.join";
    }
};

// The button's title in the interface language, looked up at every call.
[[nodiscard]] QString title(AlertAction action);

std::size_t qHash(AlertCategory category, std::size_t seed = 0);
std::size_t qHash(AlertAction action, std::size_t seed = 0);

} // namespace orvel
