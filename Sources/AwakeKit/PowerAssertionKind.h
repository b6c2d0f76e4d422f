#pragma once

#include "OrvelCore/AwakeSession.h"
#include "OrvelCore/Enumeration.h"

#include <QString>

#include <array>
#include <set>
#include <string_view>

namespace orvel {

// The kinds of sleep a keep-awake session holds off.
enum class PowerAssertionKind { systemSleep, displaySleep, lidClosed, diskIdle };

template <> struct EnumCases<PowerAssertionKind> {
    static constexpr std::array all{PowerAssertionKind::systemSleep,
                                    PowerAssertionKind::displaySleep, PowerAssertionKind::lidClosed,
                                    PowerAssertionKind::diskIdle};
    static constexpr std::string_view raw(PowerAssertionKind value) {
        switch (value) {
        case PowerAssertionKind::systemSleep:
            return "systemSleep";
        case PowerAssertionKind::displaySleep:
            return "displaySleep";
        case PowerAssertionKind::lidClosed:
            return "lidClosed";
        case PowerAssertionKind::diskIdle:
            return "diskIdle";
        }
        return "systemSleep";
    }
};

// The assertion type the system is asked for (Platform/PowerAssertions' type names).
[[nodiscard]] QString ioKitType(PowerAssertionKind kind);

// The kinds a session with `options` holds: idle system sleep always, the others as chosen.
[[nodiscard]] std::set<PowerAssertionKind> requiredAssertions(const AwakeOptions& options);

// The name the system lists the assertions under: "Orvel - " and the reason folded to ASCII
// and trimmed, or "Orvel" when nothing is left of it.
[[nodiscard]] QString powerAssertionName(const QString& reason);

} // namespace orvel
