#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Enumeration.h"
#include "OrvelCore/MeetingEvent.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvel {

// Why a due takeover or escalation is held back.
enum class SuppressionReason { screenSharing, focus, screenLocked, alreadyJoined, fullScreenApp };

template <> struct EnumCases<SuppressionReason> {
    static constexpr std::array all{
        SuppressionReason::screenSharing, SuppressionReason::focus, SuppressionReason::screenLocked,
        SuppressionReason::alreadyJoined, SuppressionReason::fullScreenApp};
    static constexpr std::string_view raw(SuppressionReason value) {
        switch (value) {
        case SuppressionReason::screenSharing:
            return "screenSharing";
        case SuppressionReason::focus:
            return "focus";
        case SuppressionReason::screenLocked:
            return "screenLocked";
        case SuppressionReason::alreadyJoined:
            return "alreadyJoined";
        case SuppressionReason::fullScreenApp:
            return "fullScreenApp";
        }
        return "screenSharing";
    }
};

std::size_t qHash(SuppressionReason reason, std::size_t seed = 0);

// The explanation shown to the user.
[[nodiscard]] QString userDescription(SuppressionReason reason);

// The machine's situation when an alert falls due.
struct SuppressionContext {
    bool isCameraOrScreenInUse = false;
    bool isFocusActive = false;
    bool isScreenLocked = false;
    bool isFrontmostAppFullScreen = false;
    // When the user last joined each meeting through the application.
    QHash<QString, Date> lastJoinedAt;

    friend bool operator==(const SuppressionContext& lhs, const SuppressionContext& rhs);
};

// The user's switches.
struct SuppressionRules {
    bool suppressesDuringScreenSharing = true;
    bool suppressesDuringFocus = false;
    bool suppressesWhenScreenLocked = true;
    bool suppressesDuringFullScreen = false;
    // A meeting joined less than this long ago is not alerted again.
    TimeInterval recentJoinWindow = 900;

    static constexpr SuppressionRules defaultValue() { return {}; }

    friend bool operator==(const SuppressionRules& lhs, const SuppressionRules& rhs) = default;
};

std::size_t qHash(const SuppressionContext& context, std::size_t seed = 0);
std::size_t qHash(const SuppressionRules& rules, std::size_t seed = 0);

// The first reason that applies, tested in this order: screen sharing, screen locked, recent
// join, Focus, full-screen application; no reason when none does. Only the meeting's id is read.
[[nodiscard]] std::optional<SuppressionReason> suppressionReason(const MeetingEvent& event,
                                                                 const SuppressionContext& context,
                                                                 const SuppressionRules& rules,
                                                                 Date now);

} // namespace orvel
